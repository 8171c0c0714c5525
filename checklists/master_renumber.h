#pragma once
// Renumbering the master checklist: the species of the World list get 1, 4,
// 7, ... in list order (two free numbers after each), every sighting takes
// its species' new number, and the indexes and marks are built again.
#include <functional>
#include <string>
#include <unordered_map>

#include "checklists/sighting_number_rewrite.h"
#include "core/ui/wait_work.h"

namespace quillo {

// The step between new numbers: 3 when the last number fits a signed 16-bit
// field, else the largest step of at least 2 that fits; 0 when none does.
int RenumberStep(int species_count);

struct RenumberPlan {
  bool allowed = false;
  int step = 3;
  int species_count = 0;
  // Why Run is refused, or (allowed) what the user should know before Run.
  std::string refusal;
  std::string notice;
  std::unordered_map<int16_t, int16_t> new_numbers;
};

// Every check before the first write: the World list's species, the step,
// every species the sighting file names, the free disk space.
RenumberPlan PlanRenumber(AppState& state, SightingFile& sightings);

// The new numbers of a plan's step in World-list order.
std::unordered_map<int16_t, int16_t> RenumberedNumbers(const AppState& state, int step);

// The World list with the new numbers, as the master checklist file holds it.
std::string RenumberedMasterBytes(const AppState& state,
                                  const std::unordered_map<int16_t, int16_t>& new_numbers);

struct RenumberHooks {
  // The rewrite's own percent of the records done.
  std::function<void(int percent)> progress;
  std::function<void(const std::string& step, int64_t records)> checkpoint;
  // The whole run's meter and stage, as the busy window shows them.
  WaitWorkFollower follow;
};

// Runs a plan that is allowed: the rewrite, then the lists take the new
// numbers, the indexes are rebuilt and the marks recomputed, all under one
// meter of the busy window that names each stage, and the user is told
// what was renumbered. Indexes that could not be rebuilt leave the run
// kUnfinished: the program must close, and the next opening rebuilds them.
RewriteOutcome RunRenumber(AppState& state, UiServices& ui, SightingFile& sightings,
                           const RenumberPlan& plan, const RenumberHooks& hooks = {});

}  // namespace quillo
