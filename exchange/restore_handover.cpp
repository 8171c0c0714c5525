/*
 * Hands the open data set over to a separate restore program and reads back how it ended.
 * StartProgram spawns the program with RestorerArguments and yields a child id that ProgramEnded
 * polls without blocking. The wait status it keeps goes to RestorerEndOf. An end the exit code
 * does not settle goes to SettleUnsaidRestorerEnd, which compares the rebuild request's time with
 * one taken earlier by RebuildRequestTime. OtherRestoresOf reads the restorer's report about other
 * folders; the end and that report choose the window labels and the closing text, and
 * FinishRestoreHandOver saves the options and asks the program to close.
 */
#include "exchange/restore_handover.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files/options.h"
#include "core/files/restore_record.h"
#include "core/io/companion_programs.h"
#include "core/io/data_set_folders.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/path_text.h"
#include "exchange/message_path.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {
// The menu item that starts the restorer again.
constexpr char kRestoreCommand[] = "Utilities > Restore Data";
}  // namespace

fs::path FindRestorerProgram(const fs::path& program_file_folder, const fs::path& prog_dir) {
  return FindCompanionProgram(file_names::kRestorerProgram, program_file_folder, prog_dir);
}

// ENOENT is used as the error because it is what a missing program file gives; the text also names
// where the program was looked for.
std::string RestorerMissingText(const fs::path& program_file_folder, const fs::path& prog_dir) {
  return SpawnErrorText(ENOENT) + "\n\rThe restore program (" +
         std::string(file_names::kRestorerProgram) + ") was looked for " +
         CompanionSearchText(program_file_folder, prog_dir) + ".\n\r" +
         CompanionMissingStepText(file_names::kRestorerProgram, program_file_folder,
                                  kRestoreCommand);
}

// An empty path means no program was found, so the text speaks of a missing file rather than one
// that failed to start.
std::string RestorerStartErrorText(int system_error, const fs::path& program) {
  if (program.empty()) {
    return SpawnErrorText(system_error) + "\n\rThe restore program (" +
           std::string(file_names::kRestorerProgram) + ") was not found.\n\r" +
           CompanionMissingStepText(file_names::kRestorerProgram, {}, kRestoreCommand);
  }
  return SpawnErrorText(system_error) + "\n\rThe restore program " + PathText(program) +
         " could not be started.\n\r" +
         CompanionBrokenStepText(file_names::kRestorerProgram, program, kRestoreCommand);
}

std::vector<std::string> RestorerArguments(const fs::path& data_dir) {
  return {FolderText(data_dir)};
}

// Four words in order: the data folder, the report option, the report file and the run value.
std::vector<std::string> RestorerArguments(const fs::path& data_dir, const ReportRequest& report) {
  return {FolderText(data_dir), kReportArgument, report.file.string(), report.run};
}

// The program path becomes argv[0], and the argv pointers point into words, which outlives the
// spawn call. posix_spawn takes the path as given, with no PATH search, and passes the current
// environment. The result is 0 or an errno value, and *child is written only on success.
int StartProgram(const fs::path& program, const std::vector<std::string>& arguments, int* child) {
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The C library reports a failed exec (its errno) as the result here.
  int code = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (code != 0) return code;
  *child = pid;
  return 0;
}

