#include "core/rules/place_lists.h"

#include <algorithm>

#include "core/rules/place_helpers.h"

namespace quillo {

PlaceList PlaceListSort(const PlaceTableType& places, int n) {
  PlaceList list{static_cast<int16_t>(n)};
  // Breadth first; children lie in lower levels, hence in lower slots. A
  // damaged file may hold a loop of links, so no slot is taken twice.
  std::vector<bool> taken(kPlaceSlots + 1, false);
  for (size_t i = 0; i < list.size(); ++i) {
    int m = list[i];
    for (int slot = FindPlace(places, m) - 1; slot >= 1; --slot) {
      if (places[slot].parent == m && !places[slot].Empty() && !taken[slot]) {
        taken[slot] = true;
        list.push_back(places[slot].place_number);
      }
    }
  }
  std::sort(list.begin(), list.end());
  return list;
}

PlaceList BuildPlaceList(const AppState& state, UiServices& ui) {
  PlaceList list;
  if (state.ZList.empty()) {
    ui.ShowMess("Unknown error - BuildPlaceList");
    return list;
  }
  for (const ZListEntry& entry : state.ZList)
    AppendPlaceList(list, PlaceListSort(state.Places, entry.place_number));
  return list;
}

void AppendPlaceList(PlaceList& head, const PlaceList& list) {
  head.insert(head.end(), list.begin(), list.end());
}

void FreePlaceList(AppState& state) {
  state.ColumnListHead.clear();
}

}  // namespace quillo
