/*
 * Works on the active list, the range ListHead..ListTail of one of the three lists, chosen by the
 * mode setters through MakeActive. FindMasterRecord answers from MasterIndex, the map from species
 * number to node, and ends the program for a number the range lacks. UseWorldIndex and
 * RestoreModeIndex go in pairs: the first saves the active range and indexes the World list, the
 * second puts the saved range back and reindexes it. In World Mode both do nothing. The caption
 * counts always come from the World list, whatever the mode.
 */
#include "core/rules/taxon_lists.h"

#include "core/text/flag_words.h"
#include "core/text/text_helpers.h"
#include "core/ui/program_end.h"

namespace quillo {
namespace {

// The first node of the active range that is not a family row; null when the range holds only
// families or is empty.
SpeciesNode* FirstSpecies(const AppState& state) {
  for (SpeciesNode* node = state.ListHead; node; node = node->next) {
    if (!node->record.IsFamily()) return node;
    if (node == state.ListTail) break;
  }
  return nullptr;
}

}  // namespace

const std::array<const char*, 5> SubfamilyHeadings = {
    "PHASIANIDAE: TETRAONINAE", "PHASIANIDAE: MELEAGRIDIN", "PHASIANIDAE: NUMIDINAE",
    "LARIDAE: STERNINAE", "LARIDAE: RYNCHOPINAE"};

bool IsSubfamilyHeader(const std::string& text) {
  // Blanks are trimmed first; the comparison is then exact.
  std::string trimmed = TrimBlanks(text);
  for (const char* heading : SubfamilyHeadings)
    if (trimmed == heading) return true;
  return false;
}

void BuildMasterIndex(AppState& state) {
  state.MasterIndex.clear();
  state.ActiveNodeCount = 0;
  for (SpeciesNode* node = state.ListHead; node; node = node->next) {
    // The count includes family rows, but only species go into the index; for a repeated species
    // number emplace keeps the first node.
    ++state.ActiveNodeCount;
    if (!node->record.IsFamily()) state.MasterIndex.emplace(node->record.species_number, node);
    if (node == state.ListTail) break;
  }
}

SpeciesNode* FindMasterRecord(AppState& state, UiServices& ui, int k) {
  auto found = state.MasterIndex.find(static_cast<int16_t>(k));
  // The lookup key is k narrowed to 16 bits, so the key is compared with k itself: k = 65537
  // narrows to 1 and must not take species 1's node.
  if (found != state.MasterIndex.end() && k == found->first) return found->second;

  SpeciesNode* first = FirstSpecies(state);
  // Three failures: no species at all, k below the lowest species number (such as 0), or k inside
  // the range but absent.
  if (!first) {
    ui.ShowMess("FindMasterRecord 2, species outside range of index.");
  } else if (k < first->record.species_number) {
    // The name and its line break are cut to 38 characters, so the 7 characters of "Passed "
    // always fit within the 45.
    std::string text = (first->record.english_name + "\n\r").substr(0, 38);
    text = (text + "Passed ").substr(0, 45);
    text += RightAligned(first->record.species_number, 4) + " - Looking for " + RightAligned(k, 4);
    ui.ShowInfo(text);
    ui.ShowInfo("FindMasterRecord 1, Bird number 0 in Sighting File");
    ui.ShowInfo(
        "Master Checklist corrupted, hard drive error,\n\ror files of different data sets "
        "switched.");
  } else {
    ui.ShowMess("FindMasterRecord 3 - Bird in Sighting File not in Master List" +
                RightAligned(k, 6));
    // The node the lookup would have walked to: the next species above k.
    SpeciesNode* above = state.ListTail;
    // The walk starts at the first species; `above` stays ListTail when no species number exceeds
    // k.
    for (SpeciesNode* node = first; node; node = node->next) {
      if (node->record.species_number > k) {
        above = node;
        break;
      }
      if (node == state.ListTail) break;
    }
    std::string text = state.ListHead->record.english_name +
                       " end = " + (above ? above->record.english_name : std::string());
    ui.ShowMess(text.substr(0, 79));
  }
  // The sighting file and the master checklist do not belong together: any
  // further work could write wrong marks or records, so the run ends here.
  EndProgram(state);
  return nullptr;
}

SpeciesNode* MoveBack(SpeciesNode* node, int count) {
  // Stops early at the head or at a null node; a count of 0 or less returns `node` itself.
  for (int i = 0; i < count && node && node->prev; ++i) node = node->prev;
  return node;
}

namespace {

void MakeActive(AppState& state, SpeciesList& list, ListModeType mode) {
  // The range must be set before BuildMasterIndex walks it, and the listener is told last, once
  // index and counts are current.
  state.ListHead = list.head();
  state.ListTail = list.tail();
  state.ListMode = mode;
  BuildMasterIndex(state);
  RefreshCounts(state);
  if (state.ListEvents) state.ListEvents->ActiveListChanged();
}

}  // namespace

void SetWorldMode(AppState& state) {
  MakeActive(state, state.WorldList, kWorldMode);
}

void SetChecklistMode(AppState& state) {
  // With no checklist list built, the mode and active list stay as they were.
  if (state.CLList.empty()) return;
  MakeActive(state, state.CLList, kChecklistMode);
}

void SetNorthAmericaMode(AppState& state) {
  MakeActive(state, state.NAList, kNorthAmericaMode);
}

void UseWorldIndex(AppState& state) {
  if (state.ListMode == kWorldMode) return;
  // The saved range is only touched outside World Mode, matching RestoreModeIndex, which restores
  // only then.
  state.SavedListHead = state.ListHead;
  state.SavedListTail = state.ListTail;
  state.ListHead = state.WorldList.head();
  state.ListTail = state.WorldList.tail();
  BuildMasterIndex(state);
}

void RestoreModeIndex(AppState& state) {
  if (state.ListMode == kWorldMode) return;
  state.ListHead = state.SavedListHead;
  state.ListTail = state.SavedListTail;
  BuildMasterIndex(state);
}

void RefreshCounts(AppState& state) {
  state.SpeciesCount = state.SeenCount = state.NASeenCount = 0;
  state.CLSpeciesCount = state.CLSeenCount = state.CLEndemicCount = 0;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    const MasterRecType& r = node->record;
    if (r.IsFamily()) continue;
    ++state.SpeciesCount;
    if (r.seen_mark == '*') ++state.SeenCount;
    if (r.aba_seen) ++state.NASeenCount;
    // Checklist counts stay 0 unless a checklist is invoked; each tests the invoked checklist's
    // bit in its own bit set.
    if (state.CLInvoked) {
      if (BitTest(r.checklist_bits, state.CLBit)) ++state.CLSpeciesCount;
      if (BitTest(r.seen_in_checklist, state.CLBit)) ++state.CLSeenCount;
      if (BitTest(r.endemic_bits, state.CLBit)) ++state.CLEndemicCount;
    }
  }
}

int CountChecklists(const AppState& state) {
  // Slots are numbered from 1: with slots 1 to 3 defined and slot 4's place number 0 the result is
  // 3; with none empty it is kCheckSlotCount.
  for (int slot = 1; slot <= kCheckSlotCount; ++slot)
    if (state.CheckSlots[slot].place_number == 0) return slot - 1;
  return kCheckSlotCount;
}

bool MasterHasNASpecies(const AppState& state) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    const std::string& name = node->record.english_name;
    // An exact match of the English name on any row of the World list.
    if (name == "Wood Duck" || name == "Bald Eagle") return true;
  }
  return false;
}

}  // namespace quillo
