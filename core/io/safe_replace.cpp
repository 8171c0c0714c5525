#include "core/io/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/io/file_names.h"

namespace quillo {
namespace {

void SetError(std::string* error, const std::string& what, const std::filesystem::path& file,
              int code) {
  if (error) *error = what + " " + file.string() + ": " + std::strerror(code);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// A rename is only durable once the folder itself is flushed.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code code;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                    code);
}

}  // namespace

std::filesystem::path BackupPathFor(const std::filesystem::path& target) {
  std::filesystem::path backup = target;
  backup.replace_extension(file_names::kBackupExtension);
  return backup;
}

bool ReplaceFileSafely(const std::filesystem::path& target, std::string_view contents,
                       std::string* error, const ReplaceOptions& options) {
  return ReplaceFileSafely(
      target,
      [&](const ByteSink& sink) {
        sink(contents);
        return true;
      },
      error, options);
}

bool ReplaceFileSafely(const std::filesystem::path& target,
                       const std::function<bool(const ByteSink&)>& write, std::string* error,
                       const ReplaceOptions& options) {
  std::filesystem::path temp = target;
  temp += ".new~";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "Cannot create", temp, errno);
    return false;
  }
  bool ok = true;
  int failure = 0;
  ByteSink sink = [&](std::string_view bytes) {
    if (ok && !WriteAll(fd, bytes)) {
      ok = false;
      failure = errno;
    }
  };
  bool wanted = write(sink);
  if (ok && wanted && ::fsync(fd) != 0) {
    ok = false;
    failure = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok || !wanted) {
    ::unlink(temp.c_str());
    if (!wanted) {
      if (error) *error = "Saving " + target.string() + " was abandoned";
    } else {
      SetError(error, "Cannot write", temp, failure);
    }
    return false;
  }

  std::error_code code;
  if (options.keep_backup && std::filesystem::exists(target, code)) {
    std::filesystem::path backup = options.backup.empty() ? BackupPathFor(target) : options.backup;
    // A hard link keeps the old file under the real name until the rename
    // below replaces it in one step; a copy serves where links are refused.
    ::unlink(backup.c_str());
    if (::link(target.c_str(), backup.c_str()) != 0 && !CopyFile(target, backup)) {
      int cause = errno;
      ::unlink(temp.c_str());
      SetError(error, "Cannot keep the backup copy", backup, cause);
      return false;
    }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int cause = errno;
    ::unlink(temp.c_str());
    SetError(error, "Cannot replace", target, cause);
    return false;
  }
  SyncFolder(target.parent_path());
  return true;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& contents, std::string* error) {
  // Without waiting: a named pipe in place of the file must not hang the
  // program. Only a regular file is read; a folder would read as empty.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetError(error, "Cannot open", file, errno);
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int cause = errno;
    ::close(fd);
    SetError(error, "Cannot read", file, cause);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    if (error) {
      *error =
          "Cannot read " + file.string() +
          (S_ISDIR(info.st_mode) ? ": it is a folder, not a file" : ": it is not a regular file");
    }
    return false;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int cause = errno;
      ::close(fd);
      SetError(error, "Cannot read", file, cause);
      return false;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  contents = std::move(bytes);
  return true;
}

}  // namespace quillo
