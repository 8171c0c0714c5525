#pragma once
// Handing a restore to the restorer program: which program, with which
// arguments, and what the main program does once it has ended.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "exchange/restorer_report.h"

namespace quillo {

// The restorer: beside the running program first (an installed or built
// set of programs), else in the program folder. Empty when neither has it.
std::filesystem::path FindRestorerProgram(const std::filesystem::path& program_file_folder,
                                          const std::filesystem::path& prog_dir);
// The start error for a restorer found in neither folder, naming the
// program and both folders, and what to do.
std::string RestorerMissingText(const std::filesystem::path& program_file_folder,
                                const std::filesystem::path& prog_dir);
// The start error for `program`, which could not be started, and what to do;
// an empty `program` was found nowhere.
std::string RestorerStartErrorText(int system_error, const std::filesystem::path& program);

// The argument list: the data-set folder without a trailing "/", as one
// argument (no shell, so no quoting); with a request, the report's
// arguments after it (restorer_report.h).
std::vector<std::string> RestorerArguments(const std::filesystem::path& data_dir);
std::vector<std::string> RestorerArguments(const std::filesystem::path& data_dir,
                                           const ReportRequest& report);

// Starts `program` with `arguments`, no shell between: 0 with the child's
// id in `child`, or the system's error number when it could not be started
// (missing, not executable, not a program, its interpreter missing).
int StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 int* child);
// True once the child has ended; it is then reaped, and `wait_status` gets
// how it ended (nothing when another waiter reaped it first).
bool ProgramEnded(int child, std::optional<int>* wait_status = nullptr);

// What the restorer did to the data-set folder it was started on, told to
// quillo by its exit code. Only the codes of RestorerExitCode say so: a
// restorer that was killed, crashed or ended with any other code may have
// changed the data set.
enum class RestorerEnd {
  kNothingRestored,  // the folder is as it was: no restore into it, or each one
                     // refused before writing or put back whole
  kRestored,         // the last restore that changed it succeeded
  kRestoreFailed,    // the last restore that may have changed it failed
  kUnknown,
};
int RestorerExitCode(RestorerEnd end);
// The end a wait status tells; kUnknown without one.
RestorerEnd RestorerEndOf(const std::optional<int>& wait_status);
// Whether quillo must close rather than go on with the data set it holds.
bool DataSetMayHaveChanged(RestorerEnd end);

// What the restorer's report says of the folders other than the open data
// set `data_dir`.
struct OtherRestores {
  bool known = false;  // a report of this run was read
  std::vector<std::filesystem::path> restored, failed;
  // The data set of the program folder last restored, which quillo can
  // open; empty when none was.
  std::string to_open;
};
OtherRestores OtherRestoresOf(const std::optional<RestorerReport>& report,
                              const std::filesystem::path& data_dir,
                              const std::filesystem::path& prog_dir);

// "Error running restore program <n> <system text>".
std::string SpawnErrorText(int system_error);

// Where the launcher window stands; its two lines say what is true then.
enum class LauncherStage { kReady, kRunning, kNotStarted, kEnded };
// The first line, naming the data set: "Quillo Data RESTORE Facility --
// Ready to Restore - "<folder>"" and its likes. `end` counts for kEnded only.
std::string SpawnLabelText(const std::filesystem::path& data_dir,
                           LauncherStage stage = LauncherStage::kReady,
                           RestorerEnd end = RestorerEnd::kUnknown);
// The second line.
std::string WaitLabelText(LauncherStage stage, RestorerEnd end = RestorerEnd::kUnknown,
                          bool other_restored = false);
// The one message when the restorer has ended: what it did to the data set,
// and to others, and whether quillo goes on or closes. When quillo goes on
// and may open a data set restored, it ends in the question whether to open
// it now.
std::string RestorerEndText(RestorerEnd end, const std::filesystem::path& data_dir,
                            const OtherRestores& others);
// The same, for a restorer whose report said that it restored nowhere else.
std::string RestorerEndText(RestorerEnd end, const std::filesystem::path& data_dir);
// Whether the end's message asks to open a data set restored.
bool OffersToOpen(RestorerEnd end, const OtherRestores& others);

// When "REBUILD.NOW" of the data set was last changed; nothing when it is not
// there. Taken before the restorer starts: a restore into the data set that
// finishes leaves a new one.
std::optional<std::filesystem::file_time_type> RebuildRequestTime(
    const std::filesystem::path& data_dir);
// A restorer that ended without saying what it did (killed or crashed in its
// window): quillo puts right what it left in the data set at once, as the
// next opening would (a restore cut short is finished, or undone), and
// learns from that whether the data set changed. The end it gives is
// kNothingRestored (quillo goes on with the data set), kRestored (a restore
// was finished, or one before in the same run had changed the data set:
// quillo closes) or kUnknown (what was left could not be put right: quillo
// closes, and the next opening tries again); `text` is the one message.
RestorerEnd SettleUnsaidRestorerEnd(
    const std::filesystem::path& data_dir,
    const std::optional<std::filesystem::file_time_type>& request_before, std::string& text);

// After a restorer that may have changed the data set: the settings are
// written as at a proper exit (with `record_window_state` putting the main
// window's place and font into the options first), the report page file is
// removed, and the program closes without further questions, messages or
// saving, so that no file the restore replaced is used again in this run.
// The launcher has told the user already.
void FinishRestoreHandOver(AppState& state, UiServices& ui,
                           const std::function<void(OptionsRecType&)>& record_window_state);

}  // namespace quillo
