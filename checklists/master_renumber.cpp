/*
 * Renumbers every species of the master checklist 1, 4, 7, ... in list order, or 2 apart when
 * numbers 3 apart would pass 32767, and gives the sighting records the new numbers. PlanRenumber
 * makes every check it can before any write: a nonempty list, a step that fits, no number held
 * twice, every sighting species present in the list, and room for the copies. RunRenumber then
 * hands the new numbers and the repacked master records to RunSpeciesRewrite under one meter,
 * applies the numbers to the lists, rebuilds the sighting indexes and sets the marks; when the
 * rebuild fails it answers kUnfinished.
 */
#include "checklists/master_renumber.h"

#include <filesystem>
#include <system_error>

#include "checklists/sighting_work_weights.h"
#include "core/files/master_record.h"
#include "core/files/sighting_start.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/text_helpers.h"
#include "core/rules/seen_marks.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"

namespace quillo {

namespace {

// The largest int16_t, the type the species numbers are stored in.
constexpr int kLargestNumber = 32767;

bool Fits(int species_count, int step) {
  // Tests the last number given, 1 + step × (count − 1), in 64 bits so the product cannot
  // overflow. Example: 10,923 species at step 3 end at 32,767 and fit; 10,924 would end at 32,770
  // and do not, so step 2 is used (last number 21,847).
  return 1 + static_cast<int64_t>(step) * (species_count - 1) <= kLargestNumber;
}

int WorldSpeciesCount(const AppState& state) {
  int count = 0;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) ++count;
  return count;
}

// What a finished run says: the species and their new numbers, the sighting
// records rewritten, and whether the indexes were rebuilt.
std::string RenumberDoneText(const RenumberPlan& plan, int64_t records, bool rebuilt) {
  // "1", "1 and 4", "1, 4 and 7", "1, 4, 7, ... 2434".
  std::string numbers;
  // For more than three species only the first three and the last are shown, the last after ",
  // ...", so " and " never appears in that case.
  for (int k = 0; k < plan.species_count && k < 3; ++k) {
    if (k > 0) numbers += k + 1 == plan.species_count ? " and " : ", ";
    numbers += std::to_string(1 + k * plan.step);
  }
  if (plan.species_count > 3)
    numbers += ", ... " + std::to_string(1 + plan.step * (plan.species_count - 1));
  std::string text =
      "The master checklist was renumbered: its " + WithThousands(plan.species_count) +
      (plan.species_count == 1 ? " species is numbered " : " species are numbered ") + numbers +
      ".";
  text += "\n\r" + WithThousands(static_cast<long>(records)) +
          (records == 1 ? " sighting record was given its species' new number."
                        : " sighting records were given their species' new numbers.");
  text += rebuilt ? "\n\rThe sighting file's indexes were rebuilt."
                  : "\n\rThe sighting file's indexes could not be rebuilt: Quillo closes now and "
                    "rebuilds them at the next start.";
  text +=
      "\n\rThe Subspecies File is made again for the new numbers at the next start, or "
      "when it is first used.";
  return text;
}

}  // namespace

std::string RenumberedMasterBytes(const AppState& state,
                                  const std::unordered_map<int16_t, int16_t>& new_numbers) {
  // One packed record for every node, families included, in list order; a family's record is
  // packed unchanged.
  std::string bytes(static_cast<size_t>(state.WorldList.size()) * kMasterRecSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    MasterRecType record = node->record;
    if (!record.IsFamily()) {
      // The plan refuses a number the list holds twice, so each is found.
      auto found = new_numbers.find(record.species_number);
      if (found != new_numbers.end()) record.species_number = found->second;
    }
    PackMasterRec(record, out);
    out += kMasterRecSize;
  }
  return bytes;
}

int RenumberStep(int species_count) {
  // 0 or 1 species take step 3, and PlanRenumber refuses 0 on its own. Only steps 3 and 2 are
  // tried; 0 means neither fits.
  if (species_count <= 1) return 3;
  for (int step = 3; step >= 2; --step)
    if (Fits(species_count, step)) return step;
  return 0;
}

std::unordered_map<int16_t, int16_t> RenumberedNumbers(const AppState& state, int step) {
  std::unordered_map<int16_t, int16_t> numbers;
  int next = 1;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    // Families take no number, so a family between two species leaves no gap: with step 3 the
    // species get 1, 4, 7, ... in list order.
    if (node->record.IsFamily()) continue;
    // The first entry of a number counts, as the index finds it.
    numbers.emplace(node->record.species_number, static_cast<int16_t>(next));
    // next advances even when emplace keeps an earlier entry's number; in PlanRenumber the
    // duplicate check rules this case out before this function runs.
    next += step;
  }
  return numbers;
}

