/*
 * Names the chain's place at each level, skipping slots outside the table; the label comes from
 * the first level named, the lowest.
 */
#include "entry/place_linkage_view.h"

namespace quillo {

LinkageView MakeLinkageView(const AppState& state) {
  LinkageView view;
  for (int level = 1; level <= kPlaceLevels; ++level) {
    int slot = state.LinkChain[level];
    if (slot < 1 || slot > kPlaceSlots) continue;
    const PlaceRecType& place = state.Places[slot];
    view.names[level] = place.name;
    // Later, higher levels never replace the label.
    if (view.label.empty())
      view.label = place.name + " : Place # " + std::to_string(place.place_number);
  }
  return view;
}

}  // namespace quillo
