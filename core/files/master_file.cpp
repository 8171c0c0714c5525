/*
 * Loads, checks and saves the master checklist as fixed 110-byte records. LoadMaster reads the
 * whole file and builds the World list and the North America sublist in file order. It refuses a
 * file with no species, no North American species or a blank record, and only then moves the lists
 * into AppState, rebuilds the index and rewrites FAMILYTRACK.TXT, which sets the species counts.
 * MasterCoversSightings works on the list a load built. Every save packs the World list in list
 * order through MasterFileBytes, and the MasterChanged/MasterDirty pair marks a save still owed.
 */
#include "core/files/master_file.h"

#include <algorithm>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/taxon_lists.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"

namespace quillo {
bool LoadMaster(AppState& state, UiServices& ui, const std::function<void(int)>& progress) {
  std::optional<std::filesystem::path> file = FindFileNoCase(state.DataDir, file_names::kMaster);
  if (!file) {
    ui.ShowInfo("2 File MASTER.QLO doesn't exist or bad - terminating.");
    return false;
  }
  std::string bytes;
  std::string error;
  // Loops until the read succeeds; each failure asks the user, and a refusal ends the load with
  // nothing in state changed.
  while (!ReadWholeFile(*file, bytes, &error)) {
    if (!ui.AskRetry("Hard drive error reading MASTER.QLO " + error)) {
      ui.ShowInfo("MASTER.QLO cannot be read - terminating.\n\r" + error);
      return false;
    }
  }
  // The integer division drops a trailing part record: 2,205 bytes give 20 records, and the 5
  // bytes left over are reported below.
  size_t count = bytes.size() / kMasterRecSize;
  if (count == 0) {
    ui.ShowInfo("MASTER.QLO holds no species - terminating.");
    return false;
  }
  if (bytes.size() % kMasterRecSize != 0) {
    ui.ShowInfo("MASTER.QLO ends in part of a record; the " + std::to_string(count) +
                " whole records are used.");
  }

  SpeciesList world;
  SpeciesList north_america;
  bool has_species = false;
  bool has_na_species = false;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  // Counts from 1 so the percentage is sent at each hundredth record: with 250 records it sends 41
  // at record 100 and 81 at record 200. World rows get i + 1 as Append's second argument, North
  // America rows their position in that list.
  for (size_t i = 1; i <= count; ++i) {
    MasterRecType record = UnpackMasterRec(in + (i - 1) * kMasterRecSize);
    world.Append(record, static_cast<int16_t>(i + 1));
    has_species |= !record.IsFamily();
    // Every row flagged aba_species joins the North America list, family rows included;
    // has_na_species needs one of them to be a species.
    if (record.aba_species) {
      has_na_species |= !record.IsFamily();
      north_america.Append(record, static_cast<int16_t>(north_america.size() + 1));
    }
    if (progress && i % 100 == 0) progress(static_cast<int>(i * 100 / count + 1));
  }
  // Family rows alone are no checklist: every species lookup in that list
  // would fail.
  if (!has_species) {
    ui.ShowInfo("MASTER.QLO holds no species - terminating.");
    return false;
  }
  if (!has_na_species) {
    ui.ShowInfo("MASTER.QLO holds no North American species - terminating.");
    return false;
  }

  // Blank records (a file padded out) load without an error, but the list
  // would hold nameless rows and the next save would write them over the
  // file, so the load stops here.
  for (size_t i = 0; i < count; ++i) {
    const MasterRecType record = UnpackMasterRec(in + i * kMasterRecSize);
    if (record.species_number != 0 || !TrimBlanks(record.english_name).empty() ||
        !TrimBlanks(record.genus).empty() || !TrimBlanks(record.epithet).empty())
      continue;
    size_t blank = 0;
    for (size_t j = i; j < count; ++j) {
      const MasterRecType other = UnpackMasterRec(in + j * kMasterRecSize);
      if (other.species_number == 0 && TrimBlanks(other.english_name).empty()) ++blank;
    }
    ui.ShowInfo("MASTER.QLO is damaged: record " + std::to_string(i + 1) + " of " +
                std::to_string(count) + " is blank (" + std::to_string(blank) +
                " blank records in all).\n\r" + PathText(*file) +
                "\n\rRestore it from MASTER.BKP or a backup - terminating.");
    return false;
  }

  // State is touched only after every check passed. Head and tail come from the World list because
  // it is made active here. WriteFamilyTrack must run after both lists are moved in, since it
  // walks them and sets NASpeciesCount.
  state.ListMode = kWorldMode;
  state.WorldList = std::move(world);
  state.NAList = std::move(north_america);
  state.ListHead = state.WorldList.head();
  state.ListTail = state.WorldList.tail();
  BuildMasterIndex(state);
  state.SpeciesCount = static_cast<int16_t>(WriteFamilyTrack(state, ui));
  state.NANodeCount = state.NAList.size();
  if (state.ListEvents) state.ListEvents->MasterLoaded();
  return true;
}

bool MasterCoversSightings(const AppState& state, UiServices& ui, SightingFile& sightings) {
  // Walks the whole list for the largest species_number instead of reading the tail, which may be
  // a family row numbered 0.
  int highest = 0;
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    highest = std::max<int>(highest, node->record.species_number);
  // A file this check opens it also closes, so the caller finds it open or closed as before.
  const bool was_open = sightings.IsOpen();
  if (!was_open && !sightings.OpenSF()) return true;
  int32_t ref = 0;
  // NextDiffKey searches the species key from the highest number. When IsamOK, it found a sighting
  // key past it and left that key in `key` for the message. Example: a list ending at 900 and a
  // sighting of species 905 set beyond and name 905.
  engine::IsamKeyStr key = RightAligned(highest, kSpeciesKeyLength);
  engine::NextDiffKey(sightings.SightFile(), kSpeciesKey, ref, key);
  const bool beyond = engine::IsamOK;
  if (!was_open) sightings.CloseSF();
  if (!beyond) return true;
  ui.ShowInfo("MASTER.QLO is damaged: its last species is number " + std::to_string(highest) +
              ", but sightings name species number " + TrimBlanks(key) +
              ", so it was cut short.\n\r" +
              PathText(FileInFolder(state.DataDir, file_names::kMaster)) +
              "\n\rRestore it from MASTER.BKP or a backup - terminating.");
  return false;
}

std::string MasterFileBytes(const SpeciesList& world) {
  // The buffer is sized from world.size() and filled by walking the nodes, so the two must agree.
  // Records go out in list order.
  std::string bytes(static_cast<size_t>(world.size()) * kMasterRecSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    PackMasterRec(node->record, out);
    out += kMasterRecSize;
  }
  return bytes;
}

bool WriteMasterFile(const std::filesystem::path& folder, const SpeciesList& world,
                     std::string* error) {
  // No MASTER.BKP is named and nothing is retried: the caller gets the error.
  return ReplaceFileSafely(FileInFolder(folder, file_names::kMaster), MasterFileBytes(world),
                           error);
}

namespace {

// What each failed step of a save tells the user, before the cause.
std::string MasterSaveFailure(const ReplaceResult& result) {
  // Chooses the text by the step ReplaceFile reports as failed; any step other than write or close
  // reads as a rewrite failure.
  switch (result.failed_step) {
    case ReplaceStep::kWrite:
      return "Disk error - Failed Writing Master Checklist";
    case ReplaceStep::kClose:
      return "Failed Close Master Checklist";
    default:
      return "Failed Rewrite Master Checklist";
  }
}

}  // namespace

bool SaveMaster(AppState& state, UiServices& ui) {
  return SaveMasterOrLeave(state, ui, {});
}

bool SaveMasterOrLeave(AppState& state, UiServices& ui,
                       const std::function<bool(const ReplaceResult&)>& leave) {
  std::filesystem::path file = FileInFolder(state.DataDir, file_names::kMaster);
  ReplaceOptions options;
  options.backup = file.parent_path() / file_names::kMasterBackup;
  options.save_without_backup = true;  // reported, and the checklist is saved all the same
  options.calls = state.SaveFileCalls;
  // Packed once, before the loop, so every retry writes the same image.
  std::string bytes = MasterFileBytes(state.WorldList);
  for (;;) {
    ReplaceResult result = ReplaceFile(file, bytes, options);
    // A failed backup is reported on each attempt, even one whose save then succeeded.
    if (result.backup_failed)
      ui.ShowInfo("Failed ReName Master Checklist Bkp\n\r" + result.backup_error);
    if (result.saved) return true;
    // `leave` is asked before the user: when it accepts the failure, no retry is offered and false
    // is returned.
    if (leave && leave(result)) return false;
    if (!ui.AskRetry(MasterSaveFailure(result) + "\n\r" + result.error)) return false;
  }
}

bool SaveMasterIfChanged(AppState& state, UiServices& ui) {
  // Either flag clear means nothing to write, which counts as success.
  if (!state.MasterChanged || !state.MasterDirty) return true;
  // The index is rebuilt before packing. The wait window comes down whether or not the save
  // worked, and on failure the flags stay set so a later call tries again.
  ui.WaitOn(wait_stages::kSaveMaster);
  BuildMasterIndex(state);
  bool saved = SaveMaster(state, ui);
  if (saved) state.MasterChanged = state.MasterDirty = false;
  ui.WaitOff();
  return saved;
}

bool SaveMasterEdit(AppState& state, UiServices& ui) {
  // The flags are set first so that a cancelled save leaves them set, and a later
  // SaveMasterIfChanged then writes the change.
  state.MasterChanged = state.MasterDirty = true;
  if (!SaveMaster(state, ui)) return false;
  state.MasterChanged = state.MasterDirty = false;
  return true;
}

namespace {

// Writes the family names of a list as lines and counts families and species.
void TrackList(const SpeciesList& list, std::vector<std::string>& lines, int& families,
               int& species) {
  // Both counts are reset, so a caller can reuse its counters for a second list; lines are only
  // appended. Subfamily headers count as neither families nor species.
  families = species = 0;
  for (SpeciesNode* node = list.head(); node; node = node->next) {
    if (!node->record.IsFamily()) {
      ++species;
    } else if (!IsSubfamilyHeader(node->record.epithet)) {
      ++families;
      lines.push_back(node->record.english_name);
    }
  }
}

}  // namespace

int WriteFamilyTrack(AppState& state, UiServices& ui) {
  std::error_code ignored;
  // Only an old copy in the program folder is deleted, found by name in any case and only when
  // that folder is known. Delete errors are ignored; the new report goes into the data-set folder.
  if (auto old = FindFileNoCase(state.ProgDir, file_names::kFamilyTrack);
      old && !state.ProgDir.empty())
    std::filesystem::remove(*old, ignored);

  // The folder as the program names it: with its trailing separator.
  std::vector<std::string> lines = {"", "Data Set = " + PathText(state.DataDir / ""), ""};
  int families = 0;
  int world_species = 0;
  TrackList(state.WorldList, lines, families, world_species);
  lines.insert(lines.end(), {"", "World family count = " + std::to_string(families),
                             "World species count = " + std::to_string(world_species), ""});
  int na_species = 0;
  // `families` is reused: TrackList resets it, so each count line gives its own list's families.
  TrackList(state.NAList, lines, families, na_species);
  lines.insert(lines.end(), {"", "ABA family count = " + std::to_string(families),
                             "ABA species count = " + std::to_string(na_species)});
  state.NASpeciesCount = static_cast<int16_t>(na_species);

  ReplaceOptions no_backup;
  no_backup.keep_backup = false;  // a report made again at every opening
  std::string error;
  // A failed write is only reported; the counts are set and returned all the same.
  if (!ReplaceFileSafely(FileInFolder(state.DataDir, file_names::kFamilyTrack),
                         JoinLinesCrlf(lines), &error, no_backup)) {
    ui.ShowInfo("Failed writing FAMILYTRACK.TXT\n\r" + error);
  }
  return world_species;
}

}  // namespace quillo
