#pragma once
// Extracting a backup archive into a data-set folder without ever writing
// outside it and without leaving a half-restored data set: every entry name
// is checked first, an archive that is no backup of a data set is refused,
// the files are extracted into a staging folder inside the target, and only
// when the whole archive has been read sound are they moved into place,
// under a record on disk (core/files/restore_record.h). A failure before
// that changes nothing in the target; a failure while moving puts back what
// was moved; a crash is finished or put back by the next start.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace quillo {

struct RestoreOptions {
  // Each stage as it begins (core/ui/wait_stages.h: the extraction, putting
  // the files in place, removing the files they replaced), and how far the
  // stage under way is, in percent of it.
  std::function<void(const std::string& stage)> stage;
  std::function<void(int percent)> progress;
  // Test seams: true from `interrupt` after n files were extracted abandons
  // the restore as an interrupted one would; true from `fail_move` makes the
  // n-th move into place fail. True from `cut` ends the run at once, as a
  // crash would, leaving everything as it stands: asked at "extracting"
  // (files extracted so far), "recorded" (the record of the moves is on
  // disk), "moving" (moves made so far, before each and after the last) and
  // "putting back" (a failed move's undoing is recorded).
  std::function<bool(size_t extracted)> interrupt;
  std::function<bool(size_t moved)> fail_move;
  std::function<bool(const std::string& step, size_t count)> cut;
  // The bytes free on the target's disk, in place of what the system says.
  std::function<uintmax_t(const std::filesystem::path& target)> free_space;
};

struct RestoreResult {
  bool ok = false;
  std::string error;  // what went wrong, for the message
  std::string file;   // the entry or file it went wrong with, when there is one
  size_t files = 0;   // files restored
  // A failed restore that left the target as it was: refused before writing
  // anything, or every file put back. False when the folder may have
  // changed (a restore cut short, a putting back that failed, an earlier
  // restore finished or put back first).
  bool unchanged = false;
  // An earlier restore of the folder had been cut short and was put right
  // first: what was done, for the user. Empty when there was none.
  std::string earlier;
};

// Extracts every file entry of `archive` into the existing folder `target`:
// sub-folders are made as stored, files of the same name (whatever their
// letter case) are replaced, nothing else is deleted, and only the read-only
// attribute is applied. Symbolic links are neither created nor followed. An
// archive without "MASTER.QLO" and "PLACES.QLO" at its top is refused before
// anything is written. On success "REBUILD.NOW" is left in `target` so that
// the next opening rebuilds the sighting file's indexes.
RestoreResult ExtractArchive(const std::filesystem::path& archive,
                             const std::filesystem::path& target, const RestoreOptions& options);

// Why `archive` is no backup a restore can use (it cannot be read as an
// archive, or lacks what every data set holds); empty when it is one.
std::string WhyNotABackup(const std::filesystem::path& archive);

}  // namespace quillo
