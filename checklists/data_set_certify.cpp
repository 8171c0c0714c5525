/*
 * Certifies the sighting data set against the master checklist and the Places table.
 * CertifyDataSet first gathers the species numbers that sightings carry. CheckChecklistSequence
 * needs them, because it removes an out-of-order checklist entry only when no sightings would lose
 * their sole entry. A places listing is written next, and CollectInvalidSightings walks the
 * species and place indexes for records whose keys CertifyKeys does not hold. Nothing is deleted
 * until the whole list is known and the user agrees. Deletions then run inside a
 * GuardedSightingRun, each record appended to the exceptions account and flushed before it goes.
 */
#include "checklists/data_set_certify.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "checklists/sighting_number_rewrite.h"
#include "core/files/master_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/master_edit.h"
#include "core/rules/place_helpers.h"
#include "core/rules/taxon_lists.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/bird_list_events.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"

namespace quillo {

namespace fs = std::filesystem;
using engine::IsamError;
using engine::IsamOK;

namespace {

constexpr char kContext[] = "Certify";

// A key as a whole number: 1 when it is not one (blanks around are allowed).
int ReadKeyNumber(const std::string& key, long& value) {
  // Reads the first 30 characters, trimmed of blanks; more than 9 characters is rejected, which
  // keeps the value within an int. Examples: " 123 " gives 123 and "-5" gives -5, while "+" and
  // "12a" are not numbers.
  const std::string text = TrimBlanks(key.substr(0, 30));
  if (text.empty() || text.size() > 9) return kKeyNotNumber;
  size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (start == text.size()) return kKeyNotNumber;
  value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return kKeyNotNumber;
    value = value * 10 + (text[i] - '0');
  }
  if (text[0] == '-') value = -value;
  return kKeyValid;
}

int Validate(const std::string& key, const std::unordered_set<int>& known) {
  long value = 0;
  if (ReadKeyNumber(key, value) != kKeyValid) return kKeyNotNumber;
  // Zero gets its own code before the set is consulted; callers treat any result other than
  // kKeyValid as invalid.
  if (value == 0) return kKeyZero;
  return known.contains(static_cast<int>(value)) ? kKeyValid : kKeyUnknown;
}

// After an index walk, these two errors mean the keys ran out; any other error is a read failure.
bool EndOfIndex() {
  return IsamError == engine::kErrNoGreaterKey || IsamError == engine::kErrNoNextKey;
}

// Takes `node` out of `list` after everything that points at it has moved
// off it.
void UnlinkNode(AppState& state, SpeciesList& list, SpeciesNode* node) {
  // Listeners hear of the removal first; the picked node, both heads and both tails are moved off
  // the node before it leaves the list, so none points at it. For example, a node that is ListHead
  // makes node->next the new ListHead.
  if (state.ListEvents) state.ListEvents->NodeRemoved(node);
  if (state.PickedNode == node) state.PickedNode = nullptr;
  for (SpeciesNode** pointer : {&state.ListHead, &state.SavedListHead})
    if (*pointer == node) *pointer = node->next;
  for (SpeciesNode** pointer : {&state.ListTail, &state.SavedListTail})
    if (*pointer == node) *pointer = node->prev;
  list.Remove(node);
}

int CountEntries(const SpeciesList& list, const MasterRecType& record) {
  int count = 0;
  for (SpeciesNode* node = list.head(); node; node = node->next)
    if (node->record.species_number == record.species_number &&
        node->record.english_name == record.english_name)
      ++count;
  return count;
}

// The entry leaves the World list, and its copy the North America list
// unless that copy still belongs to an entry that stays.
void RemoveOutOfSequence(AppState& state, SpeciesNode* node) {
  // The record is copied before the node is taken out, because it is still needed to find copies
  // afterward.
  const MasterRecType record = node->record;
  SpeciesList& active = state.ListMode == kWorldMode ? state.WorldList : state.NAList;
  UnlinkNode(state, active, node);
  if (&active == &state.WorldList) {
    // In World mode only: with two matching entries in each list, removing one from World leaves 1
    // there against 2 in North America, so the last matching North America entry is removed once.
    while (CountEntries(state.NAList, record) > CountEntries(state.WorldList, record)) {
      SpeciesNode* copy = nullptr;
      for (SpeciesNode* n = state.NAList.head(); n; n = n->next)
        if (n->record.species_number == record.species_number &&
            n->record.english_name == record.english_name)
          copy = n;
      UnlinkNode(state, state.NAList, copy);
    }
  }
  // Line numbers, the master index, counts and the North America totals are rebuilt, and the
  // master is marked changed and dirty.
  NumberListLines(state);
  BuildMasterIndex(state);
  RefreshCounts(state);
  state.NANodeCount = state.NAList.size();
  state.NASpeciesCount = 0;
  for (SpeciesNode* n = state.NAList.head(); n; n = n->next)
    if (!n->record.IsFamily()) ++state.NASpeciesCount;
  state.MasterChanged = true;
  state.MasterDirty = true;
  if (state.ListEvents) state.ListEvents->ListEdited();
}

std::string NowText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M", &local);
  return text;
}

