/*
 * Edits the three in-memory species lists: World, North America and checklist. They refer to the
 * same species by species number. An added species goes after a World node: the numbers of its
 * neighbours choose its own, its names come from the EditBirdName callback, and AfterListEdit
 * renumbers lines and rebuilds the index and counts. A deletion removes the copies in the other
 * two lists first, then the World node. Before each node is freed, every AppState pointer to it is
 * moved off. Name edits and checklist marks reach the other lists by species number, or for family
 * rows by names.
 */
#include "core/rules/master_edit.h"

#include <cassert>
#include <limits>

#include "core/files/states.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "core/text/flag_words.h"

namespace quillo {
namespace {

constexpr char kNoFreeNumber[] = "Can't add a record here.  No open species number.";

bool SameNames(const MasterRecType& a, const MasterRecType& b) {
  return a.english_name == b.english_name && a.genus == b.genus && a.epithet == b.epithet;
}

// The copy of `original` in another list: the same species number, or for a
// family row the first row with the same three names.
SpeciesNode* FindCopy(const SpeciesList& list, const MasterRecType& original) {
  for (SpeciesNode* node = list.head(); node; node = node->next) {
    if (original.IsFamily() ? node->record.IsFamily() && SameNames(node->record, original)
                            : node->record.species_number == original.species_number)
      return node;
  }
  return nullptr;
}

// Takes `node` out of `list` and frees it, after everything that points at
// it has been moved off: the window's view first, then the shared state.
void RemoveNode(AppState& state, SpeciesList& list, SpeciesNode* node) {
  // The view hears of the removal before any pointer is moved or the node freed.
  if (state.ListEvents) state.ListEvents->NodeRemoved(node);
  if (state.PickedNode == node) state.PickedNode = nullptr;
  // A removed end node moves the saved and current heads to its successor and the tails to its
  // predecessor.
  for (SpeciesNode** pointer : {&state.ListHead, &state.SavedListHead})
    if (*pointer == node) *pointer = node->next;
  for (SpeciesNode** pointer : {&state.ListTail, &state.SavedListTail})
    if (*pointer == node) *pointer = node->prev;
  list.Remove(node);
}

void CountOtherLists(AppState& state) {
  // The node count includes family rows; NASpeciesCount counts only species.
  state.NANodeCount = state.NAList.size();
  state.NASpeciesCount = 0;
  for (SpeciesNode* node = state.NAList.head(); node; node = node->next)
    if (!node->record.IsFamily()) ++state.NASpeciesCount;
  state.CLListCount = state.CLList.size();
}

// What follows every change of the World list's membership.
void AfterListEdit(AppState& state) {
  state.MasterChanged = true;
  state.MasterDirty = true;
  NumberListLines(state);
  BuildMasterIndex(state);
  RefreshCounts(state);
  CountOtherLists(state);
  if (state.ListEvents) state.ListEvents->ListEdited();
}

bool InsertMasterNode(AppState& state, const ChecklistServices& services, SpeciesNode* node,
                      MasterEntryKind kind, int number) {
  // Without a name editor the add is refused, the same as a cancel.
  if (!services.EditBirdName) return false;
  std::string english, genus, epithet;
  // The editor is told 0 for a species and 1 for a family heading.
  const int mode = kind == kSpeciesEntry ? 0 : 1;
  if (!services.EditBirdName(english, kEnglishNameMax, genus, kLatinNameMax, epithet, kLatinNameMax,
                             mode))
    return false;
  // A fresh record: not seen, on no checklist, state or area list.
  MasterRecType record;
  record.species_number = static_cast<int16_t>(number);
  record.english_name = english.substr(0, kEnglishNameMax);
  record.genus = genus.substr(0, kLatinNameMax);
  record.epithet = epithet.substr(0, kLatinNameMax);
  // Checked before the insert, because the insert changes the list's tail.
  const bool was_tail = node == state.WorldList.tail();
  state.WorldList.InsertAfter(node, record);
  // ListTail moves to the new node only if it pointed at `node` itself.
  if (was_tail && state.ListTail == node) state.ListTail = state.WorldList.tail();
  return true;
}

}  // namespace

int PreviousSpeciesNumber(const SpeciesNode* node) {
  // The walk starts at `node` itself, so a species node returns its own number.
  for (; node; node = node->prev)
    if (!node->record.IsFamily()) return node->record.species_number;
  return 0;
}

int FollowingSpeciesNumber(const SpeciesNode* node, bool& none_follows) {
  none_follows = false;
  // A null `node` gives 0 with `none_follows` set, the same as a node with only family rows after
  // it.
  for (node = node ? node->next : nullptr; node; node = node->next)
    if (!node->record.IsFamily()) return node->record.species_number;
  none_follows = true;
  return 0;
}

int ChooseSpeciesNumber(int previous, int following, bool at_end) {
  // Consecutive numbers leave no gap. For example, 120 and 121 give 0.
  if (!at_end && following == previous + 1) return 0;
  // An example of the choice: previous 123 and following 130 give tens 120, u 3 and v 0. Since 123
  // is not below 120, the second rule gives 125. Previous 121 and following 125 give 123.
  const int tens = previous / 10 * 10;
  const int u = previous % 10;
  const int v = following % 10;
  int number;
  if (at_end || previous < following - 10) {
    // At the end, or with a gap of more than ten, the next multiple of ten is taken. For example,
    // 120 with nothing after gives 130, and 120 before 140 also gives 130.
    number = tens + 10;
  } else if (u <= 3 && (v == 0 || v >= 6)) {
    number = tens + 5;
  } else if (u <= 1 && (v == 0 || v >= 5)) {
    number = tens + 3;
  } else if ((u == 4 || u == 5) && (v == 0 || v >= 8)) {
    number = tens + 7;
  } else {
    number = previous + 1;
  }
  // The number must keep the list in order and fit the record's field.
  if (number <= previous || (!at_end && number >= following)) return 0;
  if (number > std::numeric_limits<int16_t>::max()) return 0;
  return number;
}

void NoFreeNumberMessage(UiServices& ui) {
  ui.ShowMess(kNoFreeNumber);
}

void NumberListLines(AppState& state) {
  for (SpeciesList* list : {&state.WorldList, &state.NAList, &state.CLList}) {
    int16_t line = 0;
    // Each list is numbered from 1 independently.
    for (SpeciesNode* node = list->head(); node; node = node->next) node->line_number = ++line;
  }
}

SpeciesNode* AddMasterEntry(AppState& state, UiServices& ui, const ChecklistServices& services,
                            SpeciesNode* node, MasterEntryKind kind) {
  if (!node) return nullptr;
  // Adding works on the World list only, so the current head must be its head.
  assert(state.ListHead == state.WorldList.head());
  bool none_follows = false;
  const int previous = PreviousSpeciesNumber(node);
  const int following = FollowingSpeciesNumber(node, none_follows);
  // A node with only family rows after it counts as the end, so the next multiple of ten is used.
  const bool at_end = node == state.ListTail || none_follows;
  const bool at_head = node == state.ListHead;
  if (kind == kFamilyEntry) {
    // Nothing is added directly after the head. A family gets the no-number message here, and a
    // species gets number 0 below.
    if (at_head) {
      NoFreeNumberMessage(ui);
      return nullptr;
    }
    if (!InsertMasterNode(state, services, node, kFamilyEntry, 0)) return nullptr;
    AfterListEdit(state);
    // InsertAfter put the new record right after `node`, so this is the new node.
    return node->next;
  }
  const int number = at_head ? 0 : ChooseSpeciesNumber(previous, following, at_end);
  if (number == 0) {
    NoFreeNumberMessage(ui);
    return nullptr;
  }
  if (!InsertMasterNode(state, services, node, kSpeciesEntry, number)) return nullptr;
  AfterListEdit(state);
  ui.ShowMess(
      "To place the bird in the N.A. list, you need to\n\radd it to a state checklist with "
      "\"State CL.\"");
  return node->next;
}

DeleteOutcome DeleteMasterEntry(AppState& state, UiServices& ui, SpeciesNode* node,
                                bool family_deleting) {
  if (!node) return DeleteOutcome::kRefused;
  // The head row is never deleted; the messages suggest renaming it instead.
  if (node == state.ListHead) {
    ui.ShowMess("You can't delete the first item in the list");
    ui.ShowMess("You may want to rename it, instead.");
    return DeleteOutcome::kRefused;
  }
  // A seen mark of '*' means sightings refer to the species. A family deletion skips such a
  // species and carries on.
  if (node->record.seen_mark == '*') {
    if (family_deleting) return DeleteOutcome::kKept;
    ui.ShowMess(
        "Records are assigned to this species - can't delete it.\n\rDelete or re-assign the "
        "records first.");
    return DeleteOutcome::kRefused;
  }
  if (!family_deleting) {
    if (node->record.IsFamily())
      ui.ShowMess("Caution: deleting family names can affect the Jump Tables");
    // No is the safe answer; the flag is set right before the question it is for.
    ui.ConfirmNoDefault = true;
    // A "No" answer cancels without changing anything.
    if (!ui.Confirm("OK to  D E L E T E  " + node->record.english_name + "?"))
      return DeleteOutcome::kCancelled;
  }
  // The copies go first, while the original still tells which they are.
  const MasterRecType original = node->record;
  for (SpeciesList* other : {&state.NAList, &state.CLList})
    if (SpeciesNode* copy = FindCopy(*other, original)) RemoveNode(state, *other, copy);
  RemoveNode(state, state.WorldList, node);
  AfterListEdit(state);
  return DeleteOutcome::kDeleted;
}

void PropagateNameEdit(AppState& state, const SpeciesNode& edited, const std::string& old_english,
                       bool is_species) {
  SpeciesList* lists[] = {&state.WorldList, &state.NAList, &state.CLList};
  // The list array order, World, North America, checklist, is compared directly with ListMode to
  // skip the active list.
  const int active = state.ListMode;
  for (int i = 0; i < 3; ++i) {
    if (i == active) continue;
    for (SpeciesNode* node = lists[i]->head(); node; node = node->next) {
      const bool match = is_species
                             ? node->record.species_number == edited.record.species_number
                             : node->record.IsFamily() && node->record.english_name == old_english;
      if (!match) continue;
      node->record.english_name = edited.record.english_name;
      node->record.genus = edited.record.genus;
      node->record.epithet = edited.record.epithet;
      // Only the first match in each list is renamed.
      break;
    }
  }
}

void CopySlotBitsToOtherList(AppState& state, int number, uint16_t slot_word) {
  SpeciesList* other = nullptr;
  // In any other mode `other` stays null and nothing is copied.
  if (state.ListMode == kNorthAmericaMode) other = &state.WorldList;
  if (state.ListMode == kWorldMode) other = &state.NAList;
  if (!other) return;
  for (SpeciesNode* node = other->head(); node; node = node->next) {
    if (!node->record.IsFamily() && node->record.species_number == number) {
      // The whole slot word replaces the copy's word, and only at the first species node with this
      // number.
      node->record.checklist_bits = slot_word;
      return;
    }
  }
}

bool TransferStateMarks(AppState& state, UiServices& ui) {
  std::string code;
  // The checklist's place must resolve to a state code that has an index from 1 to kStateCount.
  if (!StateCodeOfPlace(state, state.CLPlace, code)) return false;
  const int s = StateCodeIndex(code);
  if (s < 1 || s > kStateCount) return false;
  // The name is cut to 66 characters and the whole question to 84.
  const std::string question =
      ("OK to transfer changes to PERMANENT " + state.CLName.substr(0, 66) + " checklist? (Y/N) ")
          .substr(0, 84);
  ui.ConfirmNoDefault = true;
  if (!ui.Confirm(question)) return false;
  for (SpeciesList* list : {&state.WorldList, &state.NAList}) {
    for (SpeciesNode* node = list->head(); node; node = node->next) {
      // States 1 to 32 use the low word, the rest the high word. For example, state 35 is bit 2 of
      // state_bits_high.
      uint32_t& word = s <= 32 ? node->record.state_bits_low : node->record.state_bits_high;
      const uint32_t bit = 1u << ((s - 1) % 32);
      // Every node of both lists, family rows included, takes the checklist's bit: set where it is
      // marked, cleared where it is not.
      if (BitTest(node->record.checklist_bits, state.CLBit)) {
        word |= bit;
      } else {
        word &= ~bit;
      }
    }
  }
  RecomputeAbaFlags(state, true);
  state.MasterChanged = true;
  state.MasterDirty = true;
  return true;
}

}  // namespace quillo
