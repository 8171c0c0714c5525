/*
 * Saves a whole file by writing it under a temporary name, flushing it, keeping the previous file
 * as its backup through a second temporary name, and renaming the new file into place; it also
 * reads and appends to regular files without hanging on a pipe or device. ReplaceFile runs each
 * step through a ReplaceFileCalls object, either the real one or one given in the options, and
 * reports the first step that stopped it in a ReplaceResult. ReplaceFileSafely reduces that result
 * to a bool and a message. OpenRegularFile serves the reading and appending calls: it opens
 * without blocking, checks the file type with fstat, then turns blocking back on.
 */
#include "core/io/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/io/file_names.h"
#include "core/text/path_text.h"

namespace quillo {
namespace {

// `error` may be null. The message reads "<what> <path>: <system text for code>".
void SetError(std::string* error, const std::string& what, const std::filesystem::path& file,
              int code) {
  if (error) *error = what + " " + PathText(file) + ": " + std::strerror(code);
}

// A write may take fewer bytes than asked: if 3 of 10 bytes are written, the next call gets the
// other 7. EINTR retries; any other error returns false with errno left for the caller to read.
bool WriteAll(const ReplaceFileCalls& calls, int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = calls.Write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// `result` is taken by value, so fields set before the failure, such as backup_failed, stay in
// what is returned.
ReplaceResult Failed(ReplaceResult result, ReplaceStep step, const std::string& what,
                     const std::filesystem::path& file, int cause) {
  result.saved = false;
  result.failed_step = step;
  result.cause = cause;
  SetError(&result.error, what, file, cause);
  return result;
}

}  // namespace

// An empty folder means the target sits in the current directory. Open and fsync errors are
// ignored: the save has already happened.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The suffix is appended, not swapped for the extension ("PLACES.QLO" becomes "PLACES.QLO.new~").
// The temporary file stays in the same folder, so the final rename never crosses file systems.
std::filesystem::path TemporaryFor(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".new~";
  return temp;
}

// O_TRUNC empties a leftover from a killed save before it is reused.
int ReplaceFileCalls::Create(const std::filesystem::path& file) const {
  return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

ssize_t ReplaceFileCalls::Write(int fd, const char* data, size_t size) const {
  return ::write(fd, data, size);
}

int ReplaceFileCalls::Sync(int fd) const {
  return ::fsync(fd);
}

int ReplaceFileCalls::Close(int fd) const {
  return ::close(fd);
}

bool ReplaceFileCalls::Duplicate(const std::filesystem::path& file,
                                 const std::filesystem::path& copy) const {
  // A hard link costs nothing; a copy serves where links are refused.
  if (::link(file.c_str(), copy.c_str()) == 0) return true;
  std::error_code code;
  if (std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing,
                                 code))
    return true;
  // errno is set from the error_code so callers read this failure the same way as the other calls;
  // EIO is used when the code holds none.
  errno = code.value() ? code.value() : EIO;
  return false;
}

int ReplaceFileCalls::Rename(const std::filesystem::path& from,
                             const std::filesystem::path& to) const {
  return ::rename(from.c_str(), to.c_str());
}

std::filesystem::path BackupPathFor(const std::filesystem::path& target) {
  std::filesystem::path backup = target;
  backup.replace_extension(file_names::kBackupExtension);
  return backup;
}

ReplaceResult ReplaceFile(const std::filesystem::path& target, std::string_view contents,
                          const ReplaceOptions& options) {
  return ReplaceFile(
      target,
      [&](const ByteSink& sink) {
        sink(contents);
        return true;
      },
      options);
}

ReplaceResult ReplaceFile(const std::filesystem::path& target,
                          const std::function<bool(const ByteSink&)>& write,
                          const ReplaceOptions& options) {
  // Built once and shared by every save that brings no calls of its own.
  static const ReplaceFileCalls real_calls;
  const ReplaceFileCalls& calls = options.calls ? *options.calls : real_calls;
  ReplaceResult result;
  const std::filesystem::path temp =
      options.temporary.empty() ? TemporaryFor(target) : options.temporary;
  // Failures are told by the name of the file being saved, the one the user
  // knows; its work file is named only when a leftover under that name is
  // what stands in the way.
  int fd = -1, create_failure = 0;
  // errno is captured at once, before any later call can change it. before_create runs on every
  // attempt to create.
  auto create = [&] {
    if (options.before_create) options.before_create();
    fd = calls.Create(temp);
    if (fd < 0) create_failure = errno ? errno : EIO;
    return fd >= 0;
  };
  // symlink_status does not follow a link, so a folder or link under the temporary name is
  // reported as in the way. A regular leftover gets only the plain error.
  auto create_failed = [&] {
    result = Failed(result, ReplaceStep::kCreate, "Cannot create", target, create_failure);
    std::error_code code;
    const auto status = std::filesystem::symlink_status(temp, code);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
      result.error = "Cannot create " + PathText(target) + ": " + PathText(temp) +
                     " is in the way (" + std::strerror(create_failure) + ")";
    return result;
  };
  if (!options.create_when_written && !create()) return create_failed();

  int failure = 0;
  // After the first failure, later bytes are dropped so the first error is the one reported. Empty
  // bytes never create the file.
  ByteSink sink = [&](std::string_view bytes) {
    if (failure != 0 || create_failure != 0) return;
    if (fd < 0 && (bytes.empty() || !create())) return;
    if (!WriteAll(calls, fd, bytes)) failure = errno ? errno : EIO;
  };
  // The writer's answer decides whether the save goes on, even if its bytes were all written.
  bool wanted = write(sink);
  if (create_failure != 0) return create_failed();
  if (fd < 0) {
    // Made only when written, and nothing came.
    if (!wanted) {
      result.failed_step = ReplaceStep::kAbandoned;
      result.error = "Saving " + PathText(target) + " was abandoned";
      return result;
    }
    // The writer wanted the file but sent no bytes, so the file is made empty.
    if (!create()) return create_failed();
  }
  // The flush is skipped for an abandoned save or one already failed.
  if (failure == 0 && wanted && calls.Sync(fd) != 0) failure = errno ? errno : EIO;
  // Close runs in every case so the descriptor is never left open; its error is kept separately.
  int close_failure = calls.Close(fd) != 0 ? (errno ? errno : EIO) : 0;
  // The temporary file goes on any of these failures. The checks run in a fixed order: a write
  // error is reported first, then abandonment, then a close error.
  if (failure != 0 || !wanted || close_failure != 0) {
    ::unlink(temp.c_str());
    if (failure != 0) return Failed(result, ReplaceStep::kWrite, "Cannot write", target, failure);
    if (!wanted) {
      result.failed_step = ReplaceStep::kAbandoned;
      result.error = "Saving " + PathText(target) + " was abandoned";
      return result;
    }
    return Failed(result, ReplaceStep::kClose, "Cannot close", target, close_failure);
  }

  std::error_code code;
  // An error from exists counts as no target, so no backup is attempted.
  if (options.keep_backup && std::filesystem::exists(target, code)) {
    std::filesystem::path backup = options.backup.empty() ? BackupPathFor(target) : options.backup;
    // The new backup copy is complete under its own name before it replaces
    // the old one, so a failure here never costs the old backup.
    std::filesystem::path new_backup = TemporaryFor(backup);
    ::unlink(new_backup.c_str());
    int cause = 0;
    // The target stays under its name throughout, so a crash during the backup leaves the old file
    // in place.
    if (!calls.Duplicate(target, new_backup)) {
      cause = errno ? errno : EIO;
    } else if (calls.Rename(new_backup, backup) != 0) {
      cause = errno ? errno : EIO;
      ::unlink(new_backup.c_str());
    }
    if (cause != 0) {
      // Only here does a backup failure stop the save; otherwise it is recorded and the save goes
      // on.
      if (!options.save_without_backup) {
        ::unlink(temp.c_str());
        return Failed(result, ReplaceStep::kBackup, "Cannot keep the backup copy", backup, cause);
      }
      result.backup_failed = true;
      SetError(&result.backup_error, "Cannot keep the backup copy", backup, cause);
    }
  }
  // rename swaps the name over in one step within a file system, so a crash leaves either the old
  // file or the new one under the target name.
  if (calls.Rename(temp, target) != 0) {
    int cause = errno ? errno : EIO;
    ::unlink(temp.c_str());
    return Failed(result, ReplaceStep::kReplace, "Cannot replace", target, cause);
  }
  SyncFolder(target.parent_path());
  result.saved = true;
  return result;
}

bool ReplaceFileSafely(const std::filesystem::path& target, std::string_view contents,
                       std::string* error, const ReplaceOptions& options) {
  ReplaceResult result = ReplaceFile(target, contents, options);
  if (!result.saved && error) *error = result.error;
  return result.saved;
}

bool ReplaceFileSafely(const std::filesystem::path& target,
                       const std::function<bool(const ByteSink&)>& write, std::string* error,
                       const ReplaceOptions& options) {
  ReplaceResult result = ReplaceFile(target, write, options);
  if (!result.saved && error) *error = result.error;
  return result.saved;
}

namespace {

// Opens `file` with `flags` without waiting: a named pipe in its place must
// not hang the program. Only a regular file is kept; anything else (a
// folder, a pipe, a device) is refused with `error` naming the file and
// saying what it is. -1 when refused or not opened.
int OpenRegularFile(const std::filesystem::path& file, int flags, const char* verb,
                    std::string* error) {
  auto refuse = [&](mode_t mode) {
    if (error) {
      *error = std::string("Cannot ") + verb + " " + PathText(file) +
               (S_ISDIR(mode) ? ": it is a folder, not a file" : ": it is not a regular file");
    }
    return -1;
  };
  // O_NONBLOCK stops the open of a FIFO with no peer from waiting. The 0644 mode applies only when
  // O_CREAT is in `flags`.
  int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int cause = errno;
    // A folder cannot be opened for writing, nor a pipe without a reader:
    // say what stands there rather than the system's bare error.
    struct stat info;
    // stat follows links, so a link to a folder is refused as a folder.
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse(info.st_mode);
    SetError(error, "Cannot open", file, cause);
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int cause = errno;
    ::close(fd);
    SetError(error, std::string("Cannot ") + verb, file, cause);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return refuse(info.st_mode);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& file, std::string& contents, std::string* error) {
  // A folder would read as empty, a device never end: ReadFileInParts
  // refuses both.
  std::string bytes;
  auto take = [&bytes](std::string_view part) {
    bytes.append(part);
    return true;
  };
  if (!ReadFileInParts(file, 65536, take, error)) return false;
  contents = std::move(bytes);
  return true;
}

bool ReadFileInParts(const std::filesystem::path& file, size_t part_size,
                     const std::function<bool(std::string_view part)>& take, std::string* error) {
  int fd = OpenRegularFile(file, O_RDONLY, "read", error);
  if (fd < 0) return false;
  // A part_size of 0 becomes 1, so the loop always has room to read.
  std::string part(std::max<size_t>(part_size, 1), '\0');
  size_t filled = 0;
  for (;;) {
    ssize_t got = ::read(fd, part.data() + filled, part.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int cause = errno;
      ::close(fd);
      SetError(error, "Cannot read", file, cause);
      return false;
    }
    filled += static_cast<size_t>(got);
    // Only whole parts are handed on, but for the last.
    if (got > 0 && filled < part.size()) continue;
    // When take returns false, nothing is added to `error`; take's own message stands.
    if (filled > 0 && !take(std::string_view(part.data(), filled))) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    filled = 0;
  }
  ::close(fd);
  return true;
}

int OpenFileToAppend(const std::filesystem::path& file, std::string* error) {
  // O_APPEND puts every write at the current end, even if another process appends too.
  return OpenRegularFile(file, O_WRONLY | O_APPEND | O_CREAT, "write", error);
}

bool AppendToFile(const std::filesystem::path& file, std::string_view text, std::string* error) {
  int fd = OpenFileToAppend(file, error);
  if (fd < 0) return false;
  // The real calls are reused so appending gets the same handling of short writes and EINTR.
  static const ReplaceFileCalls real_calls;
  if (!WriteAll(real_calls, fd, text)) {
    const int cause = errno ? errno : EIO;
    ::close(fd);
    SetError(error, "Cannot write", file, cause);
    return false;
  }
  // A failure reported at close is treated as a write failure, since the text may not have reached
  // the file.
  if (::close(fd) != 0) {
    SetError(error, "Cannot write", file, errno ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace quillo
