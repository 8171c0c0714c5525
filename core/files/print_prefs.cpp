/*
 * Converts the print-preference record between its fixed byte layout (PrintOptBytes, offsets in
 * print_opt), the decoded PrintOptType, and the controls of the preferences dialog. It also loads
 * and saves that record as "PRTPREF.QLO" in the data-set folder. The bytes live in
 * state.PrintOpts. PrintPrefsChanged set means those bytes are newer than the file, so
 * LoadPrintPrefs leaves them alone, and only a successful save clears it. Columns outside 1..8 and
 * font sizes outside 4..24 are replaced by defaults on the way between record and controls.
 */
#include "core/files/print_prefs.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

const char kAdvice[] = "Perform Options | Save Current Print Options As Preference";

}  // namespace

// Flag fields are true for any nonzero byte. The short strings are read no longer than their
// maximums.
PrintOptType UnpackPrintOpts(const PrintOptBytes& bytes) {
  using namespace print_opt;
  const uint8_t* p = bytes.data();
  PrintOptType opts;
  opts.destination = p[kDestination];
  opts.columns = p[kColumns];
  opts.latin = p[kLatin] != 0;
  opts.italics = p[kItalics] != 0;
  opts.bold = p[kBold] != 0;
  opts.family = p[kFamily] != 0;
  opts.no_comments = p[kNoComments] != 0;
  opts.copies = GetI16(p + kCopies);
  opts.landscape = p[kLandscape] != 0;
  opts.field_notes = p[kFieldNotes] != 0;
  opts.page_set = p[kPageSet];
  opts.defined_pages = GetShortString(p + kDefinedPages, kDefinedPagesMax);
  opts.font_name = GetShortString(p + kFontName, kFontNameMax);
  opts.font_size = GetI16(p + kFontSize);
  opts.font_style = p[kFontStyle];
  opts.unused = {p[kUnused], p[kUnused + 1]};
  opts.use_legend = p[kUseLegend] != 0;
  opts.legend = GetShortString(p + kLegend, kLegendMax);
  return opts;
}

PrintOptBytes PackPrintOpts(const PrintOptType& opts) {
  using namespace print_opt;
  // Starts from all zeros, so bytes no field covers stay zero. Flags are stored as 1 or 0, and the
  // two unused bytes are carried through, so an unpack and a pack keep them.
  PrintOptBytes bytes{};
  uint8_t* p = bytes.data();
  p[kDestination] = opts.destination;
  p[kColumns] = opts.columns;
  p[kLatin] = opts.latin;
  p[kItalics] = opts.italics;
  p[kBold] = opts.bold;
  p[kFamily] = opts.family;
  p[kNoComments] = opts.no_comments;
  PutI16(p + kCopies, opts.copies);
  p[kLandscape] = opts.landscape;
  p[kFieldNotes] = opts.field_notes;
  p[kPageSet] = opts.page_set;
  PutShortString(p + kDefinedPages, kDefinedPagesMax, opts.defined_pages);
  PutShortString(p + kFontName, kFontNameMax, opts.font_name);
  PutI16(p + kFontSize, opts.font_size);
  p[kFontStyle] = opts.font_style;
  p[kUnused] = opts.unused[0];
  p[kUnused + 1] = opts.unused[1];
  p[kUseLegend] = opts.use_legend;
  PutShortString(p + kLegend, kLegendMax, opts.legend);
  return bytes;
}

// Out-of-range values fall to defaults, not to the nearest bound: 9 columns becomes 3, not 8, and
// font size 2 becomes 10.
void ClampPrintOpts(PrintOptType& opts) {
  if (opts.columns < 1 || opts.columns > 8) opts.columns = 3;
  if (opts.font_size < 4 || opts.font_size > 24) opts.font_size = 10;
  if (opts.copies < 1 || opts.copies > 99) opts.copies = 1;
  if (opts.font_name.empty()) opts.font_name = kDefaultPrintFont;
}

// Blanks around the number are accepted but nothing else: " 12 " gives 12, while "12a", "1.5", ""
// and values too large for int fail, since from_chars must use up the whole trimmed text without
// error.
bool WholeNumber(const std::string& text, int& value) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return false;
  const char* end = trimmed.data() + trimmed.size();
  auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Only columns, the check boxes, the font name and the size are written. Destination, copies, page
// set, defined pages, style, legend and the unused bytes keep what opts already held.
void PrintPrefsFromControls(PrintPrefControls& controls, PrintOptBytes& opts) {
  using namespace print_opt;
  // The record holds the column count in a byte and the pages are laid out
  // for 1 to 8 columns, so anything else falls back as a non-number does.
  int columns = 0;
  if (!WholeNumber(controls.columns, columns) || columns < 1 || columns > 8) {
    columns = 3;
    // The rejected control text is replaced too, so the dialog shows the value that was stored:
    // "0" or "x" becomes "3".
    controls.columns = "3";
  }
  // Likewise sizes below the font dialog's smallest would print nothing legible.
  int size = 0;
  if (!WholeNumber(controls.size, size) || size > 24 || size < 4) {
    size = 10;
    controls.size = "10";
  }
  opts[kColumns] = static_cast<uint8_t>(columns);
  opts[kLatin] = controls.latin;
  opts[kItalics] = controls.italics;
  opts[kBold] = controls.bold;
  opts[kFamily] = controls.family;
  opts[kNoComments] = controls.no_comments;
  opts[kLandscape] = controls.landscape;
  opts[kFieldNotes] = controls.field_notes;
  // ControlsFromPrintPrefs puts a blank in front of the name; trimming removes it again before the
  // name is cut to kFontNameMax.
  PutShortString(opts.data() + kFontName, kFontNameMax,
                 TrimBlanks(controls.font_panel).substr(0, kFontNameMax));
  PutI16(opts.data() + kFontSize, static_cast<int16_t>(size));
}