RenumberPlan PlanRenumber(AppState& state, SightingFile& sightings) {
  RenumberPlan plan;
  plan.species_count = WorldSpeciesCount(state);
  plan.step = RenumberStep(plan.species_count);
  if (plan.species_count == 0) {
    plan.refusal = "The master checklist holds no species.";
    return plan;
  }
  if (plan.step == 0) {
    plan.refusal = "The master checklist holds " + WithThousands(plan.species_count) +
                   " species: even with one free number after each, the numbers would pass "
                   "32767. Renumbering is not possible.";
    return plan;
  }
  // Two species under one number: their sightings cannot be told apart, so
  // renumbering would give them all to one of the two.
  std::unordered_map<int16_t, int> seen;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily()) continue;
    if (++seen[node->record.species_number] == 2) {
      plan.refusal = "Species number " + std::to_string(node->record.species_number) +
                     " is given to two species of the master checklist (" +
                     node->record.english_name + "). Run Certify Data Set Quality first.";
      return plan;
    }
  }
  std::vector<int16_t> species;
  std::string error;
  // The numbers the sightings carry are read before anything is written, and the first one missing
  // from the master checklist stops the plan.
  if (!DistinctSightingSpecies(sightings, species, &error)) {
    plan.refusal = error;
    return plan;
  }
  if (auto missing = FirstSpeciesNotInWorld(state, species)) {
    plan.refusal = "Species number " + std::to_string(*missing) +
                   " of the sighting file is not in the master checklist.\n\rRun Certify Data "
                   "Set Quality first.";
    return plan;
  }
  // The room checked is the size of the packed master checklist, as RenumberedMasterBytes makes
  // it.
  if (!EnoughRoomForCopies(state, static_cast<uintmax_t>(state.WorldList.size()) * kMasterRecSize,
                           &error)) {
    plan.refusal = error;
    return plan;
  }
  if (plan.step != 3) {
    plan.notice = "With " + WithThousands(plan.species_count) +
                  " species, numbers 3 apart would pass 32767: the species will be numbered " +
                  std::to_string(plan.step) + " apart (1, " + std::to_string(1 + plan.step) + ", " +
                  std::to_string(1 + 2 * plan.step) + ", ...).";
  }
  plan.new_numbers = RenumberedNumbers(state, plan.step);
  plan.allowed = true;
  return plan;
}

RewriteOutcome RunRenumber(AppState& state, UiServices& ui, SightingFile& sightings,
                           const RenumberPlan& plan, const RenumberHooks& hooks) {
  // A refused plan writes nothing and answers kRolledBack.
  if (!plan.allowed) return RewriteOutcome::kRolledBack;
  SpeciesRewrite rewrite;
  rewrite.operation = MaintenanceOperation::kRenumber;
  rewrite.new_numbers = plan.new_numbers;
  rewrite.master_bytes = RenumberedMasterBytes(state, plan.new_numbers);
  rewrite.progress = hooks.progress;
  rewrite.checkpoint = hooks.checkpoint;
  int64_t records = 0;
  RewriteOutcome outcome = RewriteOutcome::kDone;
  bool rebuilt = false;
  {
    // One meter over the whole run, from the copy to the marks; it is down
    // again before the closing message.
    const SightingWorkSize size = SizeOfSightingWork(state.DataDir);
    UnstoppableWork unstoppable(ui);
    WaitWork work(ui,
                  {{wait_stages::kCopySightings, CopyWeight(size)},
                   {wait_stages::kNewSpeciesNumbers, RewriteWeight(size)},
                   {wait_stages::kRebuildIndexes, ReindexWeight(size)},
                   {wait_stages::kChecklistMarks, ChecklistMarksWeight(size)},
                   {wait_stages::kSeenMarks, SeenMarksWeight(size)}},
                  hooks.follow);
    outcome = RunSpeciesRewrite(state, ui, sightings, rewrite, &records);
    // Any other outcome returns at once, before the lists change; leaving the scope takes the
    // meter down.
    if (outcome != RewriteOutcome::kDone) return outcome;

    // The file holds the new numbers now; so do the lists.
    ApplyNewNumbers(state, plan.new_numbers);
    state.MasterChanged = false;
    state.MasterDirty = false;
    rebuilt = RebuildSightingIndexes(state, ui, sightings);
    // The rebuild runs after the lists change; the kRebuildNow request is removed, and the marks
    // are set, only when the rebuild succeeded.
    if (rebuilt) {
      // The request stays for the next opening until the keys are right.
      if (auto request = FindFileNoCase(state.DataDir, file_names::kRebuildNow)) {
        // An error_code keeps a failed removal from throwing; the request then stays for the next
        // opening.
        std::error_code code;
        std::filesystem::remove(*request, code);
      }
      SetSubListSighted(state, ui, sightings, 16);
      SetSighted(state, ui, sightings);
    }
  }
  // The checkpoint fires after the meter is down, whether or not the rebuild succeeded.
  if (hooks.checkpoint) hooks.checkpoint("rebuilt", 0);
  ui.ShowMess(RenumberDoneText(plan, records, rebuilt));
  // Keys that still name the old numbers would list sightings under other
  // birds: the program closes, and the next opening rebuilds them.
  return rebuilt ? outcome : RewriteOutcome::kUnfinished;
}

}  // namespace quillo
