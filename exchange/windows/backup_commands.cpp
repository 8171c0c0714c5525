#include "exchange/windows/backup_commands.h"

#include "core/files/master_file.h"
#include "core/files/places_file.h"
#include "exchange/restore_handover.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/spawn_window.h"

namespace quillo {

void BackupDataCommand(AppState& state, UiServices& ui, QWidget* parent) {
  ui.WaitOn();
  if (state.MasterChanged) SaveMaster(state, ui);
  if (state.PlacesChanged) SavePlaces(state, ui);
  ui.WaitOff();
  ShowBackupDialog(state, ui, parent);
}

void RestoreDataCommand(AppState& state, UiServices& ui, QWidget* parent,
                        const std::function<void(OptionsRecType&)>& record_window_state) {
  if (!RunRestorer(state, ui, parent)) return;
  FinishRestoreHandOver(state, ui, record_window_state);
}

}  // namespace quillo
