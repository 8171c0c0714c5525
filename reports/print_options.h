#pragma once
// The rules of the print options window: which controls a report kind may
// use, the kind's label, the destination buttons' refusals, the spin
// buttons, the legend, and the options record the window fills.
#include <string>

#include "core/files/print_prefs.h"

namespace quillo {

struct PrintOptEnables {
  bool field_notes = false;
  bool viewer = true;
  bool text_file = true;
  std::string text_caption = "Text (ASCII) File";
  bool italics = false, bold = false, latin = false, family = false;
  bool columns = false;
  bool no_comments = false;
};

// The enable table of the options window for a kind (0..20).
PrintOptEnables PrintOptionsEnables(int kind);

// The text a destination button answers for a kind it refuses; empty when
// the destination may be chosen.
std::string DestinationRefusal(int kind, PrintDestination destination);

// One step of a spin button: a text that is not a number becomes
// `fallback` first, then the step is taken within min..max.
std::string SpinStep(const std::string& text, int fallback, int min, int max, int step);

// The number fields of the options window, each with the range its pages
// are laid out for.
enum class PrintNumber { kColumns, kCopies, kFontSize };

// What the options window says under the field of `number` of the whole
// number `text` typed there when it is out of the field's range, and the
// default that then stands in for it; empty when it is in range or no
// number at all. `typing`: the field is still being typed in, where a number
// below the range may yet grow into it and is not told.
std::string PrintNumberNotice(PrintNumber number, const std::string& text, bool typing);

// The legend dialog's result: blanks and tabs trimmed, at most 48 characters;
// Cancel and Escape leave the legend as it was (`kept`).
std::string LegendResult(const std::string& text, bool cancelled, const std::string& kept);

inline constexpr char kNotApplicable[] = " - - N/A - - - ";

// What the options window holds between uses (it lives until the program
// ends): its controls, the page set, the legend and its flag.
struct PrintOptionsState {
  PrintPrefControls controls;
  int page_set = 0;  // 0 all, 1 odd, 2 even, 3 defined
  std::string defined_pages = kNotApplicable;
  bool defined_enabled = false;
  std::string Legend;
  bool UseLegend = false;
  bool text_files_available = false;  // the report text-file writers exist

  // Every activation returns the page set to all pages.
  void Activate();
  void ChoosePageSet(int index);
  // The options record for `destination`: typed numbers fall back to their
  // defaults (the controls then show them) and are kept within the ranges
  // the pages are laid out for.
  PrintOptType Fill(int kind, PrintDestination destination);
};

}  // namespace quillo
