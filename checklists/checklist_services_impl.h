#pragma once
// The checklist and master-checklist maintenance services built so far. The
// windows among them are installed by the window library
// (checklists/windows/checklist_windows.h).
#include <memory>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/checklist_services.h"

namespace quillo {

ChecklistServices MakeChecklistServices();

// The data set's sighting file, for one operation of the checklist code.
std::unique_ptr<SightingFile> MakeDataSetSightingFile(const AppState& state, UiServices& ui);

}  // namespace quillo
