/*
 * Moves a data set to a new master checklist read from MASTER.UPD. RunMasterUpdate drives the run:
 * after the backup question it writes the maintenance marker, lets ApplyNameChanges rename English
 * names from the newest name table and save them, then has PlanUpdate check MASTER.UPD with
 * ReadUpdateMaster and match each species with sightings to it by English name. Unmatched species
 * end the run with UPDEXCEP.TXT built by UpdateExceptionsText; otherwise the plan's numbers, the
 * update bytes and SubFileForUpdate's records go to RunSpeciesRewrite. A guard removes the marker
 * on any way out before the rewrite starts, after which the rewrite owns it.
 */
#include "checklists/master_update.h"

#include <system_error>

#include "checklists/sighting_work_weights.h"
#include "core/files/maintenance_marker.h"
#include "core/files/master_file.h"
#include "core/files/master_record.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Newest first, so NameTables lists the tables in this order and its first entry is the one
// NewestNameTable applies.
const char* const kNameTableNames[] = {kNewestNameTable, "NEWNAMES10.QLO", "NEWNAMES09.QLO"};
constexpr size_t kNameChangeNameMax = 40;
// ReadUpdateMaster refuses a MASTER.UPD with fewer records than this.
constexpr size_t kMinimumUpdateRecords = 44;
// The line break every message of this file puts between its lines.
const std::string kBreak = "\n\r";

// Each entry becomes one CR LF line ahead of the exception lines; the single-blank entries keep
// the spacer lines from being empty.
const char* const kExceptionsHeader[] = {
    "Birds in your Master Checklist for which",
    "you have sightings and for which there are",
    "no corresponding birds in the new update",
    "Master Checklist.",
    " ",
    "The update stopped before any sighting was changed. MASTER.UPD",
    "stays in the data-set folder for the next run; the English-name",
    "changes of the update are already made.",
    " ",
    "Usually such a species was lumped into another one by the new",
    "taxonomy; sometimes the new list only spells its name differently.",
    "For each species listed below:",
    " ",
    "If it was lumped into another species (or you know which new",
    "species its sightings belong to), move its sightings there:",
    "  1. Select that species in the main list and press Ctrl+F3",
    "     (Utilities > Save Species for Edit).",
    "  2. Select the listed species and press F11 to list its records.",
    "  3. Change the species of the first record in the listing's Edit",
    "     window; mass modify then changes each further record with one",
    "     double-click.",
    " ",
    "If the new list only spells its name differently, rename it to",
    "the new name: Edit > Edit Species/Family Name.",
    " ",
    "Then choose Utilities > Update Master Checklist (from update file)",
    "again.",
    " ",
    "The User's Guide says the same in chapter 13, \"Moving to a newer",
    "taxonomy\" (Help > Contents), and shows how to edit a sighting in",
    "chapter 4, \"Editing a Sighting Record\".",
    " ",
};

}  // namespace

// Only the files FindFileNoCase finds are returned, in kNameTableNames order; when none is present
// the vector is empty.
std::vector<fs::path> NameTables(const fs::path& folder) {
  std::vector<fs::path> tables;
  for (const char* name : kNameTableNames)
    if (auto found = FindFileNoCase(folder, name)) tables.push_back(*found);
  return tables;
}

std::optional<fs::path> NewestNameTable(const fs::path& folder) {
  std::vector<fs::path> tables = NameTables(folder);
  if (tables.empty()) return std::nullopt;
  return tables.front();
}

