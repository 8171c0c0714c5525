#pragma once
// The frame of a run that changes many sighting records at once
// (certification, the mass place change, the nation / continent scan):
// before the first write the sighting file is copied and "MAINTAIN.RUN"
// written (maintenance_marker.h); a failed step closes the file and puts the
// copies back at once; a crash leaves the marker, and the next opening does
// the same. Only after the file is written and its indexes rebuilt does the
// run count as done.
#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/maintenance_marker.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Called after each step of a run ("copied", "record" with the count of
// records written so far, "written", "rebuilt", "done"). Tests stop the run
// there.
using RunCheckpoint = std::function<void(const std::string& step, int64_t records)>;

class GuardedSightingRun {
 public:
  GuardedSightingRun(AppState& state, UiServices& ui, SightingFile& sightings,
                     MaintenanceOperation operation, RunCheckpoint checkpoint = {});

  // Closes the file, copies it and writes the marker, then opens the file
  // again for the writes. False after a message; nothing was changed.
  bool Begin(const std::string& context);
  // A step failed after Begin: the file is closed, `why` is shown, the copies
  // go back and the user is told. Always false, for the caller to return.
  bool Fail(const std::string& why);
  // Every record is written: the file is closed, the indexes are rebuilt
  // when `rebuild` (the writes left them stale), the marker says the run is
  // done and the copies go. False after a message when any of it failed;
  // the data set is then as before the run, or finished at the next opening.
  bool Finish(bool rebuild);
  void Checkpoint(const std::string& step, int64_t records = 0) const;
  // Counts one record written; lets the window repaint now and then.
  void RecordWritten();
  int64_t Written() const { return written_; }

 private:
  AppState& state_;
  UiServices& ui_;
  SightingFile& sightings_;
  MaintenanceOperation operation_;
  RunCheckpoint checkpoint_;
  std::string context_;
  int64_t written_ = 0;
};

}  // namespace quillo
