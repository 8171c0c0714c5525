#include "core/io/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillo {

namespace {

LockFileState TakeOnce(const std::filesystem::path& file, int& fd, bool create) {
  // Read-only is enough to lock, so a lock file of another user's can be
  // looked at too.
  fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0),
              0644);
  if (fd < 0) {
    return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? LockFileState::kMissing
                                                                 : LockFileState::kUnsure;
  }
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
    ::close(fd);
    fd = -1;
    return LockFileState::kMissing;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool running = errno == EWOULDBLOCK;
    ::close(fd);
    fd = -1;
    return running ? LockFileState::kHeld : LockFileState::kUnsure;
  }
  // Removed by its holder (or another taker) since it was opened: gone.
  if (::lstat(file.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
      named.st_dev != held.st_dev) {
    ::close(fd);
    fd = -1;
    return LockFileState::kMissing;
  }
  return LockFileState::kTaken;
}

}  // namespace

LockFileState TakeLockFile(const std::filesystem::path& file, int& fd, bool create) {
  LockFileState state = TakeOnce(file, fd, create);
  // Each new try follows a holder that removed its file as it ended; a few
  // are plenty for the starts that race for one.
  for (int attempt = 0; create && state == LockFileState::kMissing && attempt < 8; ++attempt)
    state = TakeOnce(file, fd, create);
  if (create && state == LockFileState::kMissing) state = LockFileState::kUnsure;
  return state;
}

}  // namespace quillo