// WNOHANG makes this a poll: a running child gives 0 and so false. A call interrupted by a signal
// is retried. ECHILD, as after a child already reaped by an earlier call, also counts as ended but
// leaves no status, so the status must be kept from the first call that returns true.
bool ProgramEnded(int child, std::optional<int>* wait_status) {
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(child, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (wait_status) {
    if (done == child) {
      *wait_status = status;
    } else {
      wait_status->reset();
    }
  }
  return done == child || (done < 0 && errno == ECHILD);
}

namespace {

// Exit codes of the restorer; 0 stays what a program that did its work ends
// with. Any other code, and a signal, leave the restorer's doing unknown.
constexpr int kRestoredExit = 0;
// Exit 1 is what RestorerExitCode gives for an unknown end; RestorerEndOf maps it back to kUnknown
// like every unlisted code.
constexpr int kNothingRestoredExit = 3;
constexpr int kRestoreFailedExit = 4;
constexpr int kUnknownExit = 1;

std::string QuotedFolder(const fs::path& data_dir) {
  return "\"" + PathText(FolderText(data_dir)) + "\"";
}

constexpr char kClosesText[] =
    "Quillo closes when you close this window, so that it goes on with no file that the "
    "restore may have replaced.";
constexpr char kRebuiltNextText[] =
    " The next time you open the data set, its sighting file indexes are rebuilt.";

}  // namespace

int RestorerExitCode(RestorerEnd end) {
  switch (end) {
    case RestorerEnd::kRestored:
      return kRestoredExit;
    case RestorerEnd::kNothingRestored:
      return kNothingRestoredExit;
    case RestorerEnd::kRestoreFailed:
      return kRestoreFailedExit;
    case RestorerEnd::kUnknown:
      break;
  }
  return kUnknownExit;
}

RestorerEnd RestorerEndOf(const std::optional<int>& wait_status) {
  // No status (the child was not reaped here) or an end by signal gives kUnknown.
  if (!wait_status || !WIFEXITED(*wait_status)) return RestorerEnd::kUnknown;
  switch (WEXITSTATUS(*wait_status)) {
    case kRestoredExit:
      return RestorerEnd::kRestored;
    case kNothingRestoredExit:
      return RestorerEnd::kNothingRestored;
    case kRestoreFailedExit:
      return RestorerEnd::kRestoreFailed;
    default:
      return RestorerEnd::kUnknown;
  }
}

// Failed and unknown ends count as possible changes too; only kNothingRestored, exit code 3, says
// the data set is untouched.
bool DataSetMayHaveChanged(RestorerEnd end) {
  return end != RestorerEnd::kNothingRestored;
}

OtherRestores OtherRestoresOf(const std::optional<RestorerReport>& report, const fs::path& data_dir,
                              const fs::path& prog_dir) {
  // Without a report, known stays false and both lists stay empty.
  OtherRestores others;
  if (!report) return others;
  others.known = true;
  // A later qualifying folder replaces an earlier one in to_open, so it names the last data set of
  // the program folder restored in the report's order.
  for (const ReportedFolder& entry : report->folders) {
    const fs::path folder = FolderText(entry.folder);
    // The exit code speaks of the open data set.
    if (SameFolder(folder, data_dir)) continue;
    if (!entry.restored) {
      others.failed.push_back(folder);
      continue;
    }
    others.restored.push_back(folder);
    // Quillo opens the data sets of its program folder only.
    if (SameFolder(folder.parent_path(), prog_dir) && IsDataSetFolder(folder))
      others.to_open = folder.filename().string();
  }
  return others;
}

// Offered only when the open data set stayed as it was and the report named a data set to open.
bool OffersToOpen(RestorerEnd end, const OtherRestores& others) {
  return end == RestorerEnd::kNothingRestored && others.known && !others.to_open.empty();
}

std::string SpawnErrorText(int system_error) {
  return "Error running restore program " + std::to_string(system_error) + " " +
         std::strerror(system_error);
}

// Example: kRunning gives "Quillo Data RESTORE Facility -- Restore program running - " followed by
// the quoted data folder.
std::string SpawnLabelText(const fs::path& data_dir, LauncherStage stage, RestorerEnd end) {
  const char* where = "Ready to Restore";
  switch (stage) {
    case LauncherStage::kReady:
      break;
    case LauncherStage::kRunning:
      where = "Restore program running";
      break;
    case LauncherStage::kNotStarted:
      where = "Restore program not started";
      break;
    case LauncherStage::kEnded:
      switch (end) {
        case RestorerEnd::kNothingRestored:
          break;  // nothing changed: another restore may be started
        case RestorerEnd::kRestored:
          where = "Restored";
          break;
        case RestorerEnd::kRestoreFailed:
          where = "Restore failed";
          break;
        case RestorerEnd::kUnknown:
          where = "Restore program ended unexpectedly";
          break;
      }
      break;
  }
  return std::string("Quillo Data RESTORE Facility -- ") + where + " - " + QuotedFolder(data_dir);
}

// Ready shows no line; every ended case other than nothing restored tells that Quillo closes.
std::string WaitLabelText(LauncherStage stage, RestorerEnd end, bool other_restored) {
  switch (stage) {
    case LauncherStage::kReady:
      return "";
    case LauncherStage::kRunning:
      return "The restore program is open: restore in its window, then click its Done.";
    case LauncherStage::kNotStarted:
      return "The restore program could not be started.";
    case LauncherStage::kEnded:
      break;
  }
  if (end == RestorerEnd::kNothingRestored) {
    return other_restored ? "Another data set was restored; this one is as it was."
                          : "Nothing was restored: the data set is as it was.";
  }
  return "Quillo closes when this window is closed.";
}

std::string RestorerEndText(RestorerEnd end, const fs::path& data_dir,
                            const OtherRestores& others) {
  const std::string folder = PathText(FolderText(data_dir));
  const std::string closes = kClosesText;
  // What became of the other folders comes first, one line each.
  std::string elsewhere;
  // One line per restored folder, then one per failed folder, each ending in "\n\r", ahead of the
  // text about the open data set.
  for (const fs::path& other : others.restored)
    elsewhere += "The data set " + PathText(FolderText(other)) + " was restored from a backup.\n\r";
  for (const fs::path& other : others.failed) {
    elsewhere += "The restore into " + PathText(FolderText(other)) +
                 " did not succeed; the restore program said why.\n\r";
  }
  switch (end) {
    case RestorerEnd::kNothingRestored:
      // Without the report, the exit code tells of the open data set only.
      if (!others.known) {
        return "The restore program ended without restoring into the data set " + folder +
               ": it is as it was, and Quillo goes on with it.";
      }
      // The report named no other folder, so the text can say outright that nothing was restored
      // anywhere.
      if (elsewhere.empty()) {
        return "The restore program ended without restoring: nothing was restored.\n\rThe data "
               "set " +
               folder + " is as it was, and Quillo goes on with it.";
      }
      if (!OffersToOpen(end, others))
        return elsewhere + "The data set " + folder +
               ", open here, is as it was, and Quillo goes on with it.";
      return elsewhere + "The data set " + folder + ", open here, is as it was.\n\rOpen " +
             PathText(others.to_open) + " now? Its sighting file indexes are rebuilt as it opens.";
    case RestorerEnd::kRestored:
      // Restored, failed and unknown ends all append kClosesText; only the restored case adds the
      // rebuild notice.
      return elsewhere + "The data set " + folder + " was restored from a backup.\n\r" + closes +
             kRebuiltNextText;
    case RestorerEnd::kRestoreFailed:
      return elsewhere + "The restore into " + folder +
             " did not succeed; the restore program said why.\n\r" + closes;
    case RestorerEnd::kUnknown:
      break;
  }
  return elsewhere + "The restore program ended without saying whether it restored " + folder +
         " (it may have been stopped).\n\r" + closes;
}

// known is set with empty lists, so an end with nothing restored gets the "nothing was restored"
// wording rather than the one used without a report.
std::string RestorerEndText(RestorerEnd end, const fs::path& data_dir) {
  OtherRestores none;
  none.known = true;
  return RestorerEndText(end, data_dir, none);
}

// A request file whose time cannot be read gives min(), so it still counts as present. A request
// unreadable both before and after compares equal and is not seen as new.
std::optional<fs::file_time_type> RebuildRequestTime(const fs::path& data_dir) {
  const std::optional<fs::path> request = FindFileNoCase(data_dir, file_names::kRebuildNow);
  if (!request) return std::nullopt;
  std::error_code code;
  const fs::file_time_type changed = fs::last_write_time(*request, code);
  if (code) return fs::file_time_type::min();  // there, whatever its time
  return changed;
}

// Resolves what an interrupted restore left before deciding the end. A failed resolution gives
// kUnknown, so the data set still counts as possibly changed; a finished one gives kRestored.
RestorerEnd SettleUnsaidRestorerEnd(const fs::path& data_dir,
                                    const std::optional<fs::file_time_type>& request_before,
                                    std::string& text) {
  const std::string folder = PathText(FolderText(data_dir));
  const std::string stopped = "The restore program was stopped before it finished.\n\r";
  const RestoreRecovery recovery = ResolveInterruptedRestoreQuietly(data_dir);
  if (recovery.result == RestoreResolution::kFailed) {
    text = stopped + "What it left in " + folder + " could not be put right:\n\r" + recovery.error +
           "\n\r" + kClosesText + " It is put right when the data set is next opened.";
    return RestorerEnd::kUnknown;
  }
  if (recovery.result == RestoreResolution::kFinished) {
    text = stopped + recovery.notice + "\n\r" + kClosesText + kRebuiltNextText;
    return RestorerEnd::kRestored;
  }
  // Put back or never begun: the data set is as it was, unless a restore
  // before this one, in the same run, finished and left its request.
  const std::optional<fs::file_time_type> request_now = RebuildRequestTime(data_dir);
  const std::string what = recovery.notice.empty() ? std::string() : recovery.notice + "\n\r";
  // A request absent before (nullopt) but present now differs as well, so a request first written
  // during the run counts. No request now, or an unchanged time, falls through.
  if (request_now && request_now != request_before) {
    text = stopped + "It had restored the data set " + folder + " from a backup before that.\n\r" +
           what + kClosesText + kRebuiltNextText;
    return RestorerEnd::kRestored;
  }
  // kNone means nothing interrupted was found. Any other result shows its notice, if it has one,
  // before the closing line.
  if (recovery.result == RestoreResolution::kNone) {
    text = stopped + "It had restored nothing into the data set " + folder +
           ": it is as it was, and Quillo goes on with it.";
  } else {
    text = stopped + what + "Quillo goes on with the data set " + folder + ".";
  }
  return RestorerEnd::kNothingRestored;
}

// The data set name is cut to 24 characters, and the proper exit is marked before SaveOptions, so
// both are stored before CloseProgram runs. The window-state callback and CloseProgram are skipped
// when empty. The report page file is removed with errors ignored, and CloseWithoutQuestions is
// set before closing.
void FinishRestoreHandOver(AppState& state, UiServices& ui,
                           const std::function<void(OptionsRecType&)>& record_window_state) {
  state.Options.DataSetOnImproperExit = state.DataSetName.substr(0, 24);
  if (record_window_state) record_window_state(state.Options);
  state.Options.ProperExit = true;
  SaveOptions(state, ui);
  if (std::optional<fs::path> page_file =
          FindFileNoCase(state.DataDir, file_names::kReportPageFile)) {
    std::error_code ignored;
    fs::remove(*page_file, ignored);
  }
  state.CloseWithoutQuestions = true;
  if (state.CloseProgram) state.CloseProgram();
}

}  // namespace quillo
