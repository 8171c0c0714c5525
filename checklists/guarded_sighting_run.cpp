#include "checklists/guarded_sighting_run.h"

#include "core/files/sighting_start.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"

namespace quillo {

namespace fs = std::filesystem;

GuardedSightingRun::GuardedSightingRun(AppState& state, UiServices& ui, SightingFile& sightings,
                                       MaintenanceOperation operation, RunCheckpoint checkpoint)
    : state_(state),
      ui_(ui),
      sightings_(sightings),
      operation_(operation),
      checkpoint_(std::move(checkpoint)) {}

void GuardedSightingRun::Checkpoint(const std::string& step, int64_t records) const {
  if (checkpoint_) checkpoint_(step, records);
}

void GuardedSightingRun::RecordWritten() {
  ++written_;
  Checkpoint("record", written_);
  if (written_ % 500 == 0) ui_.ProcessPendingEvents();
}

bool GuardedSightingRun::Begin(const std::string& context) {
  context_ = context;
  if (sightings_.IsOpen() && !sightings_.CloseSF()) return false;
  const fs::path folder = state_.DataDir;
  std::string error;
  // A step that fails before the first record is written takes back what
  // the run made (the marker, the copies) and is the one message said.
  auto refuse = [&](const std::string& what) {
    ResolveMaintenanceMarkerQuietly(folder, nullptr);
    ui_.ShowInfo(what + " - " + context + "\n\r" + error + "\n\rNothing was changed.");
    return false;
  };
  // The run is marked before the copies are made, so a stop while they are
  // made is named at the next start as this run, with nothing changed.
  MaintenanceMarker marker;
  marker.operation = operation_;
  marker.phase = MaintenancePhase::kStarted;
  if (!WriteMaintenanceMarker(folder, marker, &error)) return refuse("Failed writing MAINTAIN.RUN");
  Checkpoint("started");
  if (!CopySightingFileForRun(folder, ui_, &error))
    return refuse("Failed copying the sighting file");
  marker.phase = MaintenancePhase::kCopied;
  if (!WriteMaintenanceMarker(folder, marker, &error)) return refuse("Failed writing MAINTAIN.RUN");
  Checkpoint("copied");
  if (!sightings_.OpenSF()) {
    return Fail("Failed open SF - " + context + " " + std::to_string(engine::IsamError));
  }
  return true;
}

bool GuardedSightingRun::Fail(const std::string& why) {
  if (sightings_.IsOpen()) sightings_.CloseSF();
  ui_.WaitOff();
  ui_.ShowInfo(why);
  ResolveMaintenanceMarker(state_.DataDir, ui_);
  return false;
}

bool GuardedSightingRun::Finish(bool rebuild) {
  if (sightings_.IsOpen() && !sightings_.CloseSF())
    return Fail("Failed closing Sighting file -- " + context_);
  Checkpoint("written");
  if (rebuild && !RebuildSightingIndexes(state_, ui_, sightings_))
    return Fail("Failed rebuilding the sighting file's indexes -- " + context_);
  Checkpoint("rebuilt");
  MaintenanceMarker marker;
  marker.operation = operation_;
  marker.phase = MaintenancePhase::kSightingsDone;
  std::string error;
  if (!WriteMaintenanceMarker(state_.DataDir, marker, &error))
    return Fail("Failed writing MAINTAIN.RUN - " + context_ + "\n\r" + error);
  if (ResolveMaintenanceMarkerQuietly(state_.DataDir, &error) !=
      MaintenanceResolution::kRolledForward) {
    // Every change is in place; only the copies are left for the next opening.
    ui_.ShowInfo("The changes are made, but the work copies could not be removed:\n\r" + error +
                 "\n\rQuillo will remove them at the next start.");
  }
  Checkpoint("done");
  return true;
}

}  // namespace quillo
