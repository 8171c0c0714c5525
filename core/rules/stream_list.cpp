#include "core/rules/stream_list.h"

#include <algorithm>

#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"
#include "core/text/bytes.h"

namespace quillo {
namespace {

void TellChanged(AppState& state) {
  if (state.Stream.Changed) state.Stream.Changed();
}

void PushRecord(AppState& state, StreamRecType record) {
  record.sighting.link = 0;
  const bool was_empty = state.Stream.records.empty();
  state.Stream.records.push_back(std::move(record));
  if (was_empty) TellChanged(state);
}

std::string SpeciesNameOf(const AppState& state, int species) {
  auto found = state.MasterIndex.find(static_cast<int16_t>(species));
  if (found != state.MasterIndex.end() && found->second != nullptr)
    return found->second->record.english_name.substr(0, kEnglishNameMax);
  // The active list may be a checklist that lacks the species; the World
  // list has every one.
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == species && !node->record.IsFamily())
      return node->record.english_name.substr(0, kEnglishNameMax);
  return {};
}

std::string PlaceNameOf(const AppState& state, int place) {
  int slot = FindPlace(state.Places, place);
  if (slot == 0) return {};
  return state.Places[slot].name.substr(0, kStreamPlaceNameMax);
}

StreamRecType NamedRecord(const AppState& state, const SightingRecType& record) {
  StreamRecType stream;
  stream.sighting = record;
  stream.sighting.link = 0;
  stream.species_name = SpeciesNameOf(state, record.species);
  stream.place_name = PlaceNameOf(state, record.place);
  return stream;
}

// The level of a streamed place number: 1..5 by range, anything else 6.
int StreamPlaceLevel(int place) {
  if (place >= 1 && place <= LevelLastSlot(5)) return LevelOfSlot(place);
  return 6;
}

}  // namespace

bool AppendSightingToStream(AppState& state, const SightingRecType& record) {
  PushRecord(state, NamedRecord(state, record));
  return true;
}

bool AppendStreamRecord(AppState& state, const StreamRecType& record) {
  PushRecord(state, record);
  return true;
}

bool AppendStreamNote(AppState& state, std::span<const uint8_t> note) {
  StreamNoteNode node;
  node.note.assign(note.begin(), note.begin() + std::min(note.size(), kStreamNoteSize));
  node.note.resize(kStreamNoteSize, 0);
  PutI32(node.note.data(), 0);
  node.number = GetI32(node.note.data() + 4);
  state.Stream.notes.push_back(std::move(node));
  return true;
}

const StreamNoteNode* FindStreamNote(const AppState& state, int32_t note_number) {
  for (const StreamNoteNode& node : state.Stream.notes)
    if (node.number == note_number) return &node;
  return nullptr;
}

bool SameStreamRecord(const SightingRecType& record, const StreamRecType& node) {
  const SightingRecType& s = node.sighting;
  return s.species == record.species && s.note_number == record.note_number &&
         s.date == record.date && s.place == record.place && s.nation == record.nation &&
         s.dir == record.dir && s.regions == record.regions && s.reserved == record.reserved &&
         s.comment == record.comment;
}

void SyncStreamRecord(AppState& state, const SightingRecType& old_record,
                      const SightingRecType& new_record, bool remove) {
  auto& records = state.Stream.records;
  auto it = std::find_if(records.begin(), records.end(), [&](const StreamRecType& node) {
    return SameStreamRecord(old_record, node);
  });
  if (it == records.end()) return;
  if (remove) {
    records.erase(it);
    if (records.empty()) TellChanged(state);
    return;
  }
  *it = NamedRecord(state, new_record);
}

bool ValidateStreamRecord(AppState& state, UiServices& ui, StreamRecType& record, bool ask) {
  SightingRecType& sighting = record.sighting;
  bool species_found = false;
  for (SpeciesNode* node = state.ListHead; node != nullptr; node = node->next) {
    // A family heading is not a species a sighting can name.
    if (!node->record.IsFamily() && node->record.english_name == record.species_name) {
      sighting.species = node->record.species_number;
      species_found = true;
      break;
    }
  }

  const int level = StreamPlaceLevel(sighting.place);
  int found_slot = 0;
  for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
    const PlaceRecType& place = state.Places[slot];
    if (place.place_number != 0 && place.name == record.place_name) {
      found_slot = slot;
      break;
    }
  }
  bool place_found = found_slot != 0;
  if (place_found) sighting.place = state.Places[found_slot].place_number;

  bool nation_found = true;
  if (place_found) {
    PlaceChainType chain = MakePlaceChain(state.Places, found_slot);
    nation_found = chain[5] != 0 || LevelOfSlot(found_slot) == 6;
  }
  const bool no_regions = sighting.regions == 0;
  if (no_regions) place_found = false;

  const bool valid = species_found && place_found && nation_found;
  if (!valid && ask) {
    const std::string& species = record.species_name;
    const std::string& place = record.place_name;
    if (no_regions) {
      ui.ShowMess("No continent assigned - " + species + "\n\rsighting at " + place);
    } else {
      if (!place_found)
        ui.ShowMess("No Place " + place + " in " + PlaceLevelNames[level] + "\n\rfor " + species +
                    " sighting");
      if (!species_found) ui.ShowMess("No species " + species + "\n\rfor sighting at " + place);
      if (!nation_found)
        ui.ShowMess("No nation assigned - " + species + "\n\rsighting at " + place);
    }
  }
  return valid;
}

bool ValidateStream(AppState& state, UiServices& ui, bool& stopped) {
  stopped = false;
  if (state.Stream.records.empty()) {
    ui.ShowMess("Sighting Stream Empty");
    return false;
  }
  const bool wait_here = !ui.BusyShown();
  if (wait_here) ui.WaitOn();
  bool all_valid = true;
  int bad = 0;
  for (StreamRecType& record : state.Stream.records) {
    if (ValidateStreamRecord(state, ui, record, true)) continue;
    all_valid = false;
    if (++bad % 10 == 0 && !ui.Confirm("10 bad records. Do you want to continue checking?")) {
      stopped = true;
      break;
    }
  }
  if (wait_here) ui.WaitOff();
  return all_valid;
}

void ClearStream(AppState& state) {
  state.Stream.records.clear();
  state.Stream.notes.clear();
  state.Stream.StreamSource.clear();
  state.Stream.Streaming = false;
  TellChanged(state);
}

std::string AddStrExtension(const std::string& name) {
  std::string result = name;
  const size_t tail_start = result.size() > 4 ? result.size() - 4 : 0;
  const size_t dot = result.rfind('.');
  if (dot != std::string::npos && dot >= tail_start) {
    result.erase(dot + 1);
  } else {
    result += '.';
  }
  return result + "STR";
}

}  // namespace quillo
