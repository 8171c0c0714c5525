#pragma once
// Which files of a folder tree go into a backup archive, in which groups.
// Every mask is applied to the folder and all its sub-folders, without
// regard to letter case; names are stored relative to the folder, as they
// are spelled on disk.
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/zip_archive.h"

namespace quillo {

struct BackupGroup {
  std::vector<std::string> masks;  // "*.QLO", "SIGHTING.DAT", ...
  std::vector<ArchiveSource> files;
};

enum class BackupChoice {
  kEntireFolder,         // every file
  kDataFiles,            // the data-file groups
  kDataFilesWithExtras,  // the data-file groups and the archiver's extra group
};

// The groups in the order they are added. `archive` is the archive being
// written: it, any other archive in its folder and the restore's staging
// folder are never taken in, so an archive never holds itself or older ones.
// Neither is the eBird export's staging file that earlier versions left in
// the top folder. Symbolic links are not taken in.
std::vector<BackupGroup> ListBackupGroups(const std::filesystem::path& from, BackupChoice choice,
                                          const std::filesystem::path& archive);

// The masks of each group, in order, for a choice.
std::vector<std::vector<std::string>> BackupGroupMasks(BackupChoice choice);

// For a message: the file `writer` could not read and the system's reason
// ("Cannot read <file>: Permission denied."), else `why` as it stands.
std::string ReadFailureText(const ArchiveWriter& writer, const std::string& why);

// Windows-style mask match without regard to case: "*" any run, "?" one character.
bool MaskMatches(const std::string& mask, const std::string& name);

}  // namespace quillo
