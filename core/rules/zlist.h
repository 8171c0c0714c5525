#pragma once
// The Z-LIST: a list of places the user made, which reports, listings and
// checklists use as one place criterion (the special place "Z-LIST"). The
// entries keep the order they were added in; a place number occurs once.
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The name of the continent-level place that stands for the whole list.
inline constexpr char kZListPlaceName[] = "Z-LIST";

// Criteria can offer the list only through this place, so a data set must
// have it. kNoRoom: every continent-level slot is taken; nothing changed.
enum class ZListPlaceResult { kPresent, kAdded, kNoRoom };
// Adds the "Z-LIST" place to the continent level when it has none: the
// lowest free number of the level, its slot in name order.
ZListPlaceResult EnsureZListPlace(PlaceTableType& places);
// Says why the Z-LIST can't be chosen when EnsureZListPlace had no room.
inline constexpr char kNoRoomForZListPlace[] =
    "No room for the \"Z-LIST\" place: all 100 places of the Continents page of the Places "
    "table are used.\n\rListings, reports and checklists can't use the Z-LIST until one of "
    "the places you added there is deleted.";

// The position of the first entry whose place is no longer in the table
// under the name stored with it; -1 when every entry is still good.
int FirstInvalidZListEntry(const PlaceTableType& places, const std::vector<ZListEntry>& list);

// Callers run this before using the list: true when every entry still names
// its place; otherwise the list is cleared with a message and false returned.
bool CheckZList(AppState& state, UiServices& ui);

// Appends place `n` under `name` (cut to 30 characters). Refuses, with a
// message, the "Z-LIST" place, area places ("[...]") and a place already in
// the list.
bool AddToZList(AppState& state, UiServices& ui, int n, const std::string& name);
// Removes every entry of place `n`.
void RemoveFromZList(AppState& state, int n);
// The place number of entry `index` (from 0); 0 for -1 or beyond the end.
int ZListNumberAt(const AppState& state, int index);

}  // namespace quillo