std::string PlacesFileText(SightingFile& sightings, const AppState& state) {
  std::string text = "Places Table\r\n\r\n";
  int last = 0;
  // Writes one entry per slot. A number equal to the previous slot's is left blank but keeps its
  // comma, and since last starts at 0, leading zero slots are blank too. Example: slots 0, 7, 7, 9
  // give ", 7, , 9, ".
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    const int number = state.Places[slot].place_number;
    if (number != last) text += std::to_string(number);
    last = number;
    text += ", ";
  }
  for (int i = 0; i < 12; ++i) text += "---------\r\n";
  const engine::IsamFile file = sightings.SightFile();
  int32_t ref = 0;
  engine::IsamKeyStr key;
  engine::ClearKey(file, kPlaceKey);
  // NextDiffKey yields each distinct place key once; the walk ends when a call fails.
  engine::NextKey(file, kPlaceKey, ref, key);
  while (IsamOK) {
    text += key + ", ";
    engine::NextDiffKey(file, kPlaceKey, ref, key);
  }
  return text;
}

// The two lines of a deleted record.
std::string ExceptionLines(const SightingRecType& record, InvalidKind kind, const std::string& key,
                           const std::unordered_map<int, std::string>& names,
                           const AppState& state) {
  std::string species_part = "*** Bad Species ***  ";
  // Only the valid part is named: a bad place shows the species name cut to 36 characters, a bad
  // species shows the place name, and kBoth keeps both markers. The first line is cut to 80
  // characters before " Indx = " and the key are added, and the second line is the comment
  // indented two spaces, 82 characters at most.
  if (kind == InvalidKind::kPlace) {
    auto found = names.find(record.species);
    species_part = (found == names.end() ? std::string() : found->second).substr(0, 36) + " ";
  }
  std::string place_part = "*** Bad Place *** ";
  if (kind == InvalidKind::kSpecies) {
    const int slot = FindPlace(state.Places, record.place);
    place_part = (slot > 0 ? state.Places[slot].name : std::string()) + " ";
  }
  std::string first = (species_part + place_part + FormatShortDate(record.date)).substr(0, 80);
  first += " Indx = " + key;
  std::string second = ("  " + record.comment).substr(0, 82);
  return first + "\r\n" + second + "\r\n";
}

}  // namespace

CertifyKeys::CertifyKeys(const AppState& state) {
  // Walks ListHead through ListTail inclusive, leaving family entries out.
  for (SpeciesNode* node = state.ListHead; node; node = node->next) {
    if (!node->record.IsFamily()) species_.insert(node->record.species_number);
    if (node == state.ListTail) break;
  }
  for (int slot = 1; slot <= kPlaceSlots; ++slot)
    if (!state.Places[slot].Empty()) places_.insert(state.Places[slot].place_number);
}

int CertifyKeys::ValidateSpeciesKey(const std::string& key) const {
  return Validate(key, species_);
}
int CertifyKeys::ValidatePlaceKey(const std::string& key) const {
  return Validate(key, places_);
}

// Splits code into years, month and day by tens of thousands and hundreds. years of 70 or more
// give year2 = years - 70, lower ones years + 30, and year2 up to 29 prints with "20", higher with
// "19". Example: 750312 gives month 3, day 12, year2 5, " 3/12/2005"; 550312 gives year2 85, "
// 3/12/1985".
std::string FormatShortDate(DateCodeType code) {
  const int years = code / 10000;
  const int month = code / 100 % 100;
  const int day = code % 100;
  const int year2 = years >= 70 ? years - 70 : years + 30;
  char text[16];
  std::snprintf(text, sizeof text, "%2d/%02d/%s%02d", month % 100, day % 100,
                year2 <= 29 ? "20" : "19", year2 % 100);
  return text;
}

