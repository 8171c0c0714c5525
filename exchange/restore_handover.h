#pragma once
// Handing a restore to the restorer program: which program, with which
// arguments, and what the main program does once it has ended.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The restorer: beside the running program first (an installed or built
// set of programs), else in the program folder. Empty when neither has it.
std::filesystem::path FindRestorerProgram(const std::filesystem::path& program_file_folder,
                                          const std::filesystem::path& prog_dir);
// The start error for a restorer found in neither folder, naming the
// program and both folders.
std::string RestorerMissingText(const std::filesystem::path& program_file_folder,
                                const std::filesystem::path& prog_dir);

// The argument list: the data-set folder without a trailing "/", as one
// argument (no shell, so no quoting).
std::vector<std::string> RestorerArguments(const std::filesystem::path& data_dir);

// Starts `program` with `arguments`, no shell between: 0 with the child's
// id in `child`, or the system's error number when it could not be started
// (missing, not executable, not a program, its interpreter missing).
int StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 int* child);
// True once the child has ended; it is then reaped.
bool ProgramEnded(int child);

// "Error running restore program <n> <system text>".
std::string SpawnErrorText(int system_error);

// What the launcher window shows before a start.
std::string SpawnLabelText(const std::filesystem::path& data_dir);

// After the restorer ran to its end: the settings are written as at a proper
// exit (with `record_window_state` putting the main window's place and font
// into the options first), the report page file is removed, the user is told
// that the program closes, and the program closes without further questions
// or saving, so that no file the restore replaced is used again in this run.
void FinishRestoreHandOver(AppState& state, UiServices& ui,
                           const std::function<void(OptionsRecType&)>& record_window_state);

}  // namespace quillo
