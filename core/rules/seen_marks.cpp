#include "core/rules/seen_marks.h"

#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/rules/place_lists.h"
#include "core/rules/taxon_lists.h"
#include "core/text/flag_words.h"
#include "core/ui/program_end.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace {

using engine::IsamOK;

// Hawaii is state 14: bit 5 of the second byte of the 64-bit state set.
constexpr uint32_t kHawaiiBit = 1u << 13;

int SpeciesOfKey(const std::string& key) {
  try {
    return std::stoi(key);
  } catch (...) {
    return -1;
  }
}

template <typename Visit>
void ForEach(const SpeciesList& list, Visit visit) {
  for (SpeciesNode* node = list.head(); node; node = node->next) visit(*node);
}

template <typename Visit>
void ForEachActive(AppState& state, Visit visit) {
  for (SpeciesNode* node = state.ListHead; node; node = node->next) {
    visit(*node);
    if (node == state.ListTail) break;
  }
}

// Copies fields from the World node of the same species (the World index is
// in use); a species the World list lacks is reported and keeps its marks.
template <typename Copy>
void CopyFromWorld(AppState& state, UiServices& ui, const SpeciesList& list,
                   const std::string& missing_message, Copy copy) {
  ForEach(list, [&](SpeciesNode& node) {
    if (node.record.IsFamily()) return;
    auto found = state.MasterIndex.find(node.record.species_number);
    if (found == state.MasterIndex.end()) {
      ui.ShowInfo(missing_message);
      return;
    }
    copy(node.record, found->second->record);
  });
}

// The species walk stopped where the index ends, not on an error.
bool EndOfIndex() {
  return IsamOK || engine::IsamError == engine::kErrNoNextKey;
}

void Redraw(AppState& state) {
  if (state.ListEvents) state.ListEvents->RedrawList();
}

// The cursor moves forward only: the species index and the World list are
// both in ascending species order. Null when the list has no such species;
// the cursor then stays where it was.
SpeciesNode* Advance(SpeciesNode*& cursor, int species) {
  for (SpeciesNode* node = cursor; node; node = node->next) {
    if (node->record.species_number == species) {
      cursor = node;
      return node;
    }
  }
  return nullptr;
}

}  // namespace

bool SetSighted(AppState& state, UiServices& ui, SightingFile& sightings,
                std::string* empty_notice) {
  UseWorldIndex(state);
  // Kept to be put back should the walk fail.
  std::vector<uint8_t> before;
  ForEach(state.WorldList, [&before](SpeciesNode& node) {
    before.push_back(node.record.seen_mark);
    node.record.seen_mark = ' ';
  });
  SpeciesNode* cursor = state.WorldList.head();

  // A listing keeps the file open, but a sighting recorded meanwhile may have
  // closed it: opening is a no-op when it is open.
  const bool keep_open = state.ListingOpen;
  if (!sightings.OpenSF()) {
    ui.ShowInfo("Failure to Open SF - SetSighted ");
    RestoreModeIndex(state);
    EndProgram(state);
    return false;
  }
  engine::IsamFile file = sightings.SightFile();
  // The meter counts the species index's entries; the busy window lets
  // pending events run as it moves.
  ui.WaitStage(wait_stages::kSeenMarks);
  sightings.CountSightingRecords();
  ui.ShowWaitMeter(true);
  engine::ClearKey(file, kSpeciesKey);
  int32_t ref = 0;
  std::string key;
  int64_t entries = 0;
  engine::NextKey(file, kSpeciesKey, ref, key);
  if (!IsamOK && EndOfIndex()) {
    const char* empty = "Sighting File empty - Setting Checklist Markers ";
    if (empty_notice) {
      *empty_notice = empty;
    } else {
      // Said at a new data set's first opening, where the guide tells it.
      GuideWorkScope work(ui, "new-data-set");
      ui.ShowInfo(empty);
    }
  }
  while (IsamOK) {
    ++entries;
    const int species = SpeciesOfKey(key);
    if (SpeciesNode* node = Advance(cursor, species)) {
      node->record.seen_mark = '*';
    } else {
      // The sighting file and the master checklist disagree; the records
      // stay, and the user is told which species number is at fault.
      ui.ShowInfo("Key but no CL match - SetSighted (species " + std::to_string(species) + ")");
    }
    for (engine::NextKey(file, kSpeciesKey, ref, key); IsamOK && SpeciesOfKey(key) == species;
         engine::NextKey(file, kSpeciesKey, ref, key))
      ++entries;
    ui.SetWaitMeter(entries);
  }
  // A damaged index would leave every species after the damage unmarked.
  const bool walked = EndOfIndex();
  ui.ShowWaitMeter(false);
  if (!walked) {
    ui.ShowMess(SightingIndexWalkFault(sightings, kSpeciesKey, entries, engine::IsamError) +
                "\n\rThe seen marks would be incomplete and are left as they were. " +
                kRebuildIndexesAdvice);
    size_t at = 0;
    ForEach(state.WorldList, [&](SpeciesNode& node) { node.record.seen_mark = before[at++]; });
  }

  bool closed = keep_open || sightings.CloseSF();
  if (!closed) ui.ShowInfo("Can't close SF - SetSighted");
  if (!walked) {
    RestoreModeIndex(state);
    if (!closed) EndProgram(state);
    return false;
  }
  if (!state.RemarkOnOpen) RefreshCounts(state);
  CopyFromWorld(
      state, ui, state.NAList, "Bird missing in Master file - SS NA",
      [](MasterRecType& to, const MasterRecType& from) { to.seen_mark = from.seen_mark; });
  RecomputeAbaFlags(state, true);
  CopyFromWorld(
      state, ui, state.CLList, "Bird missing in Master file - SS CL",
      [](MasterRecType& to, const MasterRecType& from) { to.seen_mark = from.seen_mark; });
  RestoreModeIndex(state);
  Redraw(state);
  if (!closed) EndProgram(state);
  return closed;
}

