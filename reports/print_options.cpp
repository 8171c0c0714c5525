/*
 * Works out which print options a report kind may use and which destinations it refuses, and turns
 * the options window's typed texts into the options record. PrintOptionsEnables starts from the
 * PrintOptEnables defaults and changes only what a kind differs in. DestinationRefusal and
 * PrintNumberNotice give the texts the window shows. PrintOptionsState keeps the controls between
 * uses: Activate resets the page set, and Fill reads the controls and writes a default back into
 * any number field that is out of range.
 */
#include "reports/print_options.h"

#include <algorithm>

#include "core/text/text_helpers.h"

namespace quillo {

PrintOptEnables PrintOptionsEnables(int kind) {
  PrintOptEnables e;
  switch (kind) {
    case 1:
      e.field_notes = true;
      e.viewer = false;
      e.italics = true;
      e.latin = true;
      e.no_comments = true;
      break;
    // Kinds 3 to 5 take the other caption, then fall through to share the style boxes of kinds 6
    // and 7.
    case 3:
    case 4:
    case 5:
      e.text_caption = "Text File or Palm File";
      [[fallthrough]];
    case 6:
    case 7:
      e.italics = e.bold = e.latin = e.family = e.columns = true;
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      e.family = true;
      break;
    // These two kinds lose the viewer and text-file buttons, which agrees with the refusals
    // DestinationRefusal gives for them.
    case 12:
    case 19:
      e.viewer = false;
      e.text_file = false;
      break;
    case 18:
      e.italics = e.bold = e.columns = true;
      break;
    default:
      // 13, 14, 16, 17, and the kinds without a caller (0, 2, 15) and the
      // county summary (20), which use no style boxes.
      break;
  }
  return e;
}

std::string DestinationRefusal(int kind, PrintDestination destination) {
  // Only the viewer and text-file destinations are ever refused; printer and preview always pass.
  if (destination != kToViewer && destination != kToTextFile) return "";
  if (kind == 12) return "Duplicate list must Print To: Printer or Preview";
  if (kind == 19) return "Trip Log must Print To: Printer or Preview";
  // Kind 1 refuses only the viewer, so it may still go to a text file.
  if (kind == 1 && destination == kToViewer)
    return "The records are already displayed in a viewer.";
  return "";
}

std::string SpinStep(const std::string& text, int fallback, int min, int max, int step) {
  int value = 0;
  // Example: text "abc", fallback 3, range 1..8, step +1 gives 4; "8" with step +1 stays 8.
  if (!WholeNumber(text, value)) value = fallback;
  value = std::clamp(value + step, min, max);
  return std::to_string(value);
}

std::string PrintNumberNotice(PrintNumber number, const std::string& text, bool typing) {
  struct Range {
    int min, max, fallback;
    const char* counted;  // what the number counts
  };
  static constexpr Range kColumns{1, 8, 3, "columns"};
  static constexpr Range kCopies{1, 99, 1, "copies"};
  static constexpr Range kFontSize{4, 24, 10, ""};
  const Range& range = number == PrintNumber::kColumns  ? kColumns
                       : number == PrintNumber::kCopies ? kCopies
                                                        : kFontSize;
  const std::string digits = TrimBlanks(text);
  // Blank text, or text holding a sign or letter, is not a number at all and gets no notice.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return "";
  // Digits past what a number holds are above every range.
  int value = 0;
  // Text made only of digits that WholeNumber cannot read has overflowed, so it counts as too big.
  const bool too_big = !WholeNumber(digits, value) || value > range.max;
  // While typing, a value below the minimum is not told, but a value above the maximum still is.
  if (!too_big && (value >= range.min || typing)) return "";
  // Example: columns "12" gives "12 columns are out of range: type a number of columns from 1 to
  // 8, or 3 is used."
  const std::string shown = digits.size() <= 18 ? WithThousands(std::stol(digits)) : digits;
  const std::string limits = std::to_string(range.min) + " to " + std::to_string(range.max) +
                             ", or " + std::to_string(range.fallback) + " is used.";
  if (number == PrintNumber::kFontSize)
    return "A font size of " + shown + " is out of range: type a size from " + limits;
  return shown + " " + range.counted + " are out of range: type a number of " + range.counted +
         " from " + limits;
}

std::string LegendResult(const std::string& text, bool cancelled, const std::string& kept) {
  if (cancelled) return kept;
  std::string legend = TrimBlanks(text);
  return legend.size() > 48 ? legend.substr(0, 48) : legend;
}

void PrintOptionsState::Activate() {
  ChoosePageSet(0);
}

void PrintOptionsState::ChoosePageSet(int index) {
  // Indexes outside 0..3 are clamped; only set 3 enables the defined-pages field, and the others
  // show kNotApplicable.
  page_set = std::clamp(index, 0, 3);
  defined_enabled = page_set == 3;
  defined_pages = defined_enabled ? "" : kNotApplicable;
}

PrintOptType PrintOptionsState::Fill(int kind, PrintDestination destination) {
  PrintOptType opts;
  opts.destination = destination;
  opts.italics = controls.italics;
  opts.bold = controls.bold;
  opts.latin = controls.latin;
  opts.no_comments = controls.no_comments;
  opts.family = controls.family;
  opts.use_legend = UseLegend;
  // An unused legend leaves the record's legend empty, but Legend itself is kept.
  opts.legend = UseLegend ? (Legend.size() > 48 ? Legend.substr(0, 48) : Legend) : "";
  int value = 0;
  // Example: columns "0" or "abc" becomes 3, and the control is rewritten to "3" so the window
  // shows what was used.
  if (!WholeNumber(controls.columns, value) || value < 1 || value > 8) {
    value = 3;
    controls.columns = "3";
  }
  opts.columns = static_cast<uint8_t>(value);
  if (!WholeNumber(controls.copies, value) || value < 1 || value > 99) {
    value = 1;
    controls.copies = "1";
  }
  opts.copies = static_cast<int16_t>(value);
  opts.landscape = controls.landscape;
  opts.page_set = static_cast<uint8_t>(page_set);
  // Defined pages are copied only for page set 3, and are cut to 24 characters.
  if (page_set == 3) opts.defined_pages = defined_pages.substr(0, 24);
  std::string font = TrimBlanks(controls.font_panel);
  opts.font_name = font.empty() ? kDefaultPrintFont : font.substr(0, 24);
  if (!WholeNumber(controls.size, value) || value < 4 || value > 24) {
    value = 10;
    controls.size = "10";
  }
  opts.font_size = static_cast<int16_t>(value);
  opts.font_style = 0;
  // Field notes are honoured only for kind 1, whatever the control says.
  opts.field_notes = kind == 1 && controls.field_notes;
  return opts;
}

}  // namespace quillo
