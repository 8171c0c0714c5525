#pragma once
// Extracting a backup archive into a data-set folder without ever writing
// outside it and without leaving a half-restored data set: every entry name
// is checked first, the files are extracted into a staging folder inside the
// target, and only when the whole archive has been read sound are they moved
// into place. A failure before that changes nothing in the target; a failure
// while moving puts back what was moved.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace quillo {

struct RestoreOptions {
  std::function<void(int percent)> progress;
  // Test seams: true from `interrupt` after n files were extracted abandons
  // the restore as an interrupted one would; true from `fail_move` makes the
  // n-th move into place fail.
  std::function<bool(size_t extracted)> interrupt;
  std::function<bool(size_t moved)> fail_move;
};

struct RestoreResult {
  bool ok = false;
  std::string error;  // what went wrong, for the message
  std::string file;   // the entry or file it went wrong with, when there is one
  size_t files = 0;   // files restored
};

// Extracts every file entry of `archive` into the existing folder `target`:
// sub-folders are made as stored, files of the same name (whatever their
// letter case) are replaced, nothing else is deleted, and only the read-only
// attribute is applied. Symbolic links are neither created nor followed. On
// success "REBUILD.NOW" is left in `target` so that the next opening rebuilds
// the sighting file's indexes.
RestoreResult ExtractArchive(const std::filesystem::path& archive,
                             const std::filesystem::path& target, const RestoreOptions& options);

}  // namespace quillo
