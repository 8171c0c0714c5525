#pragma once
// The checklist and master-checklist maintenance services built so far.
#include "core/ui/checklist_services.h"

namespace quillo {

ChecklistServices MakeChecklistServices();

}  // namespace quillo