bool SetSubListSighted(AppState& state, UiServices& ui, SightingFile& sightings, int k) {
  UseWorldIndex(state);

  const int last = CountChecklists(state);
  const int first_slot = k <= 15 ? k : 1;
  const int last_slot = k <= 15 ? k : last;
  struct SlotScope {
    uint16_t bit_word;
    std::unordered_set<int> places;
    SpeciesNode* cursor;
  };
  std::vector<SlotScope> slots;
  for (int s = first_slot; s <= last_slot && s >= 1 && s <= kCheckSlotCount; ++s) {
    PlaceList places = PlaceListSort(state.Places, state.CheckSlots[s].place_number);
    slots.push_back({static_cast<uint16_t>(state.CheckSlots[s].bit),
                     std::unordered_set<int>(places.begin(), places.end()),
                     state.WorldList.head()});
  }
  // One slot: its own bit, which after removals need not be bit k.
  const uint16_t slot_word =
      k >= 1 && k <= 15 ? static_cast<uint16_t>(state.CheckSlots[k].bit) : uint16_t{0};
  // Kept to be put back should the walk fail.
  std::vector<std::pair<uint16_t, uint8_t>> before;
  ForEach(state.WorldList, [&before](SpeciesNode& node) {
    before.emplace_back(node.record.seen_in_checklist, node.record.aba_seen);
  });
  ForEach(state.WorldList, [k, slot_word](SpeciesNode& node) {
    if (k <= 15) {
      node.record.seen_in_checklist &= static_cast<uint16_t>(~slot_word);
    } else {
      node.record.seen_in_checklist = 0;
    }
    node.record.aba_seen = 0;
  });
  SpeciesNode* aba_cursor = state.WorldList.head();

  const bool keep_open = state.ListingOpen;
  bool opened = sightings.OpenSF();
  if (!opened) ui.ShowInfo("Failed open SF SetSLS " + std::to_string(engine::IsamError));
  bool lost = false;
  // A damaged index or an unreadable record: the marks would be incomplete.
  std::string fault;
  if (opened) {
    engine::IsamFile file = sightings.SightFile();
    ui.WaitStage(wait_stages::kChecklistMarks);
    sightings.CountSightingRecords();
    ui.ShowWaitMeter(true);
    engine::ClearKey(file, kSpeciesKey);
    int32_t ref = 0;
    std::string key;
    std::array<uint8_t, kSightingRecSize> bytes{};
    int64_t count = 0;
    for (engine::NextKey(file, kSpeciesKey, ref, key); IsamOK && !lost;
         engine::NextKey(file, kSpeciesKey, ref, key)) {
      engine::GetRec(file, ref, bytes);
      if (!IsamOK) {
        fault = SightingRecordReadFault(sightings, ref, engine::IsamError);
        break;
      }
      const SightingRecType record = UnpackSighting(bytes.data());
      for (SlotScope& slot : slots) {
        if (slot.places.count(record.place) == 0) continue;
        SpeciesNode* node = Advance(slot.cursor, record.species);
        if (!node) {
          ui.ShowInfo("SetSubListSighted AdvanceMasterPointer");
          lost = true;
          break;
        }
        node->record.seen_in_checklist |= slot.bit_word;
      }
      if (lost) break;
      SpeciesNode* node = Advance(aba_cursor, record.species);
      if (!node) {
        ui.ShowInfo("SetSubListSighted AdvanceABAPointer");
        lost = true;
        break;
      }
      if (InSet(record.regions, kAbaArea)) node->record.aba_seen = 1;
      // The busy window lets pending events run as its meter moves.
      ui.SetWaitMeter(++count);
    }
    if (fault.empty() && !lost && !EndOfIndex())
      fault = SightingIndexWalkFault(sightings, kSpeciesKey, count, engine::IsamError);
    ui.ShowWaitMeter(false);
    if (!keep_open && !sightings.CloseSF()) ui.ShowInfo("Failed close SF SetSLS");
  }
  if (!fault.empty()) {
    ui.ShowMess(fault + "\n\rThe checklist marks would be incomplete and are left as they were. " +
                kRebuildIndexesAdvice);
    size_t at = 0;
    ForEach(state.WorldList, [&](SpeciesNode& node) {
      std::tie(node.record.seen_in_checklist, node.record.aba_seen) = before[at++];
    });
    RestoreModeIndex(state);
    return false;
  }
  if (lost) {
    // A species the World list lacks, or an index out of order: the marks
    // cannot be trusted. The file is closed before the program ends.
    ui.ShowInfo("Possible disk error.  For recovery....");
    ui.ShowInfo("Run QUILLO - click \"Emergency\" button");
    ui.ShowInfo("To protect your data, terminating Quillo");
    RestoreModeIndex(state);
    EndProgram(state);
    return false;
  }

  state.MasterChanged = true;
  if (state.CLInvoked) SelectChecklistBits(state);
  RefreshCounts(state);
  auto copy = [](MasterRecType& to, const MasterRecType& from) {
    to.seen_in_checklist = from.seen_in_checklist;
    to.aba_seen = from.aba_seen;
  };
  CopyFromWorld(state, ui, state.NAList, "Bird missing in Master-SSLS NA", copy);
  CopyFromWorld(state, ui, state.CLList, "Bird missing in Master-SSLS CL", copy);
  RestoreModeIndex(state);
  return opened;
}