NameTableStatus ReadNameTable(const std::string& bytes, std::vector<NameChange>& changes,
                              std::string* why) {
  changes.clear();
  // The table must be whole records: 164 bytes give two records, while 165 bytes are refused as
  // damaged.
  if (bytes.size() % kNameChangeRecSize != 0) {
    if (why) *why = "it ends in part of a record (" + std::to_string(bytes.size()) + " bytes)";
    return NameTableStatus::kDamaged;
  }
  // A table of more than kNameChangeMax records is refused before any record is looked at, so
  // kTooLong wins over damage further in.
  if (bytes.size() / kNameChangeRecSize > kNameChangeMax) return NameTableStatus::kTooLong;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); at += kNameChangeRecSize) {
    // Bytes 0 and 41 of each record are the length bytes of the old and new name; either above 40
    // makes the whole table damaged, and changes keeps the records read before it.
    if (in[at] > kNameChangeNameMax || in[at + 41] > kNameChangeNameMax) {
      if (why) *why = "record " + std::to_string(at / kNameChangeRecSize + 1) + " is damaged";
      return NameTableStatus::kDamaged;
    }
    std::string fresh = GetShortString(in + at + 41, kNameChangeNameMax);
    // Only the new name is cut to the English-name room; the old name keeps up to 40 characters.
    if (fresh.size() > kEnglishNameMax) fresh.resize(kEnglishNameMax);
    changes.emplace_back(GetShortString(in + at, kNameChangeNameMax), fresh);
  }
  return NameTableStatus::kOk;
}

std::string NameTableBytes(const std::vector<NameChange>& changes) {
  // Starts zero-filled, so bytes past each name's length stay zero.
  std::string bytes(changes.size() * kNameChangeRecSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (size_t i = 0; i < changes.size(); ++i) {
    PutShortString(out + i * kNameChangeRecSize, kNameChangeNameMax, changes[i].first);
    PutShortString(out + i * kNameChangeRecSize + 41, kNameChangeNameMax, changes[i].second);
  }
  return bytes;
}

int RenameByTable(AppState& state, const std::vector<NameChange>& changes) {
  std::unordered_map<std::string, std::string> table;
  // emplace keeps the first pair of a repeated old name, so a later pair for the same name is
  // ignored.
  for (const auto& [old_name, new_name] : changes) table.emplace(old_name, new_name);
  int renamed = 0;
  // The North American and CL lists get the same renames, but only World-list entries count toward
  // the result.
  for (SpeciesList* list : {&state.WorldList, &state.NAList, &state.CLList}) {
    for (SpeciesNode* node = list->head(); node; node = node->next) {
      auto found = table.find(node->record.english_name);
      // A pair that maps a name to itself leaves the entry alone and is not counted.
      if (found == table.end() || found->second == node->record.english_name) continue;
      node->record.english_name = found->second;
      if (list == &state.WorldList) ++renamed;
    }
  }
  return renamed;
}

bool ApplyNameChanges(AppState& state, UiServices& ui) {
  std::optional<fs::path> table_file = NewestNameTable(state.DataDir);
  // With no table there is nothing to ask; the caller goes on with false.
  if (!table_file) return false;
  if (!ui.Confirm("NEW NAMES UPDATE" + kBreak +
                  "Would you like to automatically update your Master Checklist " + kBreak +
                  "to change the existing English names to those of the new taxonomy?" + kBreak +
                  "This does NOT fix splits and lumps, etc.  YES is recommended.")) {
    ui.ShowInfo("You will need to make name changes as necessary manually");
    // Returning here leaves the tables in place, so the next run asks again.
    return false;
  }
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(*table_file, bytes, &error)) {
    ui.ShowInfo(error);
    return false;
  }
  std::vector<NameChange> changes;
  switch (ReadNameTable(bytes, changes, &error)) {
    case NameTableStatus::kTooLong:
      ui.ShowInfo("Error -- NewNameArray Size exceeded");
      return false;
    case NameTableStatus::kDamaged:
      ui.ShowInfo(PathText(table_file->filename()) + " cannot be used: " + error +
                  ". No names were changed.");
      return false;
    case NameTableStatus::kOk:
      break;
  }
  const bool renamed = RenameByTable(state, changes) > 0;
  if (renamed) {
    // Both flags are set for the save and cleared only when it succeeds; a failed save leaves them
    // set and the tables kept for another try.
    state.MasterChanged = true;
    state.MasterDirty = true;
    // The tables go only once the renamed checklist is safely saved.
    if (!SaveMaster(state, ui)) return false;
    state.MasterChanged = false;
    state.MasterDirty = false;
  }
  // Reached when nothing needed renaming or the save succeeded: every table present is deleted,
  // not only the one applied, and a failed delete is ignored.
  for (const fs::path& table : NameTables(state.DataDir)) {
    std::error_code code;
    fs::remove(table, code);
  }
  return renamed;
}

