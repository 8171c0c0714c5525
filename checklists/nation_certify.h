#pragma once
// The comparison of the master checklist with the range data: species of the
// master checklist the range data lacks go to "INMASTER.TXT", range species
// the master checklist lacks to "INRANGES.TXT", both in the data-set folder
// (CR LF text, opened in a text editor afterwards).
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

struct CertifyOutcome {
  bool master_mismatch = false;  // "INMASTER.TXT" received a line
  bool ranges_mismatch = false;  // "INRANGES.TXT" received a line
  bool cancelled = false;
  bool failed = false;  // a report file could not be written
  bool Matched() const { return !master_mismatch && !ranges_mismatch && !cancelled && !failed; }
};

// Runs both passes over the active list and the range list. `progress` is
// called every 100 entries with the gauge's position (1..101) and answers
// false when the user cancelled; the passes then stop, the files still open
// are closed and the termination message shown. Sets InMasterMismatch and
// InRangesMismatch.
CertifyOutcome CertifyNationChecklists(AppState& state, UiServices& ui,
                                       const std::function<bool(int gauge)>& progress);

}  // namespace quillo
