#include "exchange/archive_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/files/rebuild_request.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/text_helpers.h"
#include "exchange/zip_archive.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Room kept free beyond the files themselves, for folders and the marker.
constexpr uint64_t kSpareBytes = 1 << 20;

struct PlannedFile {
  uint64_t index = 0;
  std::string name;  // as stored, for messages
  fs::path final;
  uint64_t size = 0;
  std::time_t modified = 0;
  bool read_only = false;
};

std::vector<std::string> SplitPath(const std::string& relative) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    parts.push_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Maps archive paths onto the target folder: each part takes the spelling of
// an entry that already exists under any letter case (or of the first entry
// of the archive that named it), and nothing on the way may be a symbolic
// link or a file where a folder is needed.
class PathResolver {
 public:
  explicit PathResolver(fs::path target) : target_(std::move(target)) {}

  std::optional<fs::path> Resolve(const std::string& relative, bool is_folder, std::string* why) {
    std::vector<std::string> parts = SplitPath(relative);
    fs::path current = target_;
    std::string key;
    for (size_t i = 0; i < parts.size(); ++i) {
      bool last = i + 1 == parts.size();
      key += (key.empty() ? "" : "/") + AsciiLower(parts[i]);
      // One name, whatever its case, is a folder or a file in the whole
      // archive: a file over a folder the restore made would take the
      // folder's files with it.
      bool as_folder = !last || is_folder;
      auto [kind, fresh] = planned_as_folder_.emplace(key, as_folder);
      if (!fresh && kind->second != as_folder) {
        *why = "the archive names " + relative.substr(0, Prefix(relative, i + 1)) +
               " both as a folder and as a file";
        return std::nullopt;
      }
      auto known = spelled_.find(key);
      fs::path next;
      if (known != spelled_.end()) {
        next = known->second;
      } else {
        std::optional<fs::path> found = FindFileNoCase(current, parts[i]);
        next = found ? *found : current / parts[i];
        spelled_[key] = next;
      }
      std::error_code error;
      fs::file_status status = fs::symlink_status(next, error);
      bool exists = !error && status.type() != fs::file_type::not_found;
      if (!last || is_folder) {
        if (exists && fs::is_symlink(status)) {
          *why = "a folder on its way is a symbolic link";
          return std::nullopt;
        }
        if (exists && !fs::is_directory(status)) {
          *why = "a file stands where the archive has a folder";
          return std::nullopt;
        }
      } else if (exists && fs::is_directory(status)) {
        *why = "a folder stands where the archive has a file";
        return std::nullopt;
      }
      current = next;
    }
    return current;
  }

 private:
  // The length of the first `parts` parts of `relative`.
  static size_t Prefix(const std::string& relative, size_t parts) {
    size_t at = 0;
    for (size_t i = 0; i < parts; ++i) {
      at = relative.find('/', at);
      if (at == std::string::npos) return relative.size();
      if (i + 1 < parts) ++at;
    }
    return at;
  }

  fs::path target_;
  std::map<std::string, fs::path> spelled_;
  std::map<std::string, bool> planned_as_folder_;  // lower-cased path -> a folder
};

// The rebuild request's text for a restore; a short write only loses the
// reason, never the request.
void WriteRestoreMark(int fd) {
  const std::string_view text = kRebuildAfterRestoreText;
  ssize_t written;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
}

std::string SystemText(int code) {
  return std::strerror(code);
}