PrintPrefControls DefaultPrintPrefControls() {
  return PrintPrefControls{};
}

void ControlsFromPrintPrefs(const PrintOptBytes& bytes, PrintPrefControls& controls) {
  PrintOptType opts = UnpackPrintOpts(bytes);
  // Clamped first, so a damaged or zeroed record shows usable values, such as 3 columns and size
  // 10, instead of 0.
  ClampPrintOpts(opts);
  controls.columns = std::to_string(opts.columns);
  controls.latin = opts.latin;
  controls.italics = opts.italics;
  controls.bold = opts.bold;
  controls.family = opts.family;
  controls.no_comments = opts.no_comments;
  controls.landscape = opts.landscape;
  controls.field_notes = opts.field_notes;
  controls.font_panel = " " + opts.font_name;
  controls.size = std::to_string(opts.font_size);
}

bool LoadDataSetPrintPrefs(AppState& state, UiServices& ui) {
  // With no file the record is zeroed and marked changed. The LoadPrintPrefs that follows then
  // keeps those zeros and succeeds, while false here tells the caller the file was absent.
  state.PrintPrefsChanged = false;
  if (!FindFileNoCase(state.DataDir, file_names::kPrintPrefs)) {
    state.PrintOpts.fill(0);
    state.PrintPrefsChanged = true;
    return false;
  }
  return LoadPrintPrefs(state, ui);
}

bool LoadPrintPrefs(AppState& state, UiServices& ui) {
  // Unsaved bytes are newer than the file and count as loaded, so they are not overwritten.
  if (state.PrintPrefsChanged) return true;
  state.PrintOpts.fill(0);
  std::optional<std::filesystem::path> file =
      FindFileNoCase(state.DataDir, file_names::kPrintPrefs);
  std::string bytes;
  std::string error;
  // A lookup that fails for a reason UnreachableReason can name is reported as a read failure.
  // Only when there is no reason is the file called missing.
  if (!file) error = UnreachableReason(state.DataDir / file_names::kPrintPrefs);
  if (!file && error.empty()) {
    ui.ShowInfo("Required file PRTPREF.QLO MISSING.");
    return false;
  }
  // There but unreadable: the reason, not "missing".
  if (!error.empty() || !ReadWholeFile(*file, bytes, &error)) {
    ui.ShowInfo("Failed reading PRTPREF.QLO\n\r" + error);
    return false;
  }
  // Whole records only. With 2.5 records' worth of bytes, records is 2 and the second record is
  // copied in, then the partial tail makes the load fail. state.PrintOpts keeps that last whole
  // record on both failures below.
  size_t records = bytes.size() / kPrintOptSize;
  // Each record read replaces the one before, so the last one stays.
  if (records > 0) {
    auto last = bytes.begin() + static_cast<std::ptrdiff_t>((records - 1) * kPrintOptSize);
    std::copy(last, last + kPrintOptSize, state.PrintOpts.begin());
  }
  if (bytes.size() % kPrintOptSize != 0) {
    ui.ShowInfo("Failed reading Print Preference file: PRTPREF.QLO ends in part of a record.");
    ui.ShowInfo(kAdvice);
    return false;
  }
  // An empty file (zero records) or more than one record is refused as well, even though the last
  // record has been copied in.
  if (records != 1) {
    ui.ShowInfo("Failure reading Print Preference File");
    ui.ShowInfo(kAdvice);
    return false;
  }
  return true;
}

bool SavePrintPrefs(AppState& state, UiServices& ui) {
  std::filesystem::path file = FileInFolder(state.DataDir, file_names::kPrintPrefs);
  std::string bytes(state.PrintOpts.begin(), state.PrintOpts.end());
  ReplaceOptions options;
  options.calls = state.SaveFileCalls;
  ReplaceResult result = ReplaceFile(file, bytes, options);
  if (result.saved) {
    // Only a full replace clears the flag. After a failure it stays set, so a later LoadPrintPrefs
    // keeps the unsaved bytes instead of rereading the file.
    state.PrintPrefsChanged = false;
    return true;
  }
  // Each step is reported as it ends: a file that could not be made was not
  // written either; a file that was not made needs no closing.
  switch (result.failed_step) {
    case ReplaceStep::kWrite:
      ui.ShowMess("Failed writing PRTPREF.QLO\n\r" + result.error);
      break;
    case ReplaceStep::kClose:
      ui.ShowMess("Failure closing PrintPref file\n\r" + result.error);
      break;
    // Any other failed step shows two messages, the second saying that nothing was saved.
    default:
      ui.ShowMess("Failed re-write PrintPref file.\n\r" + result.error);
      ui.ShowMess("Failed writing PRTPREF.QLO\n\rThe print preferences were not saved.");
      break;
  }
  return false;
}

}  // namespace quillo
