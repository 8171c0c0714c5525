#pragma once
// "PRTPREF.QLO" of the data-set folder: one 117-byte print options record.
#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Reads state.PrintOpts; true at once when PrintPrefsChanged says there was
// no preference file. After a failed read PrintOpts keeps what was read.
bool LoadPrintPrefs(AppState& state, UiServices& ui);
// Writes state.PrintOpts into the data set that is open now. False when it
// was not saved; PrintPrefsChanged is cleared only after a save.
bool SavePrintPrefs(AppState& state, UiServices& ui);

}  // namespace quillo
