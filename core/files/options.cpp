/*
 * Moves the program's settings between three places: the Options section of QUILLO.INI in the
 * program folder, the IniOptions mirror of that section, and the Options record the program uses.
 * Loading reads the ini into IniOptions, then copies that into Options. Saving copies Options back
 * into IniOptions, reloads the file so its other keys survive, and writes it. A closing mark file
 * is kept beside the ini. It is written durably before the closing saves and removed once they are
 * done, and TakeClosingMark reports whether one was left and clears it.
 */
#include "core/files/options.h"

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"

namespace quillo {
namespace {

// Writes an empty file with no backup and reports no write error.
void WriteMarkFile(const std::filesystem::path& file) {
  ReplaceOptions no_backup;
  no_backup.keep_backup = false;
  ReplaceFileSafely(file, std::string_view(), nullptr, no_backup);
  SyncFolder(file.parent_path());
}

const char kSection[] = "Options";

std::filesystem::path IniPath(const AppState& state) {
  return FileInFolder(state.ProgDir, file_names::kSettings);
}

}  // namespace

IniOptionsType IniOptionsFrom(const IniFile& ini) {
  IniOptionsType o;
  // Each reader passes the field's current value as the default, so a key missing from the file
  // keeps IniOptionsType's default.
  auto boolean = [&](const char* key, bool& field) { field = ini.ReadBool(kSection, key, field); };
  auto integer = [&](const char* key, int32_t& field) {
    field = ini.ReadInteger(kSection, key, field);
  };
  // Strings longer than `max` are cut on reading, not on writing.
  auto text = [&](const char* key, std::string& field, size_t max) {
    field = ini.ReadString(kSection, key, field).substr(0, max);
  };
  boolean("JournalToBottom", o.JournalToBottom);
  boolean("UseItalics", o.UseItalics);
  integer("PlaceSelectPref", o.PlaceSelectPref);
  integer("MainX", o.MainX);
  integer("MainY", o.MainY);
  boolean("MainDisplaySci", o.MainDisplaySci);
  text("MasterGridFontName", o.MasterGridFontName, 24);
  boolean("UseBoldInMaster", o.UseBoldInMaster);
  boolean("DateOKFocus", o.DateOKFocus);
  boolean("UseNums", o.UseNums);
  text("DirPref", o.DirPref, 30);
  boolean("WindowMaximized", o.WindowMaximized);
  boolean("UseNA", o.UseNA);
  boolean("CommentNavy", o.CommentNavy);
  boolean("CommentBlack", o.CommentBlack);
  // Kept in one byte, as the image always held it.
  o.EndemicsCharacter = static_cast<uint8_t>(ini.ReadInteger(kSection, "EndemicsCharacter", 0));
  integer("StartCLNum", o.StartCLNum);
  integer("StartCLIndex", o.StartCLIndex);
  boolean("BBSModeOptionEntry", o.BBSModeOptionEntry);
  boolean("KillTrivia", o.KillTrivia);
  boolean("ShowTipOfDay", o.ShowTipOfDay);
  boolean("ShowHints", o.ShowHints);
  boolean("ProperExit", o.ProperExit);
  text("DataSetOnImproperExit", o.DataSetOnImproperExit, 30);
  boolean("WriteJournalOnClose", o.WriteJournalOnClose);
  text("ListFontName", o.ListFontName, 20);
  boolean("ListBold", o.ListBold);
  boolean("ShowQty", o.ShowQty);
  boolean("QTYFocus", o.QTYFocus);
  boolean("ShowBirdNumbers", o.ShowBirdNumbers);
  return o;
}

void IniOptionsInto(const IniOptionsType& o, IniFile& ini) {
  ini.WriteBool(kSection, "JournalToBottom", o.JournalToBottom);
  ini.WriteBool(kSection, "UseItalics", o.UseItalics);
  ini.WriteInteger(kSection, "PlaceSelectPref", o.PlaceSelectPref);
  ini.WriteInteger(kSection, "MainX", o.MainX);
  ini.WriteInteger(kSection, "MainY", o.MainY);
  ini.WriteBool(kSection, "MainDisplaySci", o.MainDisplaySci);
  ini.WriteString(kSection, "MasterGridFontName", o.MasterGridFontName);
  ini.WriteBool(kSection, "UseBoldInMaster", o.UseBoldInMaster);
  ini.WriteBool(kSection, "DateOKFocus", o.DateOKFocus);
  ini.WriteBool(kSection, "UseNums", o.UseNums);
  ini.WriteString(kSection, "DirPref", o.DirPref);
  ini.WriteBool(kSection, "WindowMaximized", o.WindowMaximized);
  ini.WriteBool(kSection, "UseNA", o.UseNA);
  ini.WriteBool(kSection, "CommentNavy", o.CommentNavy);
  ini.WriteBool(kSection, "CommentBlack", o.CommentBlack);
  ini.WriteInteger(kSection, "EndemicsCharacter", o.EndemicsCharacter);
  ini.WriteInteger(kSection, "StartCLNum", o.StartCLNum);
  ini.WriteInteger(kSection, "StartCLIndex", o.StartCLIndex);
  ini.WriteBool(kSection, "BBSModeOptionEntry", o.BBSModeOptionEntry);
  ini.WriteBool(kSection, "KillTrivia", o.KillTrivia);
  ini.WriteBool(kSection, "ShowTipOfDay", o.ShowTipOfDay);
  ini.WriteBool(kSection, "ShowHints", o.ShowHints);
  ini.WriteBool(kSection, "ProperExit", o.ProperExit);
  ini.WriteString(kSection, "DataSetOnImproperExit", o.DataSetOnImproperExit);
  ini.WriteBool(kSection, "WriteJournalOnClose", o.WriteJournalOnClose);
  ini.WriteString(kSection, "ListFontName", o.ListFontName);
  ini.WriteBool(kSection, "ListBold", o.ListBold);
  ini.WriteBool(kSection, "ShowQty", o.ShowQty);
  ini.WriteBool(kSection, "QTYFocus", o.QTYFocus);
  ini.WriteBool(kSection, "ShowBirdNumbers", o.ShowBirdNumbers);
}

void ReadIniOptions(AppState& state, UiServices& ui) {
  IniFile ini;
  std::string error;
  // A failed load is only reported; the options are still taken from `ini`, each field keeping its
  // default where no value is read.
  if (!ini.Load(IniPath(state), &error)) {
    ui.ShowInfo("Failed reading QUILLO.INI; the default settings are used.\n\r" + error);
  }
  state.IniOptions = IniOptionsFrom(ini);
}

void IniToOptions(AppState& state) {
  const IniOptionsType& i = state.IniOptions;
  OptionsRecType& o = state.Options;
  o.JournalToBottom = i.JournalToBottom;
  o.UseItalics = i.UseItalics;
  o.QTYFocus = i.QTYFocus;
  o.ShowQty = i.ShowQty;
  o.ListBold = i.ListBold;
  // Pref values 2 to 6 become pages 1 to 5, and anything else becomes page 0. OptionsToIni maps
  // back with page 0 as pref 1, so a pref of 9 is written back as 1.
  o.PlaceSelectPage =
      (i.PlaceSelectPref >= 2 && i.PlaceSelectPref <= 6) ? i.PlaceSelectPref - 1 : 0;
  o.MainX = static_cast<int16_t>(i.MainX);
  o.MainY = static_cast<int16_t>(i.MainY);
  o.WriteJournalOnClose = i.WriteJournalOnClose;
  // These cuts are shorter than the reader's: a 30-character DirPref keeps 8 characters here, and
  // that is what OptionsToIni writes back.
  o.DataSetOnImproperExit = i.DataSetOnImproperExit.substr(0, 24);
  o.MasterGridFontName = i.MasterGridFontName.substr(0, 24);
  o.ListFontName = i.ListFontName.substr(0, 20);
  o.MainDisplaySci = i.MainDisplaySci;
  o.ShowTipOfDay = i.ShowTipOfDay;
  o.UseNums = i.UseNums;
  o.UseBoldInMaster = i.UseBoldInMaster;
  o.DirPref = i.DirPref.substr(0, 8);
  o.ShowHints = i.ShowHints;
  o.WindowMaximized = i.WindowMaximized;
  o.UseNA = i.UseNA;
  o.CommentNavy = i.CommentNavy;
  o.ProperExit = i.ProperExit;
  o.StartCLNum = static_cast<int16_t>(i.StartCLNum);
  o.StartCLIndex = static_cast<int16_t>(i.StartCLIndex);
  o.CommentBlack = i.CommentBlack;
  o.EndemicsCharacter = i.EndemicsCharacter;
  o.BBSModeOptionEntry = i.BBSModeOptionEntry;
  o.KillTrivia = i.KillTrivia;
  o.DateOKFocus = i.DateOKFocus;
  o.ShowBirdNumbers = i.ShowBirdNumbers;
}

void OptionsToIni(AppState& state) {
  const OptionsRecType& o = state.Options;
  IniOptionsType& i = state.IniOptions;
  i.JournalToBottom = o.JournalToBottom;
  i.UseItalics = o.UseItalics;
  i.QTYFocus = o.QTYFocus;
  i.ShowQty = o.ShowQty;
  i.ListBold = o.ListBold;
  i.PlaceSelectPref =
      (o.PlaceSelectPage >= 1 && o.PlaceSelectPage <= 5) ? o.PlaceSelectPage + 1 : 1;
  i.MainX = o.MainX;
  i.MainY = o.MainY;
  i.WriteJournalOnClose = o.WriteJournalOnClose;
  i.DataSetOnImproperExit = o.DataSetOnImproperExit;
  i.MasterGridFontName = o.MasterGridFontName;
  i.ListFontName = o.ListFontName;
  i.MainDisplaySci = o.MainDisplaySci;
  i.ShowTipOfDay = o.ShowTipOfDay;
  i.UseNums = o.UseNums;
  i.UseBoldInMaster = o.UseBoldInMaster;
  i.DirPref = o.DirPref;
  i.ShowHints = o.ShowHints;
  i.WindowMaximized = o.WindowMaximized;
  i.UseNA = o.UseNA;
  i.CommentNavy = o.CommentNavy;
  i.ProperExit = o.ProperExit;
  i.StartCLNum = o.StartCLNum;
  i.StartCLIndex = o.StartCLIndex;
  i.CommentBlack = o.CommentBlack;
  i.EndemicsCharacter = o.EndemicsCharacter;
  i.BBSModeOptionEntry = o.BBSModeOptionEntry;
  i.KillTrivia = o.KillTrivia;
  i.DateOKFocus = o.DateOKFocus;
  i.ShowBirdNumbers = o.ShowBirdNumbers;
}

bool WriteIniOptions(AppState& state, UiServices& ui) {
  // Options is copied into IniOptions first, so the file gets what the program now uses.
  OptionsToIni(state);
  std::filesystem::path file = IniPath(state);
  IniFile ini;
  std::string error;
  // Other sections and keys of the file are kept; an unreadable file is not
  // overwritten by one that would lose them.
  while (!ini.Load(file, &error)) {
    if (!ui.AskRetry("Failed reading QUILLO.INI\n\r" + error)) return false;
  }
  IniOptionsInto(state.IniOptions, ini);
  // Each failure asks the user, and a cancel in either loop returns false.
  while (!ini.Save(file, &error)) {
    if (!ui.AskRetry("Failed writing QUILLO.INI\n\r" + error)) return false;
  }
  return true;
}

void LoadOptions(AppState& state, UiServices& ui) {
  ReadIniOptions(state, ui);
  IniToOptions(state);
}

bool SaveOptions(AppState& state, UiServices& ui) {
  return WriteIniOptions(state, ui);
}

void MarkClosing(const std::filesystem::path& prog_dir) {
  // Written and flushed before the closing saves anything; its folder entry
  // too, so that a power cut does not lose the mark and keep the saves.
  WriteMarkFile(prog_dir / file_names::kClosingMark);
}

void ClosingDone(const std::filesystem::path& prog_dir) {
  // Removes the mark and its TemporaryFor name; missing files and errors are ignored.
  std::error_code ignored;
  std::filesystem::remove(prog_dir / file_names::kClosingMark, ignored);
  std::filesystem::remove(TemporaryFor(prog_dir / file_names::kClosingMark), ignored);
}

bool TakeClosingMark(const std::filesystem::path& prog_dir) {
  std::error_code code;
  // An error while checking counts as no mark. The mark is cleared either way, so a second call
  // returns false.
  const bool there = std::filesystem::exists(prog_dir / file_names::kClosingMark, code);
  ClosingDone(prog_dir);
  return there;
}

}  // namespace quillo
