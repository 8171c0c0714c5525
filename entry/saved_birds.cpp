/*
 * Keeps the eight-entry saved-species list and its checks. Save fills the first empty entry
 * (species number 0) or pushes the list down when it is full, and Delete closes the gap it leaves.
 * SaveSpeciesForEdit refuses family headings. CheckSavedSpecies matches an entry against the open
 * World list by number and name. SavedSpecies ties the list to its window, to show the list after
 * a save and to pick one entry.
 */
#include "entry/saved_birds.h"

#include "core/files/master_record.h"

namespace quillo {

bool SavedSpeciesList::Empty() const {
  // Every entry is checked, not only the first.
  for (const SavedSpeciesEntry& entry : entries_)
    if (entry.species_number != 0) return false;
  return true;
}

void SavedSpeciesList::Save(int32_t number, const std::string& english_name) {
  int slot = 0;
  while (slot < kSavedSpeciesCount && entries_[slot].species_number != 0) ++slot;
  // When all eight are in use, entries 0..6 move to 1..7, the old eighth is lost and the new
  // species goes into row 0.
  if (slot == kSavedSpeciesCount) {
    for (int row = kSavedSpeciesCount - 1; row > 0; --row) entries_[row] = entries_[row - 1];
    slot = 0;
  }
  // The name is cut to kEnglishNameMax characters.
  entries_[slot] = {english_name.substr(0, kEnglishNameMax), number};
}

void SavedSpeciesList::Delete(int row) {
  if (row < 0 || row >= kSavedSpeciesCount || entries_[row].species_number == 0) return;
  for (int below = row; below < kSavedSpeciesCount - 1; ++below)
    entries_[below] = entries_[below + 1];
  // The rows below moved up one, so the last row is emptied.
  entries_[kSavedSpeciesCount - 1] = {};
}

bool SaveSpeciesForEdit(SavedSpeciesList& list, UiServices& ui, const SpeciesNode& node) {
  if (node.record.IsFamily()) {
    ui.ShowMess(
        "Can't save a family - select one of its species in the main list, then Utilities > "
        "Save Species for Edit (Ctrl+F3).");
    return false;
  }
  list.Save(node.record.species_number, node.record.english_name);
  return true;
}

SpeciesNode* CheckSavedSpecies(const AppState& state, UiServices& ui,
                               const SavedSpeciesEntry& entry) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    // Only the first species node with this number is judged. A different name stops the search
    // and fails; no later node is tried.
    if (node->record.IsFamily() || node->record.species_number != entry.species_number) continue;
    if (node->record.english_name == entry.english_name) return node;
    break;
  }
  ui.ShowMess(entry.english_name + " is not species " + std::to_string(entry.species_number) +
              " of this master checklist - save it again from the main screen.");
  return nullptr;
}

bool SavedSpecies::SaveSpeciesForEdit(UiServices& ui, const SpeciesNode& node) {
  // The list is shown only when the save succeeded, but the answer is true either way.
  if (quillo::SaveSpeciesForEdit(list_, ui, node)) window_.ShowSavedSpecies(list_);
  return true;
}

bool SavedSpecies::PickSavedSpecies(SavedSpeciesEntry& chosen) {
  if (list_.Empty()) return false;
  const int row = window_.SelectSavedSpecies(list_);
  // A window left with -1, or a pick of an empty row, empties `chosen` and refuses.
  if (row < 0 || list_.Entry(row).species_number == 0) {
    chosen = {};
    return false;
  }
  chosen = list_.Entry(row);
  return true;
}

}  // namespace quillo

namespace quillo {

SavedRowAction ActivateSavedRow(const SavedSpeciesList& list, int row, bool select_mode) {
  // Outside select mode the answer is always kNoReason, whatever the row. In select mode a row
  // outside 0..7, or an empty row, gives kNothing.
  if (!select_mode) return SavedRowAction::kNoReason;
  if (row < 0 || row >= kSavedSpeciesCount || list.Entry(row).species_number == 0)
    return SavedRowAction::kNothing;
  return SavedRowAction::kChoose;
}

}  // namespace quillo