// Writes entry `file` of `zip` to the new file `to`, with its stored time
// and read-only attribute. Empty on success, else what went wrong.
std::string ExtractOne(zip_t* zip, const PlannedFile& file, const fs::path& to,
                       const std::function<void(uint64_t)>& bytes_done) {
  zip_file_t* in = zip_fopen_index(zip, file.index, 0);
  if (!in) return zip_error_strerror(zip_get_error(zip));
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    int code = errno;
    zip_fclose(in);
    return SystemText(code);
  }
  std::string failure;
  std::vector<char> buffer(1 << 16);
  // The sizes an archive declares are what the free-space check counted on:
  // an entry that inflates past its size is stopped there, before a byte
  // more is written.
  uint64_t total = 0;
  while (failure.empty()) {
    uint64_t room = file.size - total + 1;
    zip_int64_t got = zip_fread(in, buffer.data(), std::min<uint64_t>(buffer.size(), room));
    if (got < 0) {
      failure = zip_error_strerror(zip_file_get_error(in));
      break;
    }
    if (got == 0) break;
    if (static_cast<uint64_t>(got) > file.size - total) {
      failure = "CRC error: the entry holds more than the " + std::to_string(file.size) +
                " bytes it declares; the archive is damaged";
      break;
    }
    total += static_cast<uint64_t>(got);
    for (zip_int64_t written = 0; written < got;) {
      ssize_t n = ::write(out, buffer.data() + written, static_cast<size_t>(got - written));
      if (n < 0) {
        if (errno == EINTR) continue;
        failure = SystemText(errno);
        break;
      }
      written += n;
    }
    bytes_done(static_cast<uint64_t>(got));
  }
  zip_fclose(in);
  if (failure.empty() && total != file.size) {
    failure = "CRC error: the entry holds " + std::to_string(total) + " bytes, not the " +
              std::to_string(file.size) + " it declares; the archive is damaged";
  }
  if (failure.empty() && ::fsync(out) != 0) failure = SystemText(errno);
  if (failure.empty()) {
    struct stat info;
    if (::fstat(out, &info) == 0 && file.read_only) {
      ::fchmod(out, info.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    }
    if (file.modified > 0) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {file.modified, 0}};
      ::futimens(out, times);
    }
  }
  if (::close(out) != 0 && failure.empty()) failure = SystemText(errno);
  return failure;
}

RestoreResult Failed(std::string error, std::string file = {}) {
  RestoreResult result;
  result.error = std::move(error);
  result.file = std::move(file);
  return result;
}

}  // namespace

