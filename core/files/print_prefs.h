#pragma once
// The print options record (PrintOptType) and "PRTPREF.QLO" of the data-set
// folder, which holds exactly one of them. 117 bytes, packed, little-endian;
// the same layout in memory (AppState::PrintOpts) and on disk:
//
//   offset  size  field
//        0     1  destination    0 viewer, 1 printer, 2 text file, 3 preview,
//                                4 print file
//        1     1  columns        checklist and nation-list columns, 1..8
//        2     1  latin          Boolean: Latin names
//        3     1  italics        Boolean
//        4     1  bold           Boolean
//        5     1  family         Boolean: family names
//        6     1  no_comments    Boolean: leave out a listing's comment lines
//        7     2  copies         16-bit signed, 1..99
//        9     1  landscape      Boolean; false = portrait
//       10     1  field_notes    Boolean: notes in line (listings only)
//       11     1  page_set       0 all, 1 odd, 2 even, 3 defined
//       12    25  defined_pages  short string of up to 24: "1,2,5-6"
//       37    25  font_name      short string of up to 24
//       62     2  font_size      16-bit signed, points, 4..24
//       64     1  font_style     bit 0 bold; written as 0
//       65     2  unused         kept as read
//       67     1  use_legend     Boolean
//       68    49  legend         short string of up to 48
#include <array>
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace print_opt {
inline constexpr size_t kDestination = 0;
inline constexpr size_t kColumns = 1;
inline constexpr size_t kLatin = 2;
inline constexpr size_t kItalics = 3;
inline constexpr size_t kBold = 4;
inline constexpr size_t kFamily = 5;
inline constexpr size_t kNoComments = 6;
inline constexpr size_t kCopies = 7;
inline constexpr size_t kLandscape = 9;
inline constexpr size_t kFieldNotes = 10;
inline constexpr size_t kPageSet = 11;
inline constexpr size_t kDefinedPages = 12;
inline constexpr size_t kDefinedPagesMax = 24;
inline constexpr size_t kFontName = 37;
inline constexpr size_t kFontNameMax = 24;
inline constexpr size_t kFontSize = 62;
inline constexpr size_t kFontStyle = 64;
inline constexpr size_t kUnused = 65;
inline constexpr size_t kUseLegend = 67;
inline constexpr size_t kLegend = 68;
inline constexpr size_t kLegendMax = 48;
static_assert(kLegend + kLegendMax + 1 == kPrintOptSize);
}  // namespace print_opt

// The print font of new preferences: the serif face the set-up installs and
// the pages are measured in, named as this system names it.
inline constexpr char kDefaultPrintFont[] = "Liberation Serif";

enum PrintDestination : uint8_t {
  kToViewer = 0,
  kToPrinter = 1,
  kToTextFile = 2,
  kToPreview = 3,
  kToPrintFile = 4,
};

struct PrintOptType {
  uint8_t destination = kToPreview;
  uint8_t columns = 3;
  bool latin = false;
  bool italics = true;
  bool bold = true;
  bool family = true;
  bool no_comments = false;
  int16_t copies = 1;
  bool landscape = false;
  bool field_notes = false;
  uint8_t page_set = 0;
  std::string defined_pages;
  std::string font_name = kDefaultPrintFont;
  int16_t font_size = 10;
  uint8_t font_style = 0;
  std::array<uint8_t, 2> unused{};
  bool use_legend = false;
  std::string legend;

  bool operator==(const PrintOptType&) const = default;
};

using PrintOptBytes = std::array<uint8_t, kPrintOptSize>;

PrintOptType UnpackPrintOpts(const PrintOptBytes& bytes);
PrintOptBytes PackPrintOpts(const PrintOptType& opts);

// The ranges the pages are laid out for: columns 1..8 (else 3), font size
// 4..24 points (else 10), copies 1..99 (else 1). Applied to typed options and
// to what a preference file holds, so a zero column count or an unreadable
// size never reaches the page layouts.
void ClampPrintOpts(PrintOptType& opts);

// The controls of the print options window that the preference commands
// read, as texts and check states.
struct PrintPrefControls {
  std::string columns = "3";                    // ColCountEdit
  bool latin = false;                           // LatinBox
  bool italics = true;                          // ItalBox
  bool bold = true;                             // BoldBox
  bool family = true;                           // FamilyBox
  bool no_comments = false;                     // NoCommentBox
  bool landscape = false;                       // LandRadio
  bool field_notes = false;                     // FieldNoteBox
  std::string font_panel = std::string(" ") + kDefaultPrintFont;  // FontPanel's caption
  std::string size = "10";                      // SizeEdit
  int page_set = 0;
  std::string copies = "1";
  std::string kind_label;
};

// "Save Current Print Options as Preference": the ten preference fields of
// the 117-byte record from the controls; the other fields stay. A column
// count that is not a number or outside 1..8 becomes 3, a size that is not a
// number or outside 4..24 becomes 10, and the controls are set to show what
// was taken.
void PrintPrefsFromControls(PrintPrefControls& controls, PrintOptBytes& opts);
// "Set Default Print Options and Save as Pref.": the controls' defaults.
PrintPrefControls DefaultPrintPrefControls();
// The ten preference fields of a record read from "PRTPREF.QLO" into the
// controls, with the same ranges.
void ControlsFromPrintPrefs(const PrintOptBytes& opts, PrintPrefControls& controls);
// The whole text as a decimal number, blanks around it allowed.
bool WholeNumber(const std::string& text, int& value);

// Reads state.PrintOpts; true at once when PrintPrefsChanged says there was
// no preference file. After a failed read PrintOpts keeps what was read.
bool LoadPrintPrefs(AppState& state, UiServices& ui);
// Writes state.PrintOpts into the data set that is open now. False when it
// was not saved; PrintPrefsChanged is cleared only after a save.
bool SavePrintPrefs(AppState& state, UiServices& ui);
// At every opening and switch of a data set: its own "PRTPREF.QLO", or, when
// it has none, a zero record and PrintPrefsChanged set so that the next save
// makes the file. Nothing of the data set open before is kept. True when a
// preference record was read.
bool LoadDataSetPrintPrefs(AppState& state, UiServices& ui);

}  // namespace quillo
