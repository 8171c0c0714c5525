#pragma once
// Fills the window members of ChecklistServices: the "Checklists" menu and
// the "Certify Nation Checklists" window, both shown modally over the active
// window.
#include "core/ui/checklist_services.h"

namespace quillo {

void InstallChecklistWindows(ChecklistServices& services);

}  // namespace quillo
