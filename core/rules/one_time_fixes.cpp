/*
 * One-time updates to the places table, the nation table and the sighting file, each applied when
 * a data set needs it. Most edit state.Places in memory and set PlacesChanged for a later save.
 * RelinkNewZealand saves at once and records its outcome in a marker file in the data folder; an
 * existing marker makes later calls return at once. ScanConts walks every sighting by the species
 * key, moves New Zealand sightings from Australasia to Pacific Ocean, rebuilds regions, rewrites
 * changed records and has the Journal follow them.
 */
#include "core/rules/one_time_fixes.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "core/files/places_file.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/text_lines.h"
#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/rules/taxon_lists.h"
#include "core/rules/zlist.h"
#include "core/text/path_text.h"
#include "core/ui/wait_stages.h"

namespace quillo {

namespace fs = std::filesystem;
using engine::IsamOK;

namespace {

constexpr int kNationFirst = 1801;
constexpr int kNationLast = 2250;
constexpr int kContinentFirst = 2251;
constexpr int kContinentLast = 2350;
constexpr char kNewZealandNotice[] =
    "\n\rYour New Zealand sightings are now linked to \n\rPacific Ocean. They were linked to "
    "Australasia.";

// Returns the slot index, unlike LastContinentNamed, which returns a place number.
int FirstSlotNamed(const AppState& state, int first, int last, const std::string& name) {
  for (int slot = first; slot <= last; ++slot) {
    if (!state.Places[slot].Empty() && state.Places[slot].name == name) return slot;
  }
  return 0;
}

// The place number of the last continent slot with this name; 0 when none.
int LastContinentNamed(const AppState& state, const std::string& name) {
  // Later matches overwrite earlier ones, so the last slot with the name decides.
  int number = 0;
  for (int slot = kContinentFirst; slot <= kContinentLast; ++slot) {
    if (!state.Places[slot].Empty() && state.Places[slot].name == name) {
      number = state.Places[slot].place_number;
    }
  }
  return number;
}

bool WriteMarker(const fs::path& folder, const std::string& name,
                 const std::vector<std::string>& lines, UiServices& ui) {
  std::string error;
  // On failure the reason is shown; the callers here do not act on the result.
  if (SaveTextLines(folder, name, lines, &error)) return true;
  ui.ShowInfo("Could not write " + PathText(folder / name) + ": " + error);
  return false;
}

}  // namespace

void RelinkNewZealand(AppState& state, UiServices& ui) {
  // The marker is looked up ignoring case.
  if (FindFileNoCase(state.DataDir, file_names::kZFile)) return;
  const char* kUpdate = "Version update. Select Utils/Rebuild Sighting File Indexes.";
  const int nz = FirstSlotNamed(state, kNationFirst, kNationLast, "New Zealand");
  // With no New Zealand nation, the marker still gets written, so the check is not made again.
  if (nz == 0) {
    WriteMarker(state.DataDir, file_names::kZFile, {"NO"}, ui);
    ui.ShowInfo(kUpdate);
    return;
  }
  const int pacific = FirstSlotNamed(state, kContinentFirst, kContinentLast, "Pacific Ocean");
  if (pacific == 0) {
    ui.ShowInfo("Continent Pacific Ocean missing! Notify Quillo support.");
    WriteMarker(state.DataDir, file_names::kZFile, {"MISSING"}, ui);
    return;
  }
  const int16_t pacific_number = state.Places[pacific].place_number;
  // The parent field holds a place number, not a slot, so it is compared with Pacific Ocean's
  // number.
  if (state.Places[nz].parent == pacific_number) {
    WriteMarker(state.DataDir, file_names::kZFile, {"NOCHG"}, ui);
  } else {
    state.Places[nz].parent = pacific_number;
    // The places go first: a marker without the change would never redo it.
    if (SavePlaces(state, ui)) {
      WriteMarker(state.DataDir, file_names::kZFile, {"CHGD"}, ui);
    } else {
      // With a failed save no marker is written, so the relink runs again next time. PlacesChanged
      // asks for a later save of the change.
      state.PlacesChanged = true;
    }
    ui.ShowAttention(kNewZealandNotice);
  }
  ui.ShowInfo(kUpdate);
}

void FixNationNames(AppState& state) {
  for (NationRecType& nation : state.NationTable) {
    // Every "ZZ" nation record is recoded, not just the first.
    if (nation.code != "ZZ") continue;
    nation.code = "ER";
    nation.name = "Eritrea";
    nation.image[22] = 0;
    nation.image[23] = 0;
  }
  for (int slot = kNationFirst; slot <= kNationLast; ++slot) {
    PlaceRecType& place = state.Places[slot];
    if (place.Empty()) continue;
    if (place.name == "Mauritias") {
      place.name = "Mauritius";
      state.PlacesChanged = true;
    } else if (place.name == "Gibralter") {
      place.name = "Gibraltar";
      state.PlacesChanged = true;
    }
  }
}

void ShowRegionsNotice(AppState& state, UiServices& ui,
                       const std::function<std::string(const std::string&)>& open_document) {
  std::optional<fs::path> marker = FindFileNoCase(state.ProgDir, file_names::kRegionsNoticeMarker);
  if (!marker) return;
  const fs::path document = FileInFolder(state.ProgDir, file_names::kRegionsNotice);
  // An empty reason from `open_document` means it opened. Without a viewer function, a fixed
  // reason is reported.
  const std::string why =
      open_document ? open_document(document.string()) : "no document viewer is set up";
  if (!why.empty()) {
    ui.ShowInfo("The document viewer failed to open " + PathText(document) + ": " + why);
  }
  // The notice is shown even when opening failed.
  ui.ShowInfo(
      "An important document - REGIONS.WRI -\n\rwas loaded in a document viewer\n\rIf you didn't "
      "see it, it's on your task bar -- click it.");
  std::error_code code;
  // The marker is removed so the notice appears only once; a failure to remove it is reported.
  if (!fs::remove(*marker, code)) {
    ui.ShowInfo("Could not delete " + PathText(*marker) + ": " + code.message());
  }
}

bool RelinkIslandNations(AppState& state) {
  static const char* const kTargets[] = {"Atlantic Ocean", "Pacific Ocean", "Indian Ocean",
                                         "Australasia"};
  struct Island {
    const char* name;
    int target;  // index into kTargets
  };
  static const Island kIslands[] = {
      {"Falkland Islands", 0},  {"Galapagos", 1},     {"Comoros", 2},  {"Madagascar", 2},
      {"Madeira Islands", 0},   {"Mauritius", 2},     {"Reunion", 2},  {"Seychelles", 2},
      {"Christmas Islands", 2}, {"Faroe Islands", 0}, {"Maldives", 2}, {"Moluccas", 3},
  };
  // These are place numbers of the last continent with each name, and 0 for a missing one.
  std::array<int, 4> numbers{};
  for (int t = 0; t < 4; ++t)
    numbers[static_cast<size_t>(t)] = LastContinentNamed(state, kTargets[t]);
  bool changed = false;
  for (int slot = kNationFirst; slot <= kNationLast; ++slot) {
    PlaceRecType& place = state.Places[slot];
    if (place.Empty()) continue;
    for (const Island& island : kIslands) {
      if (place.name != island.name) continue;
      const int target = numbers[static_cast<size_t>(island.target)];
      // A continent the places lack gives no new parent.
      if (target != 0 && place.parent != target) {
        place.parent = static_cast<int16_t>(target);
        changed = true;
      }
    }
  }
  return changed;
}

bool ScanConts(AppState& state, UiServices& ui, SightingFile& sightings, NationPicker& picker) {
  // Saved with the places, so the links hold for the sightings scanned now.
  if (RelinkIslandNations(state)) state.PlacesChanged = true;
  if (!sightings.OpenSF()) {
    ui.ShowMess("Failed Open Sightings - Scan Conts");
    return false;
  }
  UseWorldIndex(state);
  const int australasia = LastContinentNamed(state, "Australasia");
  const int pacific = LastContinentNamed(state, "Pacific Ocean");
  if (australasia == 0) ui.ShowInfo("Australasia missing from Contintents");
  if (pacific == 0) ui.ShowInfo("Pacific Ocean missing from Contintents");
  sightings.CountSightingRecords();
  ui.WaitOn(wait_stages::kScanIslandNations);
  ui.ShowWaitMeter(true);
  engine::IsamFile f = sightings.SightFile();
  // The key is cleared so that NextKey starts from the first species key.
  engine::ClearKey(f, kSpeciesKey);
  const bool was_scanning = state.ScanRunning;
  // The earlier ScanRunning value is put back once the walk ends, however it ends.
  state.ScanRunning = true;
  bool complete = true;
  bool relinked_any = false;
  int64_t visited = 0;
  std::vector<RewrittenSighting> rewritten;
  int32_t ref = 0;
  engine::IsamKeyStr key;
  std::array<uint8_t, kSightingRecSize> bytes{};
  for (;;) {
    state.ScanSpeciesName.clear();
    engine::NextKey(f, kSpeciesKey, ref, key);
    if (!IsamOK) {
      // Running out of keys is the normal end; any other error marks the scan incomplete.
      complete = engine::IsamError == engine::kErrNoNextKey;
      if (!complete) ui.ShowMess("Failed reading Sighting File - Scan Conts");
      break;
    }
    engine::GetRec(f, ref, bytes);
    if (!IsamOK) {
      ui.ShowMess("Failed reading Sighting File - Scan Conts");
      complete = false;
      break;
    }
    ++visited;
    SightingRecType record = UnpackSighting(bytes.data());
    const int slot = FindPlace(state.Places, record.place);
    if (record.species == 0) {
      // No species to give regions to: reported and left as it is.
      ui.ShowMess(slot > 0 ? state.Places[slot].name : "Place " + std::to_string(record.place));
      ui.SetWaitMeter(visited);
      continue;
    }
    bool relinked = false;
    // The relink needs both continents present and the sighting's nation code "NZ".
    if (australasia != 0 && pacific != 0 && record.place == australasia && record.nation == "NZ") {
      record.place = static_cast<int16_t>(pacific);
      relinked = true;
    }
    if (auto found = state.MasterIndex.find(record.species); found != state.MasterIndex.end()) {
      // Cleared at the top of each pass, so a species missing from the index leaves the name
      // empty.
      state.ScanSpeciesName = found->second->record.english_name;
    }
    ContSetType regions = record.regions;
    CountryDirType dir = record.dir;
    // When BuildContsForRebuild fails, the record is left as stored.
    if (BuildContsForRebuild(state, ui, picker, regions, record.place, record.nation, dir)) {
      const bool regions_changed = regions != record.regions;
      if (regions_changed || relinked) {
        // Unpacked again from the bytes read, because `record` may already hold the new place.
        const SightingRecType stored = UnpackSighting(bytes.data());
        record.regions = regions;
        // The direction is taken only with new regions; a relink alone keeps the stored one.
        if (regions_changed) record.dir = dir;
        record.link = 0;
        // A relinked record's place key moves with it, so a walk by place
        // finds it under its new place.
        if (!sightings.ReplaceOpenSightingRecord(stored, record, ref)) {
          ui.ShowMess(regions_changed ? "Failed write, modify, ScanConts - aborting"
                                      : "Failed write, modify Z, ScanConts - aborting");
          complete = false;
          break;
        }
        // Kept as written: the session's Journal follows the record.
        if (!state.Journal.empty()) rewritten.push_back(MakeRewrittenSighting(ref, stored, record));
        relinked_any = relinked_any || relinked;
      }
    }
    ui.SetWaitMeter(visited);
  }
  state.ScanRunning = was_scanning;
  // Runs even after a failed pass, for the records already written.
  FollowRewrittenSightings(state, std::move(rewritten));
  if (!sightings.CloseSF()) {
    ui.ShowMess("Failed Close Sightings - Scan Conts");
    complete = false;
  }
  ui.ShowWaitMeter(false);
  ui.WaitOff();
  RestoreModeIndex(state);
  if (relinked_any) ui.ShowAttention(kNewZealandNotice);
  return complete;
}

bool BermudaFix(AppState& state, UiServices& ui) {
  // Every Bermuda slot is relinked. A missing Atlantic Ocean is reported once per Bermuda slot.
  for (int slot = kNationFirst; slot <= kNationLast; ++slot) {
    PlaceRecType& place = state.Places[slot];
    if (place.Empty() || place.name != "Bermuda") continue;
    const int atlantic = LastContinentNamed(state, "Atlantic Ocean");
    if (atlantic == 0) {
      ui.ShowMess("Error - Bermuda Fix - no Atlantic Ocean found.");
      continue;
    }
    if (place.parent != atlantic) {
      place.parent = static_cast<int16_t>(atlantic);
      state.PlacesChanged = true;
    }
  }
  // Always true, even when no Atlantic Ocean was found.
  return true;
}

bool InsertAouArea(AppState& state, UiServices& ui) {
  if (FirstSlotNamed(state, kContinentFirst, kContinentLast, "[AOU]") != 0) return true;
  int free_slot = 0;
  int largest = kContinentFirst;
  std::array<bool, kContinentLast - kContinentFirst + 1> used{};
  // Scanning downward leaves `free_slot` at the lowest empty continent slot.
  for (int slot = kContinentLast; slot >= kContinentFirst; --slot) {
    const PlaceRecType& place = state.Places[slot];
    if (place.Empty()) {
      free_slot = slot;
      continue;
    }
    if (place.place_number > largest) largest = place.place_number;
    if (place.place_number >= kContinentFirst && place.place_number <= kContinentLast) {
      used[static_cast<size_t>(place.place_number - kContinentFirst)] = true;
    }
  }
  // The number must stay inside the continents' range: past it, the next
  // free one in the range is taken.
  int number = largest + 1;
  if (number > kContinentLast) {
    number = 0;
    for (int n = kContinentFirst; n <= kContinentLast && number == 0; ++n) {
      if (!used[static_cast<size_t>(n - kContinentFirst)]) number = n;
    }
  }
  // Adding needs both an empty slot and a free number.
  if (free_slot == 0 || number == 0) {
    ui.ShowInfo("Fatal Error adding AOU");
    return false;
  }
  PlaceRecType& slot = state.Places[free_slot];
  slot = EmptyPlace();
  slot.place_number = static_cast<int16_t>(number);
  slot.name = "[AOU]";
  slot.parent = 0;
  slot.note_number = 0;
  state.PlacesChanged = true;
  return true;
}

bool InsertZListPlace(AppState& state, UiServices& ui) {
  // Only an added place sets PlacesChanged; one already present changes nothing.
  switch (EnsureZListPlace(state.Places)) {
    case ZListPlaceResult::kPresent:
      return true;
    case ZListPlaceResult::kAdded:
      state.PlacesChanged = true;
      return true;
    case ZListPlaceResult::kNoRoom:
      break;
  }
  ui.ShowInfo(kNoRoomForZListPlace);
  return false;
}

bool WriteRegionCheckMarker(const AppState& state, UiServices& ui) {
  // The marker's single line is written as it stands.
  return WriteMarker(state.DataDir, file_names::kRegionCheck,
                     {"function BuildConts(var InCont :ContSetType;\n\r"
                      " PlaceNum :integer; var NationCode :NationCodeType;\n\r"
                      " var Dir :CountryDirType) :boolean;"},
                     ui);
}

bool WriteSixDataMarker(const AppState& state, UiServices& ui) {
  return WriteMarker(state.DataDir, file_names::kSixData, {"// SixData", "// 90990039"}, ui);
}

}  // namespace quillo
