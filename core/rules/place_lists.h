#pragma once
// Lists of place numbers: a place and everything linked below it, and the
// combination of those lists for the Z-LIST.
#include <cstdint>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

using PlaceList = std::vector<int16_t>;

// Place n and every place linked below it, directly or not, ascending. Never
// empty: a place with nothing below it gives itself.
PlaceList PlaceListSort(const PlaceTableType& places, int n);
// The PlaceListSort lists of the Z-LIST's entries in Z-LIST order; a place
// below two entries is in it twice. Empty (with a message) for an empty Z-LIST.
PlaceList BuildPlaceList(const AppState& state, UiServices& ui);
void AppendPlaceList(PlaceList& head, const PlaceList& list);
// Lets go of the place list of the current criteria.
void FreePlaceList(AppState& state);

}  // namespace quillo
