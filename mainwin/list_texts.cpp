/*
 * Builds the Windows-1252 texts of the main window from AppState and a species node: the cells
 * with their seen and endemic marks, the two panel texts, the caption and info line of each mode,
 * the Switch hint and the list's font size. Each function only reads state; the caller converts
 * and shows the result.
 */
#include "mainwin/list_texts.h"

#include "core/rules/place_helpers.h"
#include "core/rules/taxon_lists.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

// The longest name a cell shows, counted before any prefix is added.
constexpr size_t kCellNameMax = 48;

// Always 6 characters. With marking or an invoked checklist and a nonzero bit word, the
// checklist's seen bit chooses the mark. Otherwise N.A. and checklist modes mark ABA sightings
// with two quotes, and world mode uses one quote.
std::string Prefix(const AppState& state, const MasterRecType& record) {
  const bool seen = record.seen_mark == '*';
  if ((state.CLMarking || state.CLInvoked) && state.CLBitWord != 0) {
    std::string prefix = (record.seen_in_checklist & 1)
                             ? "  ''  "
                             : (seen ? std::string("  '   ") : std::string(6, ' '));
    // The marker goes at index 4, after the quote places: seen in the checklist and endemic with
    // '!' gives "  ''! ".
    if (record.endemic_bits & 1) prefix[4] = EndemicsChar(state);
    return prefix;
  }
  if (state.ListMode != kWorldMode) {
    if (record.aba_seen) return "  ''  ";
    return seen ? "  '   " : std::string(6, ' ');
  }
  return seen ? "  '   " : std::string(6, ' ');
}

}  // namespace

// Values 1 to 3 choose the other markers; 0 and any value outside 0 to 3 give the period.
char EndemicsChar(const AppState& state) {
  switch (state.Options.EndemicsCharacter) {
    case 1:
      return '!';
    case 2:
      return ' ';
    case 3:
      return '\x95';
    default:
      return '.';
  }
}

std::string CellText(const AppState& state, const SpeciesNode& node, bool latin_display) {
  const MasterRecType& record = node.record;
  std::string name = latin_display ? record.genus + " " + record.epithet : record.english_name;
  // The name is cut before the prefix is added, so a species cell has at most 54 characters and a
  // family cell at most 49.
  if (name.size() > kCellNameMax) name.resize(kCellNameMax);
  if (record.IsFamily()) return " " + name;
  return Prefix(state, record) + name;
}

std::string LatinPanelText(const SpeciesNode& node, bool latin_display) {
  if (latin_display) return node.record.english_name;
  std::string latin = node.record.genus + " " + node.record.epithet;
  // The Latin name is cut at 49 characters; the English name is shown whole.
  if (latin.size() > 49) latin.resize(49);
  return latin;
}

std::string BirdNumberText(const SpeciesNode& node) {
  if (node.record.IsFamily()) return " ----";
  return " " + std::to_string(node.record.species_number) + " " + std::to_string(node.line_number);
}

ModeTitle MakeModeTitle(const AppState& state, const std::string& compact_suffix) {
  static const char* const kModeNames[] = {"World Mode", "N.A. Mode", "Checklist Mode"};
  // A ListMode past kChecklistMode takes the first name of the table.
  const std::string mode = kModeNames[state.ListMode <= kChecklistMode ? state.ListMode : 0];
  ModeTitle title;
  // An invoked checklist titles the window with its place name and counts, whatever the mode. An
  // unfound place leaves the name blank.
  if (state.CLInvoked && state.CLSlot > 0) {
    const int slot = FindPlace(state.Places, state.CheckSlots[state.CLSlot].place_number);
    const std::string checklist = slot > 0 ? state.Places[slot].name : std::string();
    title.caption = "Quillo ::: " + mode + " ::: " + checklist +
                    " Checklist ::: " + WithThousands(state.CLSpeciesCount) + " species";
    // The endemic count is shown only when it is positive.
    if (state.CLEndemicCount > 0)
      title.caption += " - " + WithThousands(state.CLEndemicCount) + " endemics";
    title.caption += " ::: " + state.DataSetName;
    title.info = WithThousands(state.CLSeenCount) + " seen in checklist area";
  } else {
    const std::string lead = "Quillo - Version 6.00M ::: " + mode + " ::: ";
    // Each mode shows its own species count and seen count: two quotes mark N.A. and checklist
    // sightings, one quote worldwide ones.
    switch (state.ListMode) {
      case kNorthAmericaMode:
        title.caption = lead + WithThousands(state.NASpeciesCount) + " species ::: ";
        title.info = "'' = " + WithThousands(state.NASeenCount) + " seen in ABA Area";
        break;
      case kChecklistMode:
        title.caption = lead + WithThousands(state.SpeciesCount) + " species ::: ";
        title.info = "'' = " + WithThousands(state.SeenCount) + " seen in Checklist area";
        break;
      default:
        title.caption = lead + WithThousands(state.SpeciesCount) + " species ::: ";
        title.info = "' = " + WithThousands(state.SeenCount) + " seen worldwide";
        break;
    }
    title.caption += state.DataSetName;
  }
  // Appended last in both branches, so the compact screen details always end the caption.
  title.caption += compact_suffix;
  return title;
}

// Names the modes WorldButtonClick reaches from the current one. Checklist mode is offered only
// while CLList holds species.
std::string SwitchHint(const AppState& state) {
  const bool has_checklist_list = !state.CLList.empty();
  switch (state.ListMode) {
    case kNorthAmericaMode:
      return has_checklist_list ? "Switch to Checklist or World mode" : "Switch to World mode";
    case kChecklistMode:
      return "Switch to World or NA mode";
    default:
      return has_checklist_list ? "Switch to NA or Checklist mode" : "Switch to NA mode";
  }
}

// Large fonts on a compact screen give 10 points at 96 dpi and 9 at 120. A scaled window takes 13
// or 15, whatever the screen.
int ListFontSize(bool large_fonts, bool window_scaled, bool compact_screen, int pixels_per_inch) {
  if (large_fonts) {
    if (window_scaled) return 13;
    if (compact_screen) return pixels_per_inch < 100 ? 10 : 9;
    return 11;
  }
  if (window_scaled) return 15;
  return compact_screen ? 10 : 12;
}

}  // namespace quillo
