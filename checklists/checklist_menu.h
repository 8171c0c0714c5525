#pragma once
// The checklist slots and the invoked checklist: up to 15 checklists, each
// the species of one area place, each owning one bit (1..15) of the
// membership, seen and endemic words of every species. Add fills a new
// checklist from what the data set holds, Remove frees its bit, Invoke makes
// one the current checklist (Checklist Mode, the seen-in-area marks of
// sighting entry, the counts), Mark starts marking it by hand in the main
// list. The "Checklists" window only shows this.
#include <string>

#include "checklists/checklist_files.h"
#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Number of used slots: those before the first empty one.
int ChecklistCount(const AppState& state);
// The lowest bit number 1..15 no slot uses; 0 when all are taken (or when
// the slots are damaged so that none can be trusted to be free).
int FirstFreeChecklistBit(const AppState& state, UiServices& ui);
// Clears bit k of the membership, seen and endemic words of every World and
// North America species.
void ClearChecklistBit(AppState& state, int k);
void ClearInvokedChecklist(AppState& state);
// The Checklist Mode list of the invoked checklist; false when it is empty
// or shorter than one page of the main list (44 entries).
bool BuildChecklistMode(AppState& state, UiServices& ui);
constexpr int kChecklistModeMinimum = 44;

// Makes slot 1..15 the invoked checklist. A slot beyond the used ones only
// ends marking mode.
void InvokeChecklist(AppState& state, UiServices& ui, SightingFile& sightings, int slot);

// The commands of the "Checklists" window. Rows are 0-based, slots 1-based.
class ChecklistMenu {
 public:
  ChecklistMenu(AppState& state, UiServices& ui, SightingFile& sightings)
      : state_(state), ui_(ui), sightings_(sightings) {}

  void Activate();
  // The place name shown in grid row `row` (empty for an empty slot).
  std::string RowText(int row) const;
  int SelectedRow() const { return selected_row_; }
  void SelectRow(int row) { selected_row_ = row; }

  // True when a checklist was added.
  bool Add();
  // True when the selected checklist was removed.
  bool Remove();
  // Invokes the selected checklist; the window closes afterwards.
  void Invoke();
  enum class MarkOutcome { kNothing, kRefused, kMarking, kFromFile };
  // Marks the selected checklist from a checklist backup file when the user
  // wants that and the data set holds one; otherwise starts marking it by
  // hand (the window then closes).
  MarkOutcome Mark();
  // What the marking from a backup file asks of the windows.
  void SetBackupHooks(BackupMarkHooks hooks) { backup_hooks_ = std::move(hooks); }
  // Leaves any invoked checklist; the window closes afterwards.
  void Quit();

 private:
  std::string SlotName(int slot) const;
  void MarkFromFile(int slot);

  AppState& state_;
  UiServices& ui_;
  SightingFile& sightings_;
  int selected_row_ = 0;
  BackupMarkHooks backup_hooks_;
};

}  // namespace quillo