bool CheckChecklistSequence(AppState& state, UiServices& ui,
                            const std::set<int16_t>& sighting_species) {
  bool in_sequence = true;
  bool removed_any = false;
  int previous = 1;
  std::unordered_set<int> earlier;
  SpeciesNode* node = state.ListHead;
  while (node) {
    // next is taken before any removal so the walk can continue past a removed node, and the walk
    // ends after ListTail.
    SpeciesNode* next = node == state.ListTail ? nullptr : node->next;
    const int number = node->record.species_number;
    // previous is set from every entry, zeros included; a nonzero number not above it is an error.
    if (number != 0 && number <= previous) {
      in_sequence = false;
      ui.ShowInfo("Master Checklist Sequence Error");
      ui.ShowInfo("Error at " + node->record.english_name);
      if (node != state.ListHead && node->prev)
        ui.ShowInfo("After " + node->prev->record.english_name);
      if (next) ui.ShowInfo("Before " + next->record.english_name);
      // An entry whose number sightings carry, and no earlier entry repeats,
      // is the only home of those sightings: removing it would make the
      // next certification delete them all.
      const bool removable =
          earlier.contains(number) || !sighting_species.contains(static_cast<int16_t>(number));
      if (!removable) {
        ui.ShowInfo("Sightings are recorded under species number " + std::to_string(number) +
                    ", so " + node->record.english_name +
                    " cannot be removed without losing them.\n\rCan't continue...");
        // Stopping here, or on a refusal, ends the walk with later entries unchecked; the result
        // is false either way.
        break;
      }
      ui.ShowInfo("There is a slim chance it can be fixed.");
      if (!ui.Confirm("OK to attempt removal of the bad species?")) {
        ui.ShowInfo("Can't continue...");
        break;
      }
      // in_sequence stays false, so CertifyDataSet still aborts after a successful repair; the
      // removals are saved once the walk ends.
      RemoveOutOfSequence(state, node);
      removed_any = true;
    }
    if (number != 0) earlier.insert(number);
    previous = number;
    node = next;
  }
  if (removed_any) SaveMaster(state, ui);
  return in_sequence;
}

bool CollectInvalidSightings(AppState& state, SightingFile& sightings, const CertifyKeys& keys,
                             std::vector<InvalidSighting>& found, std::string* error,
                             const std::function<void(int64_t visited)>& visited) {
  (void)state;
  found.clear();
  // Holds references already flagged, so a record with both keys bad is listed once: the species
  // walk marks it kBoth and the place walk passes it over.
  std::unordered_set<int32_t> taken;
  const engine::IsamFile file = sightings.SightFile();
  std::array<uint8_t, kSightingRecSize> buffer{};
  int64_t entries = 0;
  for (int key_nr : {kSpeciesKey, kPlaceKey}) {
    int32_t ref = 0;
    engine::IsamKeyStr key;
    engine::ClearKey(file, key_nr);
    engine::NextKey(file, key_nr, ref, key);
    while (IsamOK) {
      // Counts index entries over both walks, not records, which is why the caller's meter total
      // is twice UsedRecs.
      if (visited) visited(++entries);
      const bool invalid = key_nr == kSpeciesKey ? keys.ValidateSpeciesKey(key) != kKeyValid
                                                 : keys.ValidatePlaceKey(key) != kKeyValid;
      if (invalid && taken.insert(ref).second) {
        engine::GetRec(file, ref, buffer);
        if (!IsamOK) {
          if (error)
            *error = "Failed reading sighting record " + std::to_string(ref) + " " +
                     std::to_string(IsamError);
          return false;
        }
        const SightingRecType record = UnpackSighting(buffer.data());
        InvalidSighting entry;
        entry.ref = ref;
        entry.key = key;
        std::string other;
        // The kind is settled by rebuilding the record's other key and validating that key as
        // well.
        if (key_nr == kSpeciesKey) {
          BuildSightingKey(record, kPlaceKey, other);
          entry.kind = keys.ValidatePlaceKey(other) != kKeyValid ? InvalidKind::kBoth
                                                                 : InvalidKind::kSpecies;
        } else {
          BuildSightingKey(record, kSpeciesKey, other);
          entry.kind = keys.ValidateSpeciesKey(other) != kKeyValid ? InvalidKind::kBoth
                                                                   : InvalidKind::kPlace;
        }
        found.push_back(entry);
      }
      engine::NextKey(file, key_nr, ref, key);
    }
    // Each walk must end on an end-of-keys error; otherwise the function fails, with error set
    // when a string was given.
    if (!EndOfIndex()) {
      if (error)
        *error = "Failed reading index " + std::to_string(key_nr) + " " + std::to_string(IsamError);
      return false;
    }
  }
  return true;
}

