#pragma once
// What quillo does between its start and the first painted species list:
// the screen check, the settings, the data sets, the guard against an older
// installation, and the reference and data-set files in their fixed order.
// The sighting file and the one-time fixes belong to the data set's full
// opening, which is not part of this.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/checklist_services.h"
#include "core/ui/ui_services.h"
#include "mainwin/jump_table.h"

namespace quillo {

inline constexpr int kMinimumScreenWidth = 1024;

// The available area of the screen the window opens on.
struct ScreenArea {
  int width = 0;
  int height = 0;
  int dots_per_inch = 96;
};

// False after the notices when the screen is narrower than 1024 pixels.
bool CheckScreen(UiServices& ui, const ScreenArea& screen);
// At least 1024 wide and less than 768 high.
bool IsCompactScreen(const ScreenArea& screen);

// A program folder that still holds an older installation's files.
bool OlderInstallation(const std::filesystem::path& prog_dir);

struct StartUpResult {
  bool ok = false;
  std::vector<std::string> data_sets;
  // What putting right the work left unfinished on the data set did, for
  // the opening's message.
  std::vector<std::string> notices;
  // The works that a program killed while writing a file cut short, one line
  // each, for the same message.
  std::vector<std::string> cut_writes;
  // The data set the start-up preference names. The one opened differs
  // when the last run left another open (a restore or a conversion into it,
  // or a stop before the run's proper end).
  std::string start_up_data_set;
};

// Finishes or undoes what a program left unfinished on `data_dir` (a lift, a
// restore, a master-checklist maintenance) and removes the preview's page
// file a stop left there, and the staging files of dead writes in it
// (staged_writes.h). What was done goes to `notices`;
// a failure is shown. False when the data set must not be opened. The
// converter, which holds the data set's lock itself, passes `lock_held`.
bool ResolveInterruptedWork(const std::filesystem::path& data_dir, UiServices& ui,
                            std::vector<std::string>& notices, bool lock_held = false);

// Loads the start-up data set of state.ProgDir into `state`, ready to show
// its World list. False after a message when the program cannot go on.
// `progress` receives the master checklist's load in percent.
StartUpResult LoadStartUpDataSet(AppState& state, UiServices& ui, JumpTableModel& jump,
                                 const ChecklistServices& checklists,
                                 const std::function<void(int)>& progress = {});

}  // namespace quillo