RestoreResult ExtractArchive(const fs::path& archive, const fs::path& target_in,
                             const RestoreOptions& options) {
  std::error_code error;
  fs::path target = fs::canonical(target_in, error);
  if (error || !fs::is_directory(target)) {
    return Failed("The folder " + target_in.string() + " does not exist.");
  }

  std::vector<ArchiveEntry> entries;
  std::string read_error, duplicate;
  if (!ReadArchiveEntries(archive, entries, &read_error, &duplicate)) {
    if (!duplicate.empty()) {
      return Failed("The archive names the file " + duplicate +
                        " twice; it is damaged, and nothing was restored.",
                    duplicate);
    }
    return Failed("The archive cannot be read: " + read_error, archive.string());
  }

  // Every name is checked before anything is written.
  PathResolver resolver(target);
  std::vector<PlannedFile> plan;
  std::vector<fs::path> folders;
  std::map<fs::path, size_t> planned_at;
  for (const ArchiveEntry& entry : entries) {
    std::string why;
    if (entry.symlink) {
      return Failed("The archive holds a symbolic link, which is never restored.", entry.name);
    }
    std::optional<std::string> relative = SafeEntryPath(entry.name, &why);
    if (!relative) {
      if (entry.folder && why == "no file name") continue;
      return Failed("The archive holds a name that cannot be restored here (" + why + ").",
                    entry.name);
    }
    if (EqualNoCase(SplitPath(*relative).front(), file_names::kRestoreStaging)) {
      return Failed("The archive holds a name the restore keeps for itself.", entry.name);
    }
    std::optional<fs::path> final = resolver.Resolve(*relative, entry.folder, &why);
    if (!final) return Failed("The archive's entry cannot be restored: " + why + ".", entry.name);
    if (entry.folder) {
      folders.push_back(*final);
      continue;
    }
    PlannedFile file{entry.index, entry.name, *final, entry.size, entry.modified, entry.read_only};
    // A name stored twice (perhaps in another case) is restored once, as the
    // later entry has it.
    auto [at, fresh] = planned_at.emplace(*final, plan.size());
    if (fresh) {
      plan.push_back(std::move(file));
    } else {
      plan[at->second] = std::move(file);
    }
  }

  // An empty or zero-length file is no backup of anything.
  if (plan.empty() && folders.empty())
    return Failed("The archive holds no files.", archive.string());

  uint64_t total = 0;
  for (const PlannedFile& file : plan) total += file.size;
  fs::space_info space = fs::space(target, error);
  if (!error && space.available < total + kSpareBytes) {
    return Failed("There is not enough free space in " + target.string() + ": the archive needs " +
                  std::to_string(total) + " bytes, " + std::to_string(space.available) +
                  " are free.");
  }

  // Stage: extract everything beside the data set, under numbered names.
  fs::path staging = target / file_names::kRestoreStaging;
  fs::remove_all(staging, error);
  if (!fs::create_directory(staging, error) || error) {
    return Failed("Cannot make the folder " + staging.string() + ": " + error.message());
  }
  auto fail_staged = [&](std::string text, std::string file = {}) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return Failed(std::move(text), std::move(file));
  };

  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip) return fail_staged("The archive cannot be read.", archive.string());
  uint64_t done = 0;
  int last_percent = -1;
  auto bytes_done = [&](uint64_t bytes) {
    done += bytes;
    int percent = total ? static_cast<int>(done * 100 / total) : 100;
    if (percent != last_percent && options.progress) options.progress(percent);
    last_percent = percent;
  };
  for (size_t i = 0; i < plan.size(); ++i) {
    if (options.interrupt && options.interrupt(i)) {
      zip_discard(zip);
      return fail_staged("The restore was interrupted.");
    }
    std::string failure = ExtractOne(zip, plan[i], staging / std::to_string(i), bytes_done);
    if (!failure.empty()) {
      zip_discard(zip);
      return fail_staged(failure, plan[i].name);
    }
  }
  zip_discard(zip);
  if (options.progress) options.progress(100);

  // The marker goes first, so that a move cut short still rebuilds the indexes.
  // Anything but a regular file in its place (a symbolic link above all) is
  // set aside, never followed, and put back should the restore fail.
  fs::path marker = FileInFolder(target, file_names::kRebuildNow);
  fs::file_status marker_status = fs::symlink_status(marker, error);
  bool had_marker = fs::is_regular_file(marker_status);
  bool marker_missing = marker_status.type() == fs::file_type::not_found;
  error.clear();
  fs::path set_aside;
  if (!had_marker) {
    if (!marker_missing) {
      set_aside = staging / "old-marker";
      fs::rename(marker, set_aside, error);
      if (error) return fail_staged("Cannot replace " + marker.string() + ": " + error.message());
    }
    int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::string text = "Cannot write " + marker.string() + ": " + SystemText(errno);
      std::error_code ignored;
      if (!set_aside.empty()) fs::rename(set_aside, marker, ignored);
      return fail_staged(text);
    }
    WriteRestoreMark(fd);
    ::close(fd);
  }

  // Move into place; anything moved is put back when a later move fails.
  struct Moved {
    fs::path final, old;
    bool had_old;
  };
  std::vector<Moved> moved;
  std::vector<fs::path> made_folders;
  auto make_folder = [&](const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path at = folder; at != target && !fs::exists(at); at = at.parent_path()) {
      missing.push_back(at);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (!fs::create_directory(*it, error) || error) return false;
      made_folders.push_back(*it);
    }
    return true;
  };
  auto roll_back = [&](std::string text, std::string file) {
    std::error_code ignored;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      if (it->had_old) {
        fs::rename(it->old, it->final, ignored);
      } else {
        fs::remove(it->final, ignored);
      }
    }
    for (auto it = made_folders.rbegin(); it != made_folders.rend(); ++it) fs::remove(*it, ignored);
    if (!had_marker) fs::remove(marker, ignored);
    if (!set_aside.empty()) fs::rename(set_aside, marker, ignored);
    return fail_staged(std::move(text) + " The data set is as it was.", std::move(file));
  };
  for (const fs::path& folder : folders) {
    if (!make_folder(folder))
      return roll_back("Cannot make the folder " + folder.string() + ".", {});
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    const PlannedFile& file = plan[i];
    if (!make_folder(file.final.parent_path())) {
      return roll_back("Cannot make the folder " + file.final.parent_path().string() + ".",
                       file.name);
    }
    Moved step{file.final, staging / ("old-" + std::to_string(i)), false};
    step.had_old = fs::symlink_status(file.final, error).type() != fs::file_type::not_found;
    error.clear();
    if (options.fail_move && options.fail_move(i)) {
      error = std::make_error_code(std::errc::io_error);
    } else if (step.had_old) {
      fs::rename(file.final, step.old, error);
    }
    if (error)
      return roll_back("Cannot move " + file.final.string() + ": " + error.message() + ".",
                       file.name);
    fs::rename(staging / std::to_string(i), file.final, error);
    if (error) {
      std::error_code ignored;
      if (step.had_old) fs::rename(step.old, file.final, ignored);
      return roll_back(
          "Cannot move " + file.final.string() + " into place: " + error.message() + ".",
          file.name);
    }
    moved.push_back(std::move(step));
  }
  // The request says a restore left it, also where one was already there or
  // the archive brought its own: the next opening tells the user why it
  // rebuilds. Should this fail, the request is still there and still works.
  int fd = ::open(marker.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) WriteRestoreMark(fd);
    ::close(fd);
  }
  fs::remove_all(staging, error);
  RestoreResult result;
  result.ok = true;
  result.files = plan.size();
  return result;
}

}  // namespace quillo
