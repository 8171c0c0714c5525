#include "engine/file_block.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/os_error_map.h"
#include "engine/record_cache.h"

namespace quillo::engine {
namespace {

constexpr size_t kZeroChunk = 1024;

bool Failed(FileOp op, FileStep step, int os_error, const std::string& name) {
  LastIoFunction = static_cast<uint16_t>(op);
  LastIoError = os_error;
  SetIsamError(EngineErrorFor(step, os_error, name));
  SaveFirstOsError();
  return false;
}

bool IoFailed(FileOp op, const IsamFileBlock& block) {
  const int os_error = errno;
  Failed(op, FileStep::kReadWrite, os_error, block.name);
  // A flush or a truncation that finds no room is a full disk, as a short write is.
  if (os_error == ENOSPC || os_error == EDQUOT) IsamError = kErrShortWrite;
  return false;
}

// Opens without waiting (a named pipe in place of a file would block) and
// refuses anything but a regular file: a folder or a device read as a record
// file would look empty or never answer.
int OpenRegular(const std::string& name, int flags, int& error) {
  int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Opens with the given flags and, when exclusive, takes the advisory lock.
bool OpenWithLock(IsamFileBlock& block, int flags, bool exclusive, FileStep step) {
  int err = 0;
  int fd = OpenRegular(block.name, flags, err);
  if (fd < 0) return Failed(FileOp::kOpen, step, err, block.name);
  if (exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return Failed(FileOp::kLock, step, err, block.name);
  }
  block.handle = fd;
  block.exclusive = exclusive;
  return true;
}

}  // namespace

void SetBlockName(IsamFileBlock& block, const std::string& name) {
  DetachRecordCache(block);
  block.name = name;
  block.handle = -1;
}

bool OpenBlock(IsamFileBlock& block, bool shared, bool read_only) {
  return OpenWithLock(block, read_only ? O_RDONLY : O_RDWR, !shared, FileStep::kOpen);
}

bool CreateBlock(IsamFileBlock& block) {
  // Emptied only once the lock is held, so a file another program holds open
  // is refused instead of cut short under it.
  if (!OpenWithLock(block, O_RDWR | O_CREAT, true, FileStep::kCreate)) return false;
  if (::ftruncate(block.handle, 0) != 0) {
    int err = errno;
    ::close(block.handle);
    block.handle = -1;
    return Failed(FileOp::kWrite, FileStep::kCreate, err, block.name);
  }
  return true;
}

bool CloseBlock(IsamFileBlock& block) {
  DetachRecordCache(block);
  if (::close(block.handle) != 0) return IoFailed(FileOp::kClose, block);
  block.handle = -1;
  return true;
}

// Deleting or renaming a file that another opener holds is refused, as the
// lock promises: the holder would go on writing a file that is gone.
static bool RefuseIfHeld(FileOp op, const std::string& name, int& fd) {
  fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    fd = -1;
    return Failed(op, FileStep::kDeleteOrRename, err, name);
  }
  return true;
}

bool DeleteFileNamed(const std::string& name) {
  int fd = -1;
  if (!RefuseIfHeld(FileOp::kDelete, name, fd)) return false;
  int result = ::unlink(name.c_str());
  int err = errno;
  if (fd >= 0) ::close(fd);
  if (result != 0) return Failed(FileOp::kDelete, FileStep::kDeleteOrRename, err, name);
  return true;
}

bool DeleteBlockFile(const IsamFileBlock& block) {
  return DeleteFileNamed(block.name);
}

bool RenameBlockFile(const IsamFileBlock& block, const std::string& new_name) {
  int fd = -1;
  if (!RefuseIfHeld(FileOp::kRename, block.name, fd)) return false;
  int result =
      ::renameat2(AT_FDCWD, block.name.c_str(), AT_FDCWD, new_name.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL) {
    // File systems without the no-replace rename: a hard link fails on an
    // existing name just the same.
    result = ::link(block.name.c_str(), new_name.c_str());
    if (result == 0) result = ::unlink(block.name.c_str());
  }
  int err = errno;
  if (fd >= 0) ::close(fd);
  if (result != 0) return Failed(FileOp::kRename, FileStep::kDeleteOrRename, err, block.name);
  return true;
}

bool ReadAt(const IsamFileBlock& block, int64_t pos, size_t len, void* buf) {
  if (block.cache_id != 0 && ReadCached(block, pos, len, buf)) return true;
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(buf);
  while (done < len) {
    ssize_t n = ::pread(block.handle, bytes + done, len - done, pos + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFailed(FileOp::kRead, block);
    }
    if (n == 0) {
      SetIsamError(kErrShortRead);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Free space as a test sets it (SetDiskSpaceForTesting); negative: the disk's own.
static int64_t test_disk_space = -1;

// write(2) or, at `pos` >= 0, pwrite(2); with a test's disk space set, a write
// that would grow the file past it writes what fits and then fails with
// ENOSPC, as a full disk does.
static ssize_t WriteSome(int fd, const uint8_t* bytes, size_t count, int64_t pos) {
  if (test_disk_space >= 0) {
    const off_t at = pos >= 0 ? static_cast<off_t>(pos) : ::lseek(fd, 0, SEEK_CUR);
    struct stat info;
    if (at < 0 || ::fstat(fd, &info) != 0) return -1;
    const int64_t room = int64_t{info.st_size} + test_disk_space - at;
    if (room <= 0) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<int64_t>(count) > room) count = static_cast<size_t>(room);
    const ssize_t n = ::pwrite(fd, bytes, count, at);
    if (n > 0) {
      const int64_t end = int64_t{at} + n;
      if (end > info.st_size) test_disk_space -= end - info.st_size;
      if (pos < 0) ::lseek(fd, end, SEEK_SET);
    }
    return n;
  }
  return pos >= 0 ? ::pwrite(fd, bytes, count, pos) : ::write(fd, bytes, count);
}

static int64_t SizeOf(const IsamFileBlock& block) {
  struct stat info;
  return ::fstat(block.handle, &info) == 0 ? int64_t{info.st_size} : -1;
}

// Sets the file's end; what it gives back counts as free again for a test's disk.
static int TruncateTo(const IsamFileBlock& block, int64_t size) {
  const int64_t old_size = test_disk_space >= 0 ? SizeOf(block) : -1;
  const int result = ::ftruncate(block.handle, size);
  if (result == 0 && old_size > size) test_disk_space += old_size - size;
  return result;
}

// A write that failed part way past the end of the file leaves the file as
// long as it was: a full disk must not leave half a record that the header
// does not count.
static bool GiveBackGrowth(const IsamFileBlock& block, int64_t old_size) {
  struct stat info;
  if (old_size < 0 || ::fstat(block.handle, &info) != 0 || info.st_size <= old_size) return false;
  if (TruncateTo(block, old_size) != 0) return false;
  if (block.cache_id != 0) CacheTruncated(block, old_size);
  return true;
}

// The write itself; WriteAt keeps the cached bytes in step with its outcome.
// Writes len bytes through write_some(bytes, count, done), which writes part
// of them and answers like write(2). A full disk counts as a short write.
template <typename WriteSome>
static bool WriteAll(const IsamFileBlock& block, const void* buf, size_t len,
                     const WriteSome& write_some) {
  size_t done = 0;
  auto* bytes = static_cast<const uint8_t*>(buf);
  while (done < len) {
    ssize_t n = write_some(bytes + done, len - done, done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return IoFailed(FileOp::kWrite, block);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < len) {
    SetIsamError(kErrShortWrite);
    return false;
  }
  return true;
}

static bool WriteToFile(const IsamFileBlock& block, int64_t pos, size_t len, const void* buf) {
  if (len == 0) {
    if (TruncateTo(block, pos) != 0) return IoFailed(FileOp::kWrite, block);
    return true;
  }
  const int64_t old_size = SizeOf(block);
  const bool written =
      WriteAll(block, buf, len, [&](const uint8_t* bytes, size_t count, size_t done) {
        return WriteSome(block.handle, bytes, count, pos + static_cast<int64_t>(done));
      });
  if (!written) GiveBackGrowth(block, old_size);
  return written;
}

bool WriteAt(const IsamFileBlock& block, int64_t pos, size_t len, const void* buf) {
  const bool written = WriteToFile(block, pos, len, buf);
  if (block.cache_id != 0) {
    if (len == 0) {
      if (written) {
        CacheTruncated(block, pos);
      } else {
        CacheForgetFile(block);
      }
    } else if (written) {
      CacheWritten(block, pos, len, buf);
    } else {
      CacheForgetRange(block, pos, len);
    }
  }
  return written;
}

bool ReadHere(const IsamFileBlock& block, void* buf, size_t len) {
  size_t got = 0;
  if (!ReadHereAvail(block, buf, len, got)) return false;
  if (got < len) {
    SetIsamError(kErrShortRead);
    return false;
  }
  return true;
}

bool WriteHere(const IsamFileBlock& block, const void* buf, size_t len) {
  // Where the position lies is not known here: nothing cached is kept.
  CacheForgetFile(block);
  const int64_t old_size = SizeOf(block);
  const bool written = WriteAll(block, buf, len, [&](const uint8_t* bytes, size_t count, size_t) {
    return WriteSome(block.handle, bytes, count, -1);
  });
  // The position stays where the file now ends, as after a write that stopped there.
  if (!written && GiveBackGrowth(block, old_size)) ::lseek(block.handle, old_size, SEEK_SET);
  return written;
}

bool ReadHereAvail(const IsamFileBlock& block, void* buf, size_t len, size_t& got) {
  got = 0;
  auto* bytes = static_cast<uint8_t*>(buf);
  while (got < len) {
    ssize_t n = ::read(block.handle, bytes + got, len - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFailed(FileOp::kRead, block);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool SeekBlock(const IsamFileBlock& block, int64_t pos) {
  if (::lseek(block.handle, pos, SEEK_SET) < 0) return IoFailed(FileOp::kSeek, block);
  return true;
}

bool BlockSize(const IsamFileBlock& block, int64_t& size) {
  off_t end = ::lseek(block.handle, 0, SEEK_END);
  if (end < 0) return IoFailed(FileOp::kSeekEnd, block);
  size = end;
  return true;
}

bool TruncateHere(const IsamFileBlock& block) {
  CacheForgetFile(block);
  off_t here = ::lseek(block.handle, 0, SEEK_CUR);
  if (here < 0) return IoFailed(FileOp::kTell, block);
  if (TruncateTo(block, here) != 0) return IoFailed(FileOp::kWrite, block);
  return true;
}

bool FlushBlock(const IsamFileBlock& block) {
  if (::fdatasync(block.handle) != 0) return IoFailed(FileOp::kFlush, block);
  return true;
}

bool ZeroFill(const IsamFileBlock& block, int64_t pos, int64_t len) {
  if (len > static_cast<int64_t>(kZeroChunk)) {
    std::vector<uint8_t> zeros;
    bool allocated = true;
    try {
      zeros.assign(static_cast<size_t>(len), 0);
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
    if (allocated) return WriteAt(block, pos, zeros.size(), zeros.data());
  }
  static const uint8_t kZeros[kZeroChunk] = {};
  const int64_t old_size = SizeOf(block);
  while (len > 0) {
    size_t part = len > static_cast<int64_t>(kZeroChunk) ? kZeroChunk : static_cast<size_t>(len);
    if (!WriteAt(block, pos, part, kZeros)) {
      GiveBackGrowth(block, old_size);
      return false;
    }
    pos += static_cast<int64_t>(part);
    len -= static_cast<int64_t>(part);
  }
  return true;
}

void SetDiskSpaceForTesting(int64_t bytes) {
  test_disk_space = bytes < 0 ? -1 : bytes;
}

bool FileExists(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) {
    LastIoFunction = static_cast<uint16_t>(FileOp::kAttributes);
    LastIoError = errno;
    SaveFirstOsError();
    return false;
  }
  return true;
}

bool CopyFileTo(const std::string& source, const std::string& dest, bool delete_source) {
  bool copied = false;
  int in_error = 0;
  int in = OpenRegular(source, O_RDONLY, in_error);
  if (in >= 0) {
    int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out >= 0) {
      copied = true;
      uint8_t chunk[65536];
      for (;;) {
        ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          copied = n == 0;
          break;
        }
        ssize_t off = 0;
        while (off < n) {
          ssize_t w = ::write(out, chunk + off, static_cast<size_t>(n - off));
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) break;
          off += w;
        }
        if (off < n) {
          copied = false;
          break;
        }
      }
      if (copied && ::fdatasync(out) != 0) copied = false;
      if (::close(out) != 0) copied = false;
      if (!copied) ::unlink(dest.c_str());
    }
    ::close(in);
  }
  if (!copied) {
    SetIsamError(kErrShortWrite);
    return false;
  }
  if (delete_source) return DeleteFileNamed(source);
  return true;
}

void SyncFolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : name.substr(0, slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool WriteDurableFile(const std::string& name, const std::string& text) {
  IsamFileBlock block;
  SetBlockName(block, name);
  if (!CreateBlock(block)) return false;
  bool ok = WriteAt(block, 0, text.size(), text.data()) && FlushBlock(block);
  const int error = IsamError;
  const bool closed = CloseBlock(block);
  if (!ok) {
    SetIsamError(error);
    return false;
  }
  if (!closed) return false;
  SyncFolderOf(name);
  return true;
}

}  // namespace quillo::engine
