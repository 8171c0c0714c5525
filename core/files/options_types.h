#pragma once
// The main program's settings: the working record every part reads, and the
// image of the "Options" section of "QUILLO.INI" that reading and writing the
// file go through.
#include <cstdint>
#include <string>

namespace quillo {

struct OptionsRecType {
  bool JournalToBottom = false;
  bool UseItalics = false;
  bool QTYFocus = false;
  bool ShowQty = false;
  bool ListBold = false;
  uint8_t PlaceSelectPage = 0;  // 0..5: the places table's start page 1..6
  int16_t MainX = 50;
  int16_t MainY = 50;
  bool WriteJournalOnClose = false;
  std::string DataSetOnImproperExit;         // at most 24
  std::string MasterGridFontName = "Arial";  // at most 24
  std::string ListFontName = "Arial";        // at most 20
  bool MainDisplaySci = false;
  bool ShowTipOfDay = true;
  bool UseNums = false;
  bool UseBoldInMaster = true;
  std::string DirPref;  // at most 8
  bool ShowHints = true;
  bool WindowMaximized = false;
  bool UseNA = false;
  bool CommentNavy = false;
  bool ProperExit = true;
  int16_t StartCLNum = 0;
  int16_t StartCLIndex = 0;
  bool CommentBlack = false;
  uint8_t EndemicsCharacter = 0;  // 0 ".", 1 "!", 2 blank, 3 bullet
  bool BBSModeOptionEntry = false;
  bool KillTrivia = false;
  bool DateOKFocus = false;
  bool ShowBirdNumbers = false;  // the main list shows species and line numbers

  bool operator==(const OptionsRecType&) const = default;
};

// The section as read: one field per key, in the order of the keys.
struct IniOptionsType {
  bool JournalToBottom = false;
  bool UseItalics = false;
  int32_t PlaceSelectPref = 1;
  int32_t MainX = 50;
  int32_t MainY = 50;
  bool MainDisplaySci = false;
  std::string MasterGridFontName = "Arial";  // at most 24
  bool UseBoldInMaster = true;
  bool DateOKFocus = false;
  bool UseNums = false;
  std::string DirPref;  // at most 30
  bool WindowMaximized = false;
  bool UseNA = false;
  bool CommentNavy = false;
  bool CommentBlack = false;
  uint8_t EndemicsCharacter = 0;
  int32_t StartCLNum = 0;
  int32_t StartCLIndex = 0;
  bool BBSModeOptionEntry = false;
  bool KillTrivia = false;
  bool ShowTipOfDay = true;
  bool ShowHints = true;
  bool ProperExit = true;
  std::string DataSetOnImproperExit;  // at most 30
  bool WriteJournalOnClose = false;
  std::string ListFontName = "Arial";  // at most 20
  bool ListBold = false;
  bool ShowQty = false;
  bool QTYFocus = false;
  // Written after the keys above; a file without it reads as off.
  bool ShowBirdNumbers = false;

  bool operator==(const IniOptionsType&) const = default;
};

}  // namespace quillo
