#include "exchange/restore_handover.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files/options.h"
#include "core/io/companion_programs.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "exchange/message_path.h"

namespace quillo {

namespace fs = std::filesystem;

fs::path FindRestorerProgram(const fs::path& program_file_folder, const fs::path& prog_dir) {
  return FindCompanionProgram(file_names::kRestorerProgram, program_file_folder, prog_dir);
}

std::string RestorerMissingText(const fs::path& program_file_folder, const fs::path& prog_dir) {
  return SpawnErrorText(ENOENT) + "\n\rThe restore program (" +
         std::string(file_names::kRestorerProgram) + ") was looked for " +
         CompanionSearchText(program_file_folder, prog_dir) + ".";
}

std::vector<std::string> RestorerArguments(const fs::path& data_dir) {
  return {FolderText(data_dir)};
}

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

bool ProgramEnded(int child) {
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(child, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  return done == child || (done < 0 && errno == ECHILD);
}

std::string SpawnErrorText(int system_error) {
  return "Error running restore program " + std::to_string(system_error) + " " +
         std::strerror(system_error);
}

std::string SpawnLabelText(const fs::path& data_dir) {
  return "Quillo Data RESTORE Facility -- Ready to Restore - \"" +
         MessagePath(FolderText(data_dir)) + "\"";
}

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
  ui.ShowInfo("Quillo will now close.");
  // The restore left "REBUILD.NOW": the next opening rebuilds by itself.
  ui.ShowInfo(
      "IMPORTANT: The next time you start this data set in Quillo, \n\rits Sighting File "
      "Indexes are rebuilt by themselves.");
  state.CloseWithoutQuestions = true;
  if (state.CloseProgram) state.CloseProgram();
}

}  // namespace quillo