bool CertifyDataSet(AppState& state, UiServices& ui, SightingFile& sightings,
                    const CertifyHooks& hooks) {
  // Run from its menu item or by an opening: its messages are the guide's
  // part on certifying either way.
  GuideWorkScope work(ui, "certify");
  std::vector<int16_t> carried;
  std::string error;
  // Gathered before the sequence check, which needs them to judge which entries may be removed.
  if (!DistinctSightingSpecies(sightings, carried, &error)) {
    ui.ShowInfo("Failed OpenSightingFile - Certify - aborted.\n\r" + error);
    return false;
  }
  if (!CheckChecklistSequence(state, ui, std::set<int16_t>(carried.begin(), carried.end()))) {
    ui.ShowInfo(
        "Master Checklist out of sequence. See the User's Guide, Chapter 12: When something "
        "goes wrong. Aborting.");
    return false;
  }
  ui.ShowInfo("Master Checklist sequence check OK.");
  ui.ProcessPendingEvents();
  if (!sightings.OpenSF()) {
    ui.ShowInfo("Failed OpenSightingFile - Certify - aborted.");
    return false;
  }
  ui.WaitOn(wait_stages::kCertifyCheck);
  ReplaceOptions no_backup;
  no_backup.keep_backup = false;
  // The places listing is replaced whole with no backup kept; a failure here aborts before any
  // index is walked.
  if (!ReplaceFileSafely(state.DataDir / file_names::kCertifyPlaces,
                         PlacesFileText(sightings, state), &error, no_backup)) {
    sightings.CloseSF();
    ui.WaitOff();
    ui.ShowInfo("Failed writing PFILE.TXT - Certify - aborted.\n\r" + error);
    return false;
  }

  // Everything that would go is known before anything goes. The two walks
  // of the indexes move the meter.
  const CertifyKeys keys(state);
  std::vector<InvalidSighting> invalid;
  ui.WaitMeterTotal = 2 * static_cast<int64_t>(engine::UsedRecs(sightings.SightFile()));
  ui.ShowWaitMeter(true);
  const bool collected =
      CollectInvalidSightings(state, sightings, keys, invalid, &error,
                              [&ui](int64_t visited) { ui.SetWaitMeter(visited); });
  ui.ShowWaitMeter(false);
  if (!collected) {
    sightings.CloseSF();
    ui.WaitOff();
    ui.ShowInfo(error + " - Certify - aborted.");
    return false;
  }
  // Each record has exactly one kind, and these counts feed the question and the closing messages.
  int species_count = 0, place_count = 0, both_count = 0;
  for (const InvalidSighting& entry : invalid) {
    if (entry.kind == InvalidKind::kSpecies) ++species_count;
    if (entry.kind == InvalidKind::kPlace) ++place_count;
    if (entry.kind == InvalidKind::kBoth) ++both_count;
  }
  if (invalid.empty()) {
    ui.WaitOff();
    if (!sightings.CloseSF()) ui.ShowInfo("Failed CloseSF - Certify - continuing.");
    ui.ShowInfo("All sighting records were OK.");
    ui.ShowInfo("Sighting file certification and cleanup complete.");
    return true;
  }
  ui.WaitOff();
  const bool go_on = ui.Confirm(
      "WARNING, Certify will delete defective records.\n\r" + WithThousands(invalid.size()) +
      " record(s) to delete: " + WithThousands(species_count) + " with an invalid species, " +
      WithThousands(place_count) + " with an invalid Place, " + WithThousands(both_count) +
      " with both.\n\rDo you wish to continue Certify?\n\r" + kCannotBeStopped);
  // Declining leaves the data set unchanged and still returns true.
  if (!go_on) {
    if (!sightings.CloseSF()) ui.ShowInfo("Failed CloseSF - Certify - Warning S.");
    return true;
  }

  // The copies of a large file take a while too. The deletions change the
  // data set: the busy window says, as the question did, that they cannot
  // be stopped.
  UnstoppableWork unstoppable(ui);
  ui.WaitOn(wait_stages::kCertifyDelete);
  GuardedSightingRun run(state, ui, sightings, MaintenanceOperation::kCertify, hooks.checkpoint);
  if (!run.Begin(kContext)) {
    ui.WaitOff();
    return false;
  }
  // The copy named its own stage.
  ui.WaitStage(wait_stages::kCertifyDelete);
  ui.WaitMeterTotal = static_cast<int64_t>(invalid.size());
  ui.ShowWaitMeter(true);
  // The account is appended: earlier runs' entries are the only record of
  // what they deleted.
  const fs::path account = state.DataDir / file_names::kCertifyExceptions;
  // A failed OpenFileToAppend fills error itself; when fdopen fails instead, error comes from
  // errno and the descriptor is closed. Either way the run fails before any deletion.
  const int account_fd = OpenFileToAppend(account, &error);
  std::FILE* log = account_fd < 0 ? nullptr : ::fdopen(account_fd, "ab");
  if (!log) {
    if (account_fd >= 0) {
      error = "Cannot open " + PathText(account) + ": " + std::strerror(errno);
      ::close(account_fd);
    }
    return run.Fail("Failed opening " + PathText(account.filename()) + " - Certify\n\r" + error);
  }
  const std::string heading = "=== Certify Data Set Quality " + NowText() + " - " +
                              std::to_string(invalid.size()) + " record(s) deleted ===\r\n";
  std::fputs(heading.c_str(), log);
  std::unordered_map<int, std::string> names;
  // Maps species number to English name over ListHead through ListTail, family entries excluded;
  // emplace keeps the first name for a repeated number.
  for (SpeciesNode* node = state.ListHead; node; node = node->next) {
    if (!node->record.IsFamily())
      names.emplace(node->record.species_number, node->record.english_name);
    if (node == state.ListTail) break;
  }
  const engine::IsamFile file = sightings.SightFile();
  std::array<uint8_t, kSightingRecSize> buffer{};
  for (const InvalidSighting& entry : invalid) {
    // Each record is read again by reference; one with a nonzero link is skipped without logging,
    // deleting or moving the meter.
    engine::GetRec(file, entry.ref, buffer);
    if (!IsamOK) {
      std::fclose(log);
      return run.Fail("Failed reading sighting record " + std::to_string(entry.ref) +
                      " - Certify " + std::to_string(IsamError));
    }
    const SightingRecType record = UnpackSighting(buffer.data());
    if (record.link != 0) continue;
    // Logged and flushed before the record goes.
    const std::string lines = ExceptionLines(record, entry.kind, entry.key, names, state);
    // A failed write or flush ends the run with this record and all later ones still in place.
    if (std::fputs(lines.c_str(), log) < 0 || std::fflush(log) != 0) {
      std::fclose(log);
      return run.Fail("Failed writing " + PathText(account) + " - Certify");
    }
    if (!sightings.DeleteSightingRecord(record, entry.ref)) {
      std::fclose(log);
      return run.Fail("Failed - DeleteRec - Certify " + std::to_string(IsamError));
    }
    run.RecordWritten();
    ui.SetWaitMeter(run.Written());
  }
  ::fsync(::fileno(log));
  std::fclose(log);
  ui.ShowWaitMeter(false);
  ui.WaitOff();
  // A failed Finish returns false without the closing messages.
  if (!run.Finish(false)) return false;
  // kBoth records also had an invalid species, so they count toward this message.
  if (species_count + both_count > 0) ui.ShowInfo("Record(s) with invalid species deleted.");
  if (place_count > 0) ui.ShowInfo("Record(s) with invalid Places deleted.");
  if (both_count > 0) ui.ShowInfo("Record(s) with both invalid Place and Species deleted.");
  ui.ShowInfo("See file EXCEPT.ION for deleted sighting records.");
  ui.ShowInfo("The sighting file as it was before these deletions is kept as SIGHTING.CRT.");
  ui.ShowInfo("Sighting file certification and cleanup complete.");
  return true;
}

}  // namespace quillo
