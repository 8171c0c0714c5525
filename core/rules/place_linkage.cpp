/*
 * Links a new nation to its continent and checks the place tables when a data set opens.
 * AutoLinkContinent asks each continent's membership test about the nation's code. For a match it
 * takes the continent place's number from FindContinentPlace and writes it as the nation's parent.
 * CheckPlaceLinkage only reads the table and reports through ui: first the unlinked places below
 * the continents, then a duplicate or missing Nunavut.
 */
#include "core/rules/place_linkage.h"

#include <array>
#include <utility>

#include "core/rules/place_levels.h"
#include "core/rules/regions.h"
#include "core/rules/zlist.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace {

// A message longer than this many places would not fit on a screen.
constexpr int kUnlinkedShown = 30;

}  // namespace

int FindContinentPlace(AppState& state, UiServices& ui, const std::string& name) {
  int number = 0;
  for (int slot = LevelFirstSlot(6); slot <= LevelLastSlot(6); ++slot) {
    const PlaceRecType& place = state.Places[slot];
    // Every match overwrites number and shows its own message, so duplicate names give the last
    // slot's number and one message each.
    if (place.Empty() || place.name != name) continue;
    number = place.place_number;
    ui.ShowMess("Auto-linked to " + name);
  }
  return number;
}

int AutoLinkContinent(AppState& state, UiServices& ui, int slot, const std::string& code) {
  using Test = bool (*)(const std::string&);
  static const std::array<std::pair<const char*, Test>, 9> kContinents = {{
      {"Africa", IsAfricaNation},
      {"Atlantic Ocean", IsAtlanticNation},
      {"Australasia", IsAustralasiaNation},
      {"Eurasia", IsEurasiaNation},
      {"Indian Ocean", IsIndianOceanNation},
      {"North America", IsNorthAmericaNation},
      {"Pacific Ocean", IsPacificNation},
      {"South America", IsSouthAmericaNation},
      {"South Polar", IsSouthPolarNation},
  }};
  int parent = 0;
  // Tests run in table order and a later match overwrites an earlier one, even with 0 when that
  // continent has no place; a code found in no test leaves parent 0.
  for (const auto& [name, holds] : kContinents)
    if (holds(code)) parent = FindContinentPlace(state, ui, name);
  // An out-of-range slot still returns the number but writes no link.
  if (slot >= 1 && slot <= kPlaceSlots) state.Places[slot].parent = static_cast<int16_t>(parent);
  return parent;
}

void CheckPlaceLinkage(const AppState& state, UiServices& ui) {
  std::string list;
  int unlinked = 0;
  // Slots 1 through the end of level 5 cover sites to nations, since continents have no parent to
  // check; the Z-LIST place is exempt.
  for (int slot = 1; slot <= LevelLastSlot(5); ++slot) {
    const PlaceRecType& place = state.Places[slot];
    if (place.Empty() || place.parent != 0 || place.name == kZListPlaceName) continue;
    // Places past the thirtieth are counted but not listed, so the tail line can say how many more
    // there are: 34 unlinked places give 30 lines and "... and 4 more."
    if (++unlinked > kUnlinkedShown) continue;
    list += "\n\r\"" + place.name + "\" in the \"" + PlaceLevelNames[LevelOfSlot(slot)] +
            "\" table not linked!!";
  }
  if (unlinked > kUnlinkedShown)
    list += "\n\r... and " + std::to_string(unlinked - kUnlinkedShown) + " more.";
  if (unlinked > 0) ui.ShowInfo("Caution: you should link the following Place(s)..." + list);

  int nunavut = 0;
  for (int slot = LevelFirstSlot(4); slot <= LevelLastSlot(4); ++slot) {
    const PlaceRecType& place = state.Places[slot];
    if (place.Empty() || place.name != "Nunavut") continue;
    // One message per extra copy, so three copies give two messages.
    if (++nunavut > 1) ui.ShowInfo("You have \"Nunavut\" twice in your Places tables");
  }
  GuideWorkScope work(ui, "nunavut");
  if (nunavut == 0)
    ui.ShowInfo(
        "Please add the state (province) Nunavut\n\r    . . . spelled exactly like that . . "
        ".\n\rto the States page of your Places Tables.\n\r\n\r        Click Places | States | "
        "Add\n\r\n\rNunavut is one of the 64 states and provinces Quillo keeps lists for, and "
        "your places have none of that name (data sets of older versions lack it). You need it "
        "only to record birds seen in Nunavut or to keep its checklist; until it is added, this "
        "reminder comes each time the data set opens.");
}

}  // namespace quillo
