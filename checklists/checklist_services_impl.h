#pragma once
// The checklist and master-checklist maintenance services built so far.
#include "core/checklist_services.h"

namespace quillo {

ChecklistServices MakeChecklistServices();

}  // namespace quillo