bool ReadUpdateMaster(const std::string& bytes, std::unordered_map<std::string, int16_t>& numbers,
                      std::string* why) {
  numbers.clear();
  // Every refusal goes out through here, so `why` always starts with the file's name and the
  // result is false.
  auto refuse = [why](const std::string& text) {
    if (why) *why = "MASTER.UPD cannot be used: " + text;
    return false;
  };
  if (bytes.size() % kMasterRecSize != 0)
    return refuse("it ends in part of a record (" + std::to_string(bytes.size()) + " bytes).");
  const size_t count = bytes.size() / kMasterRecSize;
  if (count < kMinimumUpdateRecords)
    return refuse("it holds " + WithThousands(count) + " entries, fewer than 44.");
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  int last = 0;
  bool north_american = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = in + i * kMasterRecSize;
    // Bytes 7, 52 and 77 are checked against the English and Latin name limits before unpacking,
    // so a damaged length byte is refused rather than read.
    if (record[7] > kEnglishNameMax || record[52] > kLatinNameMax || record[77] > kLatinNameMax)
      return refuse("entry " + std::to_string(i + 1) + " is damaged.");
    const MasterRecType entry = UnpackMasterRec(record);
    // The opening refuses a master checklist with a blank row, so it must
    // never be put in place.
    if (entry.IsFamily() && TrimBlanks(entry.english_name).empty() &&
        TrimBlanks(entry.genus).empty() && TrimBlanks(entry.epithet).empty())
      return refuse("entry " + std::to_string(i + 1) + " is blank.");
    const int number = entry.species_number;
    // Family headings carry 0 and are skipped before the order check, so numbers only have to
    // ascend among species rows.
    if (number == 0) continue;  // a family heading
    // With last starting at 0 the first species must be 1 or more; species numbers 5, 12, 12 fail
    // at the third species row.
    if (number < 0 || number <= last)
      return refuse("the species numbers do not ascend at entry " + std::to_string(i + 1) + ".");
    last = number;
    north_american |= entry.aba_species != 0;
    // emplace keeps the number of the first entry of a repeated English name.
    numbers.emplace(entry.english_name, static_cast<int16_t>(number));
  }
  if (numbers.empty()) return refuse("it holds no species.");
  // Nor one without North American species: the data set would not open.
  if (!north_american) return refuse("none of its species is on the North American list.");
  return true;
}

std::string UpdateExceptionsText(const std::vector<UpdateException>& exceptions) {
  std::string text;
  for (const char* line : kExceptionsHeader) text += std::string(line) + "\r\n";
  for (const UpdateException& exception : exceptions) {
    std::string line = exception.english_name + " ";
    // Pads with dots to 36 characters and adds a blank, making name and filler 37: "Snow Goose"
    // (10) is followed by a blank, 25 dots and a blank. A name of 36 characters or more gets only
    // its single blank.
    if (line.size() < 37) {
      while (line.size() < 36) line += '.';
      line += " ";
    }
    text += line + exception.genus + " " + exception.epithet + "\r\n";
  }
  return text;
}

