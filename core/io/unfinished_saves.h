#pragma once
// What a save cut short leaves in a folder: the safe writer's temporary file
// beside the file it was saving, or beside that file's backup copy
// (safe_replace.h). Nothing ever reads one: the save it belongs to did not
// finish, so the file it names is still whole under its own name.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

// Whether `name` (a name in a folder) is what a save of one of `files` leaves
// behind: the file's name or its backup copy's name with the temporary
// ending, the file name in any letter case.
bool IsUnfinishedSaveOf(const std::string& name, const std::vector<std::string>& files);

// Deletes in `folder` the regular files that saves of `files` left behind;
// never a folder, a link or a file of any other name. Answers the names
// deleted. A leftover that cannot be deleted is left: the next save of its
// file simply writes over it.
std::vector<std::string> RemoveUnfinishedSaves(const std::filesystem::path& folder,
                                               const std::vector<std::string>& files);

// The files of a data-set folder that the programs write whole, by the
// names of file_names.h.
std::vector<std::string> DataSetFilesWrittenWhole();

}  // namespace quillo
