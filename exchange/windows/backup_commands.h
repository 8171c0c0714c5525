#pragma once
// The main window's backup and restore commands.
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

class QWidget;

namespace quillo {

// "Back Up Data . . . " and the BackUp menu: the changed master checklist and
// places are saved first, so the files on disk are current, then the backup
// window opens.
void BackupDataCommand(AppState& state, UiServices& ui, QWidget* parent = nullptr);

// "Restore Data . . . ": hands the data set to the restorer and waits; when
// the restorer may have changed the data set, saves the settings
// (`record_window_state` puts the main window's place and font into the
// options) and closes the program. When it restored nothing into it, quillo
// goes on; the answer is then the data set the restorer restored that the
// user chose to open now, or empty. `hand_over` lets go of the data set while
// the restorer runs, and holds it again after (TSpawnForm::HandOverWith).
std::string RestoreDataCommand(
    AppState& state, UiServices& ui, QWidget* parent = nullptr,
    const std::function<void(OptionsRecType&)>& record_window_state = {},
    const std::function<void(bool handed_over)>& hand_over = {});

}  // namespace quillo
