#pragma once
// The saved-species list: up to eight species the user puts aside from the
// main window, to pick one later when a sighting record's species is changed.
// It lives for the whole run and is not cleared when the data set changes,
// so a species is checked against the current master checklist when used.
#include <array>
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

constexpr int kSavedSpeciesCount = 8;

struct SavedSpeciesEntry {
  std::string english_name;    // at most 36 characters
  int32_t species_number = 0;  // 0: an empty entry
  bool operator==(const SavedSpeciesEntry&) const = default;
};

class SavedSpeciesList {
 public:
  const SavedSpeciesEntry& Entry(int row) const { return entries_[row]; }  // row 0..7
  bool Empty() const;
  // Into the first empty entry; when all are in use the list moves down one
  // place, the last entry is lost and the species becomes the first.
  void Save(int32_t number, const std::string& english_name);
  // An entry in use is taken out and the ones below move up; an empty row
  // changes nothing.
  void Delete(int row);

 private:
  std::array<SavedSpeciesEntry, kSavedSpeciesCount> entries_{};
};

// The main window's "Save Species for Edit": refuses a family heading.
bool SaveSpeciesForEdit(SavedSpeciesList& list, UiServices& ui, const SpeciesNode& node);

// The World node that `entry` names in the master checklist now open: same
// species number and English name. Null (after a message) when the entry
// came from another data set or the species was renamed or deleted since.
SpeciesNode* CheckSavedSpecies(const AppState& state, UiServices& ui,
                               const SavedSpeciesEntry& entry);

// What the saved-species window does for the logic: shows the list to look
// at (SaveSpeciesForEdit) or to pick from. The window layer implements it.
class SavedSpeciesWindow {
 public:
  virtual ~SavedSpeciesWindow() = default;
  // Shows the list for looking and deleting only.
  virtual void ShowSavedSpecies(SavedSpeciesList& list) = 0;
  // Select mode: the row chosen, or -1 when left without a choice.
  virtual int SelectSavedSpecies(SavedSpeciesList& list) = 0;
};

// The list with its window, as the main window and the record editor use it.
class SavedSpecies {
 public:
  explicit SavedSpecies(SavedSpeciesWindow& window) : window_(window) {}
  SavedSpeciesList& List() { return list_; }
  // Saves the species and shows the list; always true, as the menu expects.
  bool SaveSpeciesForEdit(UiServices& ui, const SpeciesNode& node);
  // True with the chosen entry; false when the list is empty (`chosen` as it
  // was) or the window was left without a choice (`chosen` emptied).
  bool PickSavedSpecies(SavedSpeciesEntry& chosen);

 private:
  SavedSpeciesWindow& window_;
  SavedSpeciesList list_;
};

}  // namespace quillo

namespace quillo {

// A double click or Enter on a row of the window (and OK in select mode).
enum class SavedRowAction { kChoose, kNothing, kNoReason };
SavedRowAction ActivateSavedRow(const SavedSpeciesList& list, int row, bool select_mode);
inline constexpr char kNoReasonToSelect[] = "No reason to select at this time.";

}  // namespace quillo
