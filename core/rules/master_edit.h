#pragma once
// Changes to the master checklist in memory: a species or family heading
// added after an entry, an entry deleted, names edited, the marks of a
// checklist copied between the lists. Every change here sets MasterChanged
// and MasterDirty; the commands that make them write the file at once
// (SaveMasterEdit).
#include <string>

#include "core/app_state.h"
#include "core/ui/checklist_services.h"
#include "core/ui/ui_services.h"

namespace quillo {

enum MasterEntryKind : int { kFamilyEntry = 0, kSpeciesEntry = 1 };

// Walking back from `node` itself, the first species number; 0 when none.
int PreviousSpeciesNumber(const SpeciesNode* node);
// Walking forward from the node after `node`, the first species number; 0
// (and `none_follows` set) when no species follows.
int FollowingSpeciesNumber(const SpeciesNode* node, bool& none_follows);

// The number a species added between `previous` and `following` gets, so
// that the checklist's numbering keeps room on both sides; `at_end` when no
// species follows. 0 when there is no free number: the two are neighbours,
// the numbers are out of order, or the number would not fit the 16-bit field.
int ChooseSpeciesNumber(int previous, int following, bool at_end);

void NoFreeNumberMessage(UiServices& ui);

// Numbers the nodes of all three lists from 1 again.
void NumberListLines(AppState& state);

// Adds a family heading or a species after `node` of the World list (the
// active list whenever adding is allowed), asking for its names through
// `services.EditBirdName`. The new node, or null when refused or cancelled.
SpeciesNode* AddMasterEntry(AppState& state, UiServices& ui, const ChecklistServices& services,
                            SpeciesNode* node, MasterEntryKind kind);

enum class DeleteOutcome { kRefused, kCancelled, kKept, kDeleted };

// Deletes a species or heading of the World list, and its copies in the
// North America and checklist lists. During a family deletion nothing is
// asked and a species with records is kept (kKept) instead of refused.
DeleteOutcome DeleteMasterEntry(AppState& state, UiServices& ui, SpeciesNode* node,
                                bool family_deleting);

// Copies a node's edited names into the two lists other than the active one:
// for a species the node with its number, for a family row the first one
// whose English name was `old_english`.
void PropagateNameEdit(AppState& state, const SpeciesNode& edited, const std::string& old_english,
                       bool is_species);

// Puts the checklist-slot word of species `number` into its copy in the
// other list (World <-> North America); nothing in Checklist mode.
void CopySlotBitsToOtherList(AppState& state, int number, uint16_t slot_word);

// After marking the checklist of a state or province: offers to make the
// state bit of every species follow the checklist's bit. True when done.
bool TransferStateMarks(AppState& state, UiServices& ui);

}  // namespace quillo
