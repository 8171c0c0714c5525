/*
 * Keeps the Z-LIST, a list of places (name and number) chosen for reports, and its own "Z-LIST"
 * place at the top place level. Entries are checked against the places table by number and name
 * together, and CheckZList clears the whole list once any entry no longer matches.
 */
#include "core/rules/zlist.h"

#include <algorithm>

#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"

namespace quillo {

ZListPlaceResult EnsureZListPlace(PlaceTableType& places) {
  constexpr int kLevel = kPlaceLevels;  // continents and areas
  int free_slot = 0;
  // The whole level is scanned: the first empty slot is remembered, but a Z-LIST place found
  // anywhere in it means nothing is added.
  for (int slot = LevelFirstSlot(kLevel); slot <= LevelLastSlot(kLevel); ++slot) {
    if (places[slot].Empty()) {
      if (free_slot == 0) free_slot = slot;
    } else if (places[slot].name == kZListPlaceName) {
      return ZListPlaceResult::kPresent;
    }
  }
  const int number = LowestUnusedPlaceNumber(places, kLevel);
  // Either a full level or no unused place number at that level leaves the table unchanged.
  if (free_slot == 0 || number == 0) return ZListPlaceResult::kNoRoom;
  PlaceRecType& place = places[free_slot];
  place = EmptyPlace();
  place.place_number = static_cast<int16_t>(number);
  place.name = kZListPlaceName;
  // After sorting, the new place need not stay in `free_slot`.
  SortLevel(places, kLevel);
  return ZListPlaceResult::kAdded;
}

int FirstInvalidZListEntry(const PlaceTableType& places, const std::vector<ZListEntry>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    int slot = FindPlace(places, list[i].place_number);
    // An entry fails when its number is gone from the table or its place now has another name; the
    // result is the first failing index, or -1 when all match or the list is empty.
    if (slot == 0 || places[slot].name != list[i].name) return static_cast<int>(i);
  }
  return -1;
}

bool CheckZList(AppState& state, UiServices& ui) {
  if (FirstInvalidZListEntry(state.Places, state.ZList) < 0) return true;
  ui.ShowMess(
      "Requested Z-LIST now invalid due to\n\rPlaces Table changes. Z-LIST has been cleared.");
  state.ZList.clear();
  return false;
}

bool AddToZList(AppState& state, UiServices& ui, int n, const std::string& name) {
  int slot = FindPlace(state.Places, n);
  // The Z-LIST place, bracketed report places and a number already listed are refused; an accepted
  // name is cut to kPlaceNameMax.
  if (slot != 0 && state.Places[slot].name == kZListPlaceName) {
    ui.ShowMess("Can't add \"Z-LIST\" - it's used for reports only.\n\rPlease add ~real~ places.");
    return false;
  }
  if (!name.empty() && name[0] == '[') {
    ui.ShowMess("Can't add \"[xxx]\" Places - used for reports only.\n\rPlease add ~real~ places.");
    return false;
  }
  for (const ZListEntry& entry : state.ZList) {
    if (entry.place_number == n) {
      ui.ShowMess("Duplicate - already in list");
      return false;
    }
  }
  state.ZList.push_back({name.substr(0, kPlaceNameMax), static_cast<int16_t>(n)});
  return true;
}

void RemoveFromZList(AppState& state, int n) {
  std::erase_if(state.ZList, [n](const ZListEntry& entry) { return entry.place_number == n; });
}

int ZListNumberAt(const AppState& state, int index) {
  // An index outside the list gives 0.
  if (index < 0 || index >= static_cast<int>(state.ZList.size())) return 0;
  return state.ZList[static_cast<size_t>(index)].place_number;
}

}  // namespace quillo
