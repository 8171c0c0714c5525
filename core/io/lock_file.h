#pragma once
// A lock file tells that something runs only while a process holds it
// locked (flock): the system lets the lock go when the process ends however
// it ends, and a copy of the file (a folder copied, or brought from another
// computer) is held by nobody. What the file holds is never read.
#include <filesystem>

namespace quillo {

enum class LockFileState {
  kTaken,    // this process holds it now
  kHeld,     // another open file holds it: its holder runs
  kMissing,  // no lock file of that name (a folder or a link there is none)
  kUnsure    // could not be told: not readable, or a drive that takes no locks
};

// Takes the lock of the lock file `file` without waiting. kTaken: `fd` is
// the open file this process holds it on, and `file` still names that file
// (one removed by its holder as it was opened is not taken). Else `fd` is -1.
// With `create`, a missing file is made first (and one removed as it was
// taken is made again): the result is then never kMissing.
LockFileState TakeLockFile(const std::filesystem::path& file, int& fd, bool create = false);

}  // namespace quillo
