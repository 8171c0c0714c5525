#pragma once
// The one way the program ends after an impossible state (a species that the
// master checklist lacks): the caller's operation is abandoned, nothing is
// saved, and the main window closes without questions. Record files are
// opened per operation, so the abandoning caller closes its own.
#include "core/app_state.h"

namespace quillo {

void EndProgram(AppState& state);

}  // namespace quillo
