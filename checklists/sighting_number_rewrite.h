#pragma once
// The one way every sighting's species number is rewritten (renumbering and
// the master checklist update): everything is checked before the first
// write, and the run is marked in "MAINTAIN.RUN" (maintenance_marker.h) so
// that a failure or a crash at any point is undone or finished, never left
// with sightings that name another species.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/files/maintenance_marker.h"
#include "core/files/sighting_file.h"
#include "core/files/subfile_update.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The species numbers the sighting file's species index holds, each once, in
// ascending order (one walk with NextDiffKey). False with `error` when the
// file cannot be opened or walked, or a key is not a number.
bool DistinctSightingSpecies(SightingFile& sightings, std::vector<int16_t>& species,
                             std::string* error);

// The first species number of `species` that the World list lacks; nullopt
// when every one is there.
std::optional<int16_t> FirstSpeciesNotInWorld(const AppState& state,
                                              const std::vector<int16_t>& species);

// The room the copies and the new files need in the data-set folder, and
// whether it is there. `extra` is the size of the new files.
bool EnoughRoomForCopies(const AppState& state, uintmax_t extra, std::string* error);

struct SpeciesRewrite {
  MaintenanceOperation operation = MaintenanceOperation::kRenumber;
  // Old species number -> new one, for every species a sighting may name.
  std::unordered_map<int16_t, int16_t> new_numbers;
  // The new "MASTER.QLO".
  std::string master_bytes;
  // The update's English-name changes are saved already: the marker says
  // so, and an undone run tells the user they stay.
  bool names_changed = false;
  // Written as "SUBFILE.UPD" when set.
  std::optional<std::vector<SubFileRecType>> subfile;
  // Percent of the records done; called when it changes.
  std::function<void(int percent)> progress;
  // Called after each step ("copied", "master-new", "sightings",
  // "sightings-done", "swapped", "done") and after each record rewritten
  // ("record", with the count so far). Tests stop the run there.
  std::function<void(const std::string& step, int64_t records)> checkpoint;
};

enum class RewriteOutcome {
  kDone,        // the new master is in place and every sighting rewritten
  kRolledBack,  // a step failed; everything is as it was before the run
  kUnfinished,  // finishing failed after the sightings were done; the next
                // opening finishes it, so the program should close
};

// Runs the rewrite; the sighting file is closed before and after. The copy
// and the rewrite name their stages on the busy window and move its meter
// (within long work in stages, their shares of it: wait_work.h). The lists
// in memory are not touched; the Journal's entries take the new numbers once
// every sighting has them. `records_rewritten` (when given) gets the number
// of live sighting records given their new numbers.
RewriteOutcome RunSpeciesRewrite(AppState& state, UiServices& ui, SightingFile& sightings,
                                 const SpeciesRewrite& rewrite,
                                 int64_t* records_rewritten = nullptr);

// Gives every species node of the three lists its new number and rebuilds
// the index of the active list.
void ApplyNewNumbers(AppState& state, const std::unordered_map<int16_t, int16_t>& new_numbers);

}  // namespace quillo
