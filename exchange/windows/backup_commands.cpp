#include "exchange/windows/backup_commands.h"

#include "core/files/master_file.h"
#include "core/files/places_file.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/ui/wait_stages.h"
#include "exchange/backup_dialog.h"
#include "exchange/restore_handover.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/spawn_window.h"

namespace quillo {

void BackupDataCommand(AppState& state, UiServices& ui, QWidget* parent) {
  // A full disk is told once, with the window's own files, when the window
  // is up: the backup may still go to another drive. The changes stay in
  // memory, saved at the next save as before.
  std::vector<UnwrittenFile> no_room;
  auto unless_no_room = [&](const char* name, const char* what) {
    return [&no_room, &state, name, what](const ReplaceResult& result) {
      if (!NoRoomLeft(result.cause)) return false;
      no_room.push_back({FileInFolder(state.DataDir, name), what});
      return true;
    };
  };
  ui.WaitOn(wait_stages::kSaveBeforeBackup);
  if (state.MasterChanged) {
    SaveMasterOrLeave(state, ui,
                      unless_no_room(file_names::kMaster,
                                     "the latest changes of the master checklist; the backup "
                                     "holds it as last saved"));
  }
  if (state.PlacesChanged) {
    SavePlacesOrLeave(
        state, ui,
        unless_no_room(file_names::kPlaces,
                       "the latest changes of the places; the backup holds them as last saved"));
  }
  ui.WaitOff();
  ShowBackupDialog(state, ui, parent, std::move(no_room));
}

std::string RestoreDataCommand(AppState& state, UiServices& ui, QWidget* parent,
                               const std::function<void(OptionsRecType&)>& record_window_state,
                               const std::function<void(bool)>& hand_over) {
  std::string to_open;
  if (!RunRestorer(state, ui, parent, &to_open, hand_over)) return to_open;
  FinishRestoreHandOver(state, ui, record_window_state);
  return {};
}

}  // namespace quillo
