#pragma once
// What archiver and restorer share besides the archive code: their program
// folder, the lock file that keeps a second copy from running, and the INI
// texts.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

// The program folder as every Quillo program finds it: $QUILLO_HOME, else
// the executable's folder when it holds the reference files, else
// $XDG_DATA_HOME/quillo (~/.local/share/quillo).
std::filesystem::path ToolProgramFolder(const std::filesystem::path& executable_folder);

// The lock file one running copy of `program` ("archiver", "restorer")
// holds (single_copy.h): in `lock_folder`, else in the user's runtime
// folder.
std::filesystem::path ToolLockFile(const std::string& program,
                                   const std::filesystem::path& lock_folder = {});

// Puts right what programs killed while writing left in `program_folder`
// and says so in one message, before any new work. F1 there opens the
// guide's part on backing up when each was a backup, else its chapter on
// trouble, which tells the others.
void SayCutWrites(UiServices& ui, const std::filesystem::path& program_folder);

// One trailing "/" removed (the root stays "/").
std::string WithoutTrailingSlash(const std::string& path);

// True when `folder` holds nothing, or nothing but what an interrupted
// restore left: a restore makes a new data set in such a folder.
bool EmptyForRestore(const std::filesystem::path& folder);

// What the trees' "Data sets" place offers among the folders beside
// `folder` (the folder the tool was started on): the data sets, as the main
// program's data-set menu finds them, and `folder` itself, whatever it holds;
// with `empty_folders`, the empty folders too. Sorted.
std::vector<std::filesystem::path> DataSetChoices(const std::filesystem::path& folder,
                                                  bool empty_folders);

}  // namespace quillo