UpdatePlan PlanUpdate(AppState& state, SightingFile& sightings) {
  UpdatePlan plan;
  std::optional<fs::path> update = FindFileNoCase(state.DataDir, file_names::kMasterUpdate);
  if (!update) {
    plan.refusal = "MASTER.UPD is not in " + PathText(state.DataDir) + ".";
    return plan;
  }
  std::string error;
  if (!ReadWholeFile(*update, plan.master_bytes, &error)) {
    plan.refusal = error;
    return plan;
  }
  std::unordered_map<std::string, int16_t> numbers;
  // ReadUpdateMaster writes its reason straight into plan.refusal.
  if (!ReadUpdateMaster(plan.master_bytes, numbers, &plan.refusal)) return plan;
  std::vector<int16_t> species;
  if (!DistinctSightingSpecies(sightings, species, &error)) {
    plan.refusal = error;
    return plan;
  }
  // This check ensures world.at below finds every sighting species; an absent key would make at
  // throw.
  if (auto missing = FirstSpeciesNotInWorld(state, species)) {
    plan.refusal = "Species number " + std::to_string(*missing) +
                   " of the sighting file is not in the master checklist.\n\rRun Certify Data "
                   "Set Quality first.";
    return plan;
  }
  // Family rows are left out, so only species rows can be matched.
  std::unordered_map<int16_t, const SpeciesNode*> world;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) world.emplace(node->record.species_number, node);
  // Matched for the species that have sightings, whatever their seen mark.
  for (int16_t number : species) {
    const MasterRecType& record = world.at(number)->record;
    auto found = numbers.find(record.english_name);
    if (found == numbers.end()) {
      plan.exceptions.push_back({record.english_name, record.genus, record.epithet});
    } else {
      // Only species with sightings get a new number.
      plan.new_numbers.emplace(number, found->second);
    }
  }
  // Exceptions leave refusal empty and allowed false, so the caller looks at refusal first. Every
  // path with an empty refusal and no exceptions reaches allowed = true.
  if (!plan.exceptions.empty()) return plan;
  // Room for twice the update file's size is asked before anything is written.
  if (!EnoughRoomForCopies(state, plan.master_bytes.size() * 2, &error)) {
    plan.refusal = error;
    return plan;
  }
  plan.allowed = true;
  return plan;
}

std::optional<std::vector<SubFileRecType>> SubFileForUpdate(const AppState& state) {
  bool used = false;
  // Slot 0 is not looked at; the records are needed only when a later slot has a place number
  // above zero.
  for (size_t k = 1; k < state.CheckSlots.size(); ++k)
    if (state.CheckSlots[k].place_number > 0) used = true;
  if (!used) return std::nullopt;
  std::vector<SubFileRecType> records;
  // Every node goes in, family headings included, in World-list order, each with its English name
  // and checklist bits.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    records.push_back({node->record.english_name, node->record.checklist_bits});
  return records;
}

