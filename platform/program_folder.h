#pragma once
// Where the programs find their program folder: $QUILLO_HOME when set; else
// the executable's own folder when it holds "STATES.QLO" (a portable
// install); else $XDG_DATA_HOME/quillo (~/.local/share/quillo).
#include <filesystem>
#include <string>

namespace quillo {

enum class ProgramFolderFrom { kQuilloHome, kExecutableFolder, kDataHome };

struct ProgramFolderChoice {
  std::filesystem::path folder;
  ProgramFolderFrom from = ProgramFolderFrom::kDataHome;
};

ProgramFolderChoice ChooseProgramFolder(const std::filesystem::path& executable_folder);
std::filesystem::path FindProgramFolder(const std::filesystem::path& executable_folder);

// Empty when the chosen program folder is a folder; else the message that
// names it, says what is wrong and how to make one.
std::string ProgramFolderProblem(const ProgramFolderChoice& choice);

}  // namespace quillo
