#include "checklists/checklist_services_impl.h"

#include "checklists/band_codes.h"

namespace quillo {

ChecklistServices MakeChecklistServices() {
  ChecklistServices services;
  services.BuildBandCodeFiles = BuildBandCodeFiles;
  return services;
}

}  // namespace quillo
