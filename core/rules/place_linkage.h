#pragma once
// Links between places that the program makes or checks itself: the
// continent of a newly added nation, and the check at data-set opening for
// places still without a parent.
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The number of the continent place named exactly `name` (the last such slot
// when several are), with "Auto-linked to " + name for each; 0 and no message
// when the data set has none.
int FindContinentPlace(AppState& state, UiServices& ui, const std::string& name);

// Links the nation in `slot` to the continent whose nation table holds
// `code` and returns the continent place's number; with no such continent,
// or no place of that name, the nation stays unlinked and 0 is returned.
int AutoLinkContinent(AppState& state, UiServices& ui, int slot, const std::string& code);

// Run when a data set is opened: one message listing every place below the
// continents that has no parent, then the checks of the state "Nunavut".
void CheckPlaceLinkage(const AppState& state, UiServices& ui);

}  // namespace quillo
