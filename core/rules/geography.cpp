/*
 * Decides which nation code, part of nation and region set a sighting at a place carries, and
 * whether a place lies inside an area. BuildConts and BuildContsForRebuild both walk the place's
 * parent chain through ChainOf, where PlaceChain fills state.LinkChain and entries 5 and 6 are
 * read as the nation and continent slots. They take the nation code from the nation place when the
 * table knows its name; otherwise they refuse, ask through the NationPicker, or keep the caller's
 * code. They then turn the code, the state abbreviation and the direction into a region set.
 * BuildConts depends on state.EntryBusy and state.ScanRunning. The rebuild variant clears
 * state.RebuildNationsAsked on entry and sets it only on success.
 */
#include "core/rules/geography.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/files/states.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_lists.h"
#include "core/text/path_text.h"

namespace quillo {
namespace {

// The line break put between the lines of every message here.
constexpr const char* kLineBreak = "\n\r";

struct PlaceChainFacts {
  int slot = 0;
  int nation_slot = 0;
  int continent_slot = 0;
};

// The callers treat slot 0 as a place that was not found: its name is empty and no refusal is
// shown for it.
PlaceChainFacts ChainOf(AppState& state, int place_number) {
  PlaceChainFacts facts;
  facts.slot = FindPlace(state.Places, place_number);
  PlaceChain(state, facts.slot);
  facts.nation_slot = state.LinkChain[5];
  facts.continent_slot = state.LinkChain[6];
  return facts;
}

// A nation place still named "Kampuchea" is never in the nation table; the
// user is shown the notice about it and the operation stops.
bool ShowKampucheaNotice(AppState& state, UiServices& ui, NationPicker& picker) {
  std::filesystem::path path = FileInFolder(state.ProgDir, file_names::kKampucheaNote);
  // Both outcomes return false, so the caller always stops after the notice.
  if (picker.OpenNotice(path.string())) {
    ui.ShowInfo(std::string("An important document - Kampuchea.txt -") + kLineBreak +
                "was opened in a window of its own." + kLineBreak + "If you don't see it, it is " +
                PathText(path));
    return false;
  }
  // The error_code form of exists cannot throw; a failed check counts as a missing file.
  std::error_code ignored;
  std::string why = std::filesystem::exists(path, ignored)
                        ? "no program on this system would show it"
                        : "it is not in the program folder " + PathText(state.ProgDir);
  ui.ShowInfo(std::string("An important document - Kampuchea.txt - could not be opened:") +
              kLineBreak + why + "." + kLineBreak +
              "The nation place \"Kampuchea\" is not in the nation table, which names it "
              "\"Cambodia (Kampuch)\". Rename the place, then try again.");
  return false;
}

// The refusal of a place whose nation place has a name the nation table
// lacks: the chain is linked, the nation's name is what needs correcting.
std::string UnknownNationText(const AppState& state, const std::string& name, int nation_slot,
                              const std::string& advice) {
  return name + " is under the Nation " + state.Places[nation_slot].name + "," + kLineBreak +
         "whose name is not in the nation table. " + advice;
}

ContSetType RegionsOfSlot(const AppState& state, int slot, const std::string& code,
                          CountryDirType dir) {
  return RegionSetOf(code, StateAbbrev(state, slot), dir);
}

}  // namespace

bool AskNationForPlace(AppState& state, NationPicker& picker, std::string& code,
                       int continent_slot) {
  // A chain without a continent (slot below 1) offers the nations of North America.
  std::string continent =
      continent_slot >= 1 ? state.Places[continent_slot].name : std::string("North America");
  std::string chosen = code;
  std::string name;
  if (!picker.SelectNation(continent, chosen, name)) {
    code = "..";
    return false;
  }
  // Only the first two characters of the picker's answer are kept as the code.
  code = chosen.substr(0, 2);
  return true;
}

bool BuildConts(AppState& state, UiServices& ui, NationPicker& picker, ContSetType& in_cont,
                int place_number, std::string& nation_code, CountryDirType& dir) {
  PlaceChainFacts facts = ChainOf(state, place_number);
  const std::string name = facts.slot > 0 ? state.Places[facts.slot].name : std::string();
  bool has_nation = facts.nation_slot != 0;
  // A nation place whose name is not in the nation table: the code the
  // caller came in with belongs to some earlier place, so it is not used.
  bool unknown_nation = false;
  // A nation code found from the nation place replaces whatever the caller passed in.
  if (has_nation) {
    std::string found;
    if (NationCodeOfPlace(state, facts.nation_slot, found)) {
      nation_code = found;
    } else if (state.Places[facts.nation_slot].name == "Kampuchea") {
      return ShowKampucheaNotice(state, ui, picker);
    } else {
      has_nation = false;
      unknown_nation = true;
    }
  }
  if (!has_nation) {
    // Slots from 1801 on are the nation level (see IsNationPlace), so during entry only places
    // below it are refused here. The message says which link is missing.
    if (state.EntryBusy && facts.slot > 0 && facts.slot < 1801) {
      if (unknown_nation) {
        ui.ShowMess(UnknownNationText(state, name, facts.nation_slot, "Please correct first."));
      } else if (state.Places[facts.slot].parent == 0) {
        ui.ShowMess(name + " not linked." + kLineBreak + "Link it before using for sightings.");
      } else {
        ui.ShowMess(name + " not linked through" + kLineBreak +
                    "to a Nation. Please correct first.");
      }
      return false;
    }
    // During a scan the user is only told, and nothing is asked. The caller's nation code is kept
    // and the regions are still computed from it.
    if (state.ScanRunning) {
      if (unknown_nation) {
        ui.ShowInfo("You have the Place " + name + " under the Nation " +
                    state.Places[facts.nation_slot].name +
                    ", whose name is not in the nation table.  Please correct and re-run this "
                    "facility.");
      } else {
        ui.ShowInfo("You have the Place " + name +
                    " not linked to a Nation.  Please correct and re-run this facility.");
      }
    } else if (!AskNationForPlace(state, picker, nation_code, facts.continent_slot)) {
      return false;
    }
  }
  // The direction is cleared first, so one from an earlier Russian sighting cannot carry over to
  // another nation. During a scan the caller's direction stays as it came.
  if (!state.ScanRunning) {
    dir = kNoDir;
    if (nation_code == "RS") {
      // The guide's part on recording says what the answer decides.
      GuideWorkScope work(ui, kRussiaQuestionChapter);
      dir = ui.Confirm("Is this sighting in WESTERN (Urals) Russia?") ? kWesternDir : kEasternDir;
    }
  }
  in_cont = RegionsOfSlot(state, facts.slot, nation_code, dir);
  // A region set of 0 is reported but still returns true.
  if (in_cont == 0) ui.ShowMess("No Continent for " + nation_code + "! Call us!!");
  return true;
}

bool BuildContsForRebuild(AppState& state, UiServices& ui, NationPicker& picker,
                          ContSetType& in_cont, int place_number, std::string nation_code,
                          CountryDirType& dir) {
  // Clearing the flag first means every early return below leaves it false.
  state.RebuildNationsAsked = false;
  PlaceChainFacts facts = ChainOf(state, place_number);
  const std::string name = facts.slot > 0 ? state.Places[facts.slot].name : std::string();
  // The nation code is a by-value copy here, so a found or chosen code changes only this call's
  // region set, not the caller's variable.
  bool has_nation = false;
  if (facts.nation_slot != 0) {
    std::string found;
    if (NationCodeOfPlace(state, facts.nation_slot, found)) {
      nation_code = found;
      has_nation = true;
    } else if (state.Places[facts.nation_slot].name == "Kampuchea") {
      return ShowKampucheaNotice(state, ui, picker);
    }
  }
  if (!has_nation) {
    if (facts.slot > 0 && facts.slot < 1801) {
      // A nation slot is still set here only when its name was not found in the table, since a
      // known name would have set has_nation.
      if (facts.nation_slot != 0) {
        ui.ShowInfo(
            UnknownNationText(state, name, facts.nation_slot, "Please correct, then rebuild."));
      } else if (state.Places[facts.slot].parent == 0) {
        ui.ShowInfo(name + " not linked." + kLineBreak + "Link it and repeat rebuild.");
      } else {
        ui.ShowInfo(name + " not linked through" + kLineBreak +
                    "to a Nation. Please correct, then rebuild.");
      }
      return false;
    }
    // The incoming values are kept when a region set and a real code came in (for example, nonzero
    // regions and "FR"), or when the place was not found. Only otherwise is the user asked.
    bool keep_incoming = (in_cont != 0 && nation_code != "..") || facts.slot == 0;
    if (!keep_incoming) {
      ui.ShowMess("Getting Nation " + name + kLineBreak + " " + state.ScanSpeciesName + " " +
                  nation_code);
      if (!AskNationForPlace(state, picker, nation_code, facts.continent_slot)) return false;
    }
  }
  // Only a Russian code keeps the caller's direction, and unlike BuildConts no question is asked.
  if (nation_code != "RS") dir = kNoDir;
  in_cont = RegionsOfSlot(state, facts.slot, nation_code, dir);
  if (in_cont == 0) ui.ShowInfo("No Continent for " + nation_code + "! Call us!!");
  state.RebuildNationsAsked = true;
  return true;
}

bool IsStateName(const AppState& state, const std::string& name) {
  if (name.empty()) return false;  // a table not filled yet names no state
  for (int k = 1; k <= kStateCount; ++k)
    if (state.StateNames[k] == name) return true;
  return false;
}

bool IsNationPlace(const AppState& state, const std::string& name) {
  // Slots 1801..2250 form the nation level, and empty slots are skipped.
  for (int slot = 1801; slot <= 2250; ++slot) {
    const PlaceRecType& place = state.Places[slot];
    if (!place.Empty() && place.name == name) return true;
  }
  return false;
}

bool PlaceInArea(const AppState& state, int area, int place, const std::string& nation_code) {
  // An area contains itself even when it is not in the place table.
  if (area == place) return true;
  const std::string code = nation_code.substr(0, 2);
  const int area_slot = FindPlace(state.Places, area);
  if (area_slot == 0) return false;
  const std::string& area_name = state.Places[area_slot].name;
  // For a Z-LIST area, kind 1 compares the place's state abbreviation and kind 0 compares nation
  // codes. Any other kind, or a code of "..", goes on to the checks below.
  if (code != ".." && area_name == "Z-LIST") {
    const auto& codes = state.ZListCodes;
    if (state.ZListKind == 1)
      return std::find(codes.begin(), codes.end(),
                       StateAbbrev(state, FindPlace(state.Places, place))) != codes.end();
    if (state.ZListKind == 0) return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  if (int k = AreaNameIndex(area_name); k != 0) {
    // Without a code from the caller, the place's own nation code decides. If it too is "..", the
    // place counts as outside.
    std::string test = code == ".." ? PlaceNationCode(state, FindPlace(state.Places, place)) : code;
    if (test == "..") return false;
    switch (k) {
      case 1:
        return IsAsiaNation(test);
      case 2:
        return IsCentralAmericaNation(test);
      case 3:
        return IsWestPalNation(test);
      case 4:
        return IsOceanicNation(test);
      case 5:
        return IsWestIndiesNation(test);
      default:
        return false;
    }
  }
  // Otherwise the answer is whether the place appears in the list PlaceListSort builds under the
  // area.
  PlaceList below = PlaceListSort(state.Places, area);
  return std::find(below.begin(), below.end(), place) != below.end();
}

}  // namespace quillo