void RunMasterUpdate(AppState& state, UiServices& ui, SightingFile& sightings,
                     const UpdateHooks& hooks) {
  // A No here returns before the marker is written, so nothing on disk changes.
  if (!ui.Confirm("Is your data completely and currently backed up with" + kBreak +
                  "this version of Quillo?" + kBreak +
                  "(...preferably with father/grandfather flash drives or CDs.)" + kBreak +
                  "If not, answer No and back it up first: Utilities | Back Up Data.")) {
    ui.ShowMess("Can't update until you are safely backed up.");
    return;
  }
  // From here on a run cut short is told at the next start; the marker goes
  // with every way out before the rewrite, which then owns it.
  MaintenanceMarker marker;
  marker.operation = MaintenanceOperation::kUpdate;
  marker.phase = MaintenancePhase::kStarted;
  std::string marker_error;
  if (!WriteMaintenanceMarker(state.DataDir, marker, &marker_error)) {
    ui.ShowMess(marker_error);
    return;
  }
  bool rewrite_started = false;
  // Holds a reference to rewrite_started, so the destructor sees the flag's value at the moment of
  // leaving; once it is set the marker stays for the rewrite.
  struct MarkerGuard {
    const fs::path folder;
    const bool& rewrite_started;
    ~MarkerGuard() {
      std::error_code code;
      if (!rewrite_started) fs::remove(folder / file_names::kMaintenanceMarker, code);
    }
  } guard{state.DataDir, rewrite_started};
  // The steps before the rewrite report zero records.
  auto checkpoint = [&hooks](const std::string& step) {
    if (hooks.checkpoint) hooks.checkpoint(step, 0);
  };
  checkpoint("started");

  // The marker is written again with names_changed, so a run cut short can tell the user the names
  // were already changed.
  if (ApplyNameChanges(state, ui)) {
    marker.names_changed = true;
    // Not fatal: without it an undone run only fails to mention the names.
    WriteMaintenanceMarker(state.DataDir, marker, nullptr);
  }
  checkpoint("names");
  // Cancel is off while the plan reads the files, and on again before any message.
  if (hooks.enable_cancel) hooks.enable_cancel(false);
  UpdatePlan plan = PlanUpdate(state, sightings);
  if (hooks.enable_cancel) hooks.enable_cancel(true);
  // A refusal is shown and the run ends; the guard removes the marker.
  if (!plan.refusal.empty()) {
    ui.ShowMess(plan.refusal);
    return;
  }
  if (!plan.exceptions.empty()) {
    std::string error;
    ReplaceOptions options;
    options.keep_backup = false;
    const fs::path file = state.DataDir / file_names::kUpdateExceptions;
    // No backup of an earlier UPDEXCEP.TXT is kept; a failed write ends the run with its error and
    // without the mismatch message.
    if (!ReplaceFileSafely(file, UpdateExceptionsText(plan.exceptions), &error, options)) {
      ui.ShowMess(error);
      return;
    }
    ui.ShowMess("Terminating update due to mismatched species." + kBreak +
                "See file UPDEXCEP.TXT for details.");
    // The question is asked even when no view_text hook is set; the answer then changes nothing.
    if (ui.Confirm("Do you want to View/Print the UPDEXCEP.TXT mismatch file?") && hooks.view_text)
      hooks.view_text(file);
    return;
  }
  ui.ShowInfo("There were no exceptions --- update continuing");
  checkpoint("matched");
  // A No here ends the run with the names already changed and the marker removed by the guard.
  if (!ui.Confirm("Are you ready to update your data?" + kBreak +
                  "The update rewrites every sighting. " + kCannotBeStopped))
    return;
  checkpoint("ready");

  SpeciesRewrite rewrite;
  rewrite.operation = MaintenanceOperation::kUpdate;
  // The plan is moved from: its numbers and bytes are empty after these lines.
  rewrite.new_numbers = std::move(plan.new_numbers);
  rewrite.master_bytes = std::move(plan.master_bytes);
  rewrite.subfile = SubFileForUpdate(state);
  rewrite.progress = hooks.progress;
  rewrite.checkpoint = hooks.checkpoint;
  rewrite.names_changed = marker.names_changed;
  if (hooks.enable_cancel) hooks.enable_cancel(false);
  // Set just before the rewrite, so the guard leaves the marker in place whatever the outcome.
  rewrite_started = true;
  RewriteOutcome outcome = RewriteOutcome::kDone;
  {
    // One meter over the copy and the rewrite, down again before the
    // closing message.
    const SightingWorkSize size = SizeOfSightingWork(state.DataDir);
    // These objects live only in this block, so the meter and the unstoppable state end before the
    // closing message.
    UnstoppableWork unstoppable(ui);
    WaitWork work(ui,
                  {{wait_stages::kCopySightings, CopyWeight(size)},
                   {wait_stages::kNewSpeciesNumbers, RewriteWeight(size)}},
                  hooks.follow);
    outcome = RunSpeciesRewrite(state, ui, sightings, rewrite);
  }
  if (hooks.enable_cancel) hooks.enable_cancel(true);
  // A rolled-back rewrite returns with MasterUpdated unset and the checklist flags as they were.
  if (outcome == RewriteOutcome::kRolledBack) return;
  // The list in memory is the old checklist: it must never be saved again.
  state.MasterChanged = false;
  state.MasterDirty = false;
  // Only a finished rewrite shows the shutdown message; any other outcome that is not rolled back
  // still sets MasterUpdated below.
  if (outcome == RewriteOutcome::kDone) {
    ui.ShowMess("Quillo will now be shut down." + kBreak +
                "Please restart Quillo to finish the update.");
  }
  state.MasterUpdated = true;
}

}  // namespace quillo
