/*
 * Carries out the sighting-file side of renumbering and of the master checklist update.
 * DistinctSightingSpecies, FirstSpeciesNotInWorld and EnoughRoomForCopies are checks a caller can
 * make before calling RunSpeciesRewrite. RunSpeciesRewrite records each phase in the maintenance
 * marker, copies the sighting file, and writes the new master and its requests. It then rewrites
 * the species number of every live record by record number, and lets the marker's resolution put
 * the new master in place. A failure on the way goes through RollBackNow, and ApplyNewNumbers
 * later carries the same old-to-new map into the lists in memory.
 */
#include "checklists/sighting_number_rewrite.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/journal.h"
#include "core/rules/taxon_lists.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"

namespace quillo {

namespace fs = std::filesystem;
using engine::IsamError;
using engine::IsamOK;

namespace {

fs::path SightingPart(const AppState& state, const char* extension) {
  return FileInFolder(state.DataDir, std::string(file_names::kSightings) + extension);
}

// Zero when the size cannot be read, for example when a part is missing, so the room check then
// counts that part as nothing.
uintmax_t SizeOf(const fs::path& file) {
  std::error_code code;
  const uintmax_t size = fs::file_size(file, code);
  return code ? 0 : size;
}

// The hook is optional; per-step calls pass 0 records, and only the "record" calls pass a count.
void Checkpoint(const SpeciesRewrite& rewrite, const std::string& step, int64_t records = 0) {
  if (rewrite.checkpoint) rewrite.checkpoint(step, records);
}

// The word used in every failure message; any operation other than kRenumber reads "Update".
std::string OperationWord(MaintenanceOperation operation) {
  return operation == MaintenanceOperation::kRenumber ? "ReNumber" : "Update";
}

// A step failed before the sightings were done: the marker's roll-back puts
// everything back (or, without a marker yet, removes the copies).
RewriteOutcome RollBackNow(AppState& state, UiServices& ui, SightingFile& sightings,
                           const std::string& why) {
  // The file is closed before the marker is resolved, so the resolution works on closed files.
  if (sightings.IsOpen()) sightings.CloseSF();
  ui.ShowInfo(why);
  const MaintenanceResolution resolved = ResolveMaintenanceMarker(state.DataDir, ui);
  // Any resolution but kFailed counts as rolled back; a failed one leaves the run for the next
  // start, hence kUnfinished.
  return resolved == MaintenanceResolution::kFailed ? RewriteOutcome::kUnfinished
                                                    : RewriteOutcome::kRolledBack;
}

}  // namespace

bool DistinctSightingSpecies(SightingFile& sightings, std::vector<int16_t>& species,
                             std::string* error) {
  // Cleared first, so on failure `species` holds only the numbers read before the bad key.
  species.clear();
  if (!sightings.OpenSF()) {
    if (error) *error = "Failed open SF " + std::to_string(IsamError);
    return false;
  }
  const engine::IsamFile file = sightings.SightFile();
  int32_t ref = 0;
  engine::IsamKeyStr key;
  // ClearKey then NextKey start the walk at the lowest species key; NextDiffKey below jumps past
  // the other records of the same key, so each species comes once.
  engine::ClearKey(file, kSpeciesKey);
  engine::NextKey(file, kSpeciesKey, ref, key);
  bool ok = true;
  while (IsamOK) {
    const std::string number = TrimBlanks(key);
    int value = 0;
    // A key counts only with 1 to 5 digits and a value of at most 32767, the int16_t range: "  123
    // " trims to "123" and gives 123, while "40000" passes the digit test but fails the range.
    bool digits = !number.empty() && number.size() <= 5;
    for (char c : number) {
      if (c < '0' || c > '9') digits = false;
      value = value * 10 + (c - '0');
    }
    if (!digits || value > 32767) {
      if (error) *error = "The species key \"" + key + "\" of the sighting file is not a number.";
      ok = false;
      break;
    }
    species.push_back(static_cast<int16_t>(value));
    engine::NextDiffKey(file, kSpeciesKey, ref, key);
  }
  // Taken before CloseSF, which can change IsamError; only "no greater key" and "no next key" mean
  // the walk reached the end.
  const int walk_error = IsamError;
  if (ok && walk_error != engine::kErrNoGreaterKey && walk_error != engine::kErrNoNextKey) {
    if (error) *error = "Failed reading the species index " + std::to_string(walk_error);
    ok = false;
  }
  // A failed close fails the result even when the walk itself succeeded.
  if (!sightings.CloseSF()) ok = false;
  return ok;
}

std::optional<int16_t> FirstSpeciesNotInWorld(const AppState& state,
                                              const std::vector<int16_t>& species) {
  std::unordered_map<int16_t, bool> world;
  // Only species nodes are gathered, and family nodes are left out; the map serves as a set of
  // numbers.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) world.emplace(node->record.species_number, true);
  for (int16_t number : species)
    if (!world.contains(number)) return number;
  return std::nullopt;
}

bool EnoughRoomForCopies(const AppState& state, uintmax_t extra, std::string* error) {
  // For example, a 150 MB data file, a 20 MB index and 1 MB of new files need about 172 MB, the
  // last 1 MB being a margin.
  const uintmax_t needed = SizeOf(SightingPart(state, file_names::kDataExtension)) +
                           SizeOf(SightingPart(state, file_names::kIndexExtension)) + extra +
                           (uintmax_t{1} << 20);
  std::error_code code;
  const fs::space_info space = fs::space(state.DataDir, code);
  // When the free space cannot be queried, the check passes rather than stopping the run.
  if (code || space.available >= needed) return true;
  if (error) {
    *error = "Not enough free disk space in " + PathText(state.DataDir) + ": " +
             std::to_string(needed / 1024) + " KB are needed for the copies, " +
             std::to_string(space.available / 1024) + " KB are free.";
  }
  return false;
}

RewriteOutcome RunSpeciesRewrite(AppState& state, UiServices& ui, SightingFile& sightings,
                                 const SpeciesRewrite& rewrite, int64_t* records_rewritten) {
  const fs::path folder = state.DataDir;
  const std::string word = OperationWord(rewrite.operation);
  // The file must be closed before the copies; if it will not close, nothing has been touched yet,
  // so the result is kRolledBack.
  if (sightings.IsOpen() && !sightings.CloseSF()) return RewriteOutcome::kRolledBack;

  // 1. The run marked as started (a stop while the copies are made is named
  // at the next start), the copies, then the marker that names what the run
  // creates.
  std::string error;
  MaintenanceMarker marker;
  marker.operation = rewrite.operation;
  marker.phase = MaintenancePhase::kStarted;
  marker.names_changed = rewrite.names_changed;
  // The kStarted marker is written before any copy, so a stop during copying is found at the next
  // start.
  if (!WriteMaintenanceMarker(folder, marker, &error)) {
    return RollBackNow(state, ui, sightings,
                       "Failed writing MAINTAIN.RUN - " + word + "\n\r" + error);
  }
  if (!CopySightingFileForRun(folder, ui, &error)) {
    // Only an update goes through RollBackNow, whose resolution is given the ui; a renumber
    // resolves quietly and says just the message below.
    if (rewrite.operation != MaintenanceOperation::kUpdate) {
      // Only copies were made: this message is the one said.
      ResolveMaintenanceMarkerQuietly(folder, nullptr);
      ui.ShowInfo("Failed copying the sighting file - " + word + "\n\r" + error +
                  "\n\rNothing was changed.");
      return RewriteOutcome::kRolledBack;
    }
    return RollBackNow(state, ui, sightings,
                       "Failed copying the sighting file - " + word + "\n\r" + error);
  }
  Checkpoint(rewrite, "copy-made");
  marker.phase = MaintenancePhase::kCopied;
  // The marker lists what the run creates; the rebuild request is listed only when it did not
  // exist before, so undoing the run does not remove a request that was already pending.
  marker.created.push_back(file_names::kMasterNew);
  const bool rebuild_requested = FindFileNoCase(folder, file_names::kRebuildNow).has_value();
  if (!rebuild_requested) marker.created.push_back(file_names::kRebuildNow);
  if (rewrite.subfile) marker.created.push_back(file_names::kSubFileUpdate);
  if (!WriteMaintenanceMarker(folder, marker, &error)) {
    return RollBackNow(state, ui, sightings,
                       "Failed writing MAINTAIN.RUN - " + word + "\n\r" + error);
  }
  Checkpoint(rewrite, "copied");

  // 2. The new master beside the old one, and the requests for the next
  // opening. The rebuild request stays until the indexes are rebuilt.
  ReplaceOptions no_backup;
  no_backup.keep_backup = false;
  // Each later write runs only if the ones before it succeeded, so `error` holds the message of
  // the first failure.
  bool written =
      ReplaceFileSafely(folder / file_names::kMasterNew, rewrite.master_bytes, &error, no_backup);
  if (written && !rebuild_requested)
    written = ReplaceFileSafely(folder / file_names::kRebuildNow,
                                RebuildRequestText(rewrite.operation), &error, no_backup);
  if (written && rewrite.subfile) written = WriteSubFile(folder, *rewrite.subfile, &error);
  if (!written) {
    return RollBackNow(state, ui, sightings,
                       "Failed writing the new master checklist - " + word + "\n\r" + error);
  }
  Checkpoint(rewrite, "master-new");

  // 3. Every live record, by record number, so that a record the index
  // might miss is rewritten too. Keys are left as they are.
  if (!sightings.OpenSF()) {
    return RollBackNow(state, ui, sightings,
                       "Failed open SF - " + word + " " + std::to_string(IsamError));
  }
  const engine::IsamFile file = sightings.SightFile();
  // FileLen minus one is the last record number; the loop starts at 1 because the first slot of
  // the data file is its header.
  const int32_t last = engine::FileLen(file) - 1;
  // At least 1, so the meter's total is never zero, even for an empty file.
  const int64_t total = std::max<int32_t>(engine::UsedRecs(file), 1);
  ui.WaitStage(wait_stages::kNewSpeciesNumbers);
  // The busy window counts the records as they are rewritten.
  WaitMeterPass meter(ui, total, wait_stages::kNewSpeciesNumbers, "record", "records");
  std::array<uint8_t, kSightingRecSize> buffer{};
  int64_t done = 0;
  for (int32_t ref = 1; ref <= last; ++ref) {
    engine::GetRec(file, ref, buffer);
    if (!IsamOK) {
      return RollBackNow(
          state, ui, sightings,
          "Failed " + word + " " + std::to_string(ref) + " - read " + std::to_string(IsamError));
    }
    SightingRecType record = UnpackSighting(buffer.data());
    if (record.link != 0) continue;  // a deleted record
    // Every live record's species must be in the map; one missing number stops the run, and the
    // roll-back undoes the records already written.
    auto found = rewrite.new_numbers.find(record.species);
    if (found == rewrite.new_numbers.end()) {
      return RollBackNow(state, ui, sightings,
                         "Sighting record " + std::to_string(ref) + " names species " +
                             std::to_string(record.species) +
                             ", which the master checklist lacks.\n\rRun Certify Data Set "
                             "Quality first.");
    }
    // The species number sits little-endian in bytes 4 and 5 of the packed record: 300 (0x012C)
    // gives buffer[4] = 0x2C and buffer[5] = 0x01. No other byte changes.
    buffer[4] = static_cast<uint8_t>(static_cast<uint16_t>(found->second) & 0xff);
    buffer[5] = static_cast<uint8_t>(static_cast<uint16_t>(found->second) >> 8);
    sightings.EngineCalls().PutRec(file, ref, buffer);
    if (!IsamOK) {
      return RollBackNow(
          state, ui, sightings,
          "Failed " + word + " " + std::to_string(ref) + " - write " + std::to_string(IsamError));
    }
    // Counts only the live records rewritten; deleted ones are skipped before this.
    ++done;
    Checkpoint(rewrite, "record", done);
    // A redraw of the gauge, and the events let through with it, cost more
    // than a record: they come only when the percent shown changes.
    if (meter.Step(done) && rewrite.progress) rewrite.progress(WaitMeterPercent(done, total));
  }
  if (!sightings.CloseSF()) {
    return RollBackNow(state, ui, sightings, "Failed closing Sighting file -- " + word);
  }
  // Set only once every record is rewritten and the file closed.
  if (records_rewritten) *records_rewritten = done;
  Checkpoint(rewrite, "sightings");

  // 4. From here on the run is finished, never undone.
  marker.phase = MaintenancePhase::kSightingsDone;
  if (!WriteMaintenanceMarker(folder, marker, &error)) {
    return RollBackNow(state, ui, sightings,
                       "Failed writing MAINTAIN.RUN - " + word + "\n\r" + error);
  }
  // The session's Journal names its sightings by species number too.
  RenumberJournalSpecies(state, rewrite.new_numbers);
  Checkpoint(rewrite, "sightings-done");

  // 5. and 6. The new master in place, then the work files go.
  if (ResolveMaintenanceMarkerQuietly(folder, &error) != MaintenanceResolution::kRolledForward) {
    ui.ShowInfo(
        "The sightings were rewritten, but the new master checklist could not be put "
        "in place:\n\r" +
        error + "\n\rQuillo will finish it at the next start.");
    return RewriteOutcome::kUnfinished;
  }
  Checkpoint(rewrite, "done");
  return RewriteOutcome::kDone;
}

// Species numbers missing from the map stay as they are; work_number is reset on every node,
// families included.
void ApplyNewNumbers(AppState& state, const std::unordered_map<int16_t, int16_t>& new_numbers) {
  for (SpeciesList* list : {&state.WorldList, &state.NAList, &state.CLList}) {
    for (SpeciesNode* node = list->head(); node; node = node->next) {
      node->record.work_number = 0;
      if (node->record.IsFamily()) continue;
      if (auto found = new_numbers.find(node->record.species_number); found != new_numbers.end())
        node->record.species_number = found->second;
    }
  }
  // Rebuilt after the numbers change, since the index is keyed on them.
  BuildMasterIndex(state);
}

}  // namespace quillo
