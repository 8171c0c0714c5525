#pragma once
// The reports behind the Reports menu's criteria window. The window settles
// the criteria and the print options, then hands both to the generator of the
// report's kind; each generator is installed by the main window with what it
// needs (the data set, the sighting file, its windows).
#include <cstdint>
#include <functional>

#include "core/files/print_prefs.h"
#include "core/rules/record_criteria.h"

namespace quillo {

// False when the report failed or was cancelled; the generator has told the
// user why. The caller shows the kind's own failure message, where the kind
// has one (ReportFailureMessage).
using ReportGenerator =
    std::function<bool(PrintOptType& options, ReportCritType& criteria, std::uint8_t kind)>;

struct ReportGenerators {
  ReportGenerator checklist;       // kinds 3-7: World, N.A., invoked, seen, not seen
  ReportGenerator distribution;    // kinds 8-11: the census tables
  ReportGenerator state_summary;   // kinds 13, 14
  ReportGenerator world_summary;   // kind 16
  ReportGenerator county_summary;  // kind 20

  // The generator of `kind`, or null when none is installed.
  const ReportGenerator* For(int kind) const {
    const ReportGenerator* slot = nullptr;
    if (kind >= 3 && kind <= 7) slot = &checklist;
    else if (kind >= 8 && kind <= 11) slot = &distribution;
    else if (kind == 13 || kind == 14) slot = &state_summary;
    else if (kind == 16) slot = &world_summary;
    else if (kind == 20) slot = &county_summary;
    return slot && *slot ? slot : nullptr;
  }
};

}  // namespace quillo