void ClearSeenMarks(AppState& state) {
  for (SpeciesList* list : {&state.WorldList, &state.NAList, &state.CLList})
    ForEach(*list, [](SpeciesNode& node) {
      node.record.seen_mark = ' ';
      node.record.seen_in_checklist = 0;
      node.record.aba_seen = 0;
    });
  RefreshCounts(state);
}

void RecomputeAbaFlags(AppState& state, bool without_hawaii) {
  for (SpeciesList* list : {&state.WorldList, &state.NAList}) {
    ForEach(*list, [without_hawaii](SpeciesNode& node) {
      if (node.record.IsFamily()) return;
      uint32_t low = node.record.state_bits_low;
      if (without_hawaii) low &= ~kHawaiiBit;
      node.record.aba_species = (low != 0 || node.record.state_bits_high != 0) ? 1 : 0;
    });
    SpeciesNode* family = nullptr;
    ForEach(*list, [&family](SpeciesNode& node) {
      if (node.record.IsFamily()) {
        family = &node;
        family->record.aba_species = 0;
      } else if (family && node.record.aba_species) {
        family->record.aba_species = 1;
      }
    });
  }
}

void SelectChecklistBits(AppState& state) {
  const int bit = state.CLBit;
  for (SpeciesList* list : {&state.WorldList, &state.NAList, &state.CLList}) {
    ForEach(*list, [bit](SpeciesNode& node) {
      MasterRecType& r = node.record;
      if (BitTest(r.seen_in_checklist, bit))
        BitSet(r.seen_in_checklist, 0);
      else
        BitClear(r.seen_in_checklist, 0);
      if (BitTest(r.endemic_bits, bit))
        BitSet(r.endemic_bits, 0);
      else
        BitClear(r.endemic_bits, 0);
    });
  }
}

void ClearSelectBits(AppState& state) {
  ForEachActive(state, [](SpeciesNode& node) { BitClear(node.record.checklist_bits, 0); });
}

void InvertSelectBits(AppState& state, bool invoked_only) {
  const int bit = state.CLBit;
  ForEachActive(state, [&](SpeciesNode& node) {
    uint16_t& word = node.record.checklist_bits;
    word ^= 1u;
    if (invoked_only && !BitTest(word, bit)) BitClear(word, 0);
  });
}

void SelectABAOnly(AppState& state) {
  ForEachActive(state, [](SpeciesNode& node) {
    if (!node.record.aba_species) BitClear(node.record.checklist_bits, 0);
  });
}

}  // namespace quillo
