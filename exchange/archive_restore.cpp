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
#include <set>
#include <string_view>
#include <vector>

#include "core/files/rebuild_request.h"
#include "core/files/restore_record.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"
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
  std::string own_text;  // written by the restore itself, not taken from the archive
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

std::string SystemText(int code) {
  return std::strerror(code);
}

// Writes entry `file` of `zip` to the new file `to`, with its stored time
// and read-only attribute. Empty on success, else what went wrong.
std::string ExtractOne(zip_t* zip, const PlannedFile& file, const fs::path& to,
                       const std::function<void(uint64_t)>& bytes_done) {
  if (!file.own_text.empty()) {
    std::string error;
    ReplaceOptions no_backup;
    no_backup.keep_backup = false;
    return ReplaceFileSafely(to, file.own_text, &error, no_backup) ? std::string() : error;
  }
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

// A backup of a data set holds its master checklist and places at its top,
// as the archiver and the backup window store them (names relative to the
// data-set folder, in any letter case). Empty when `files` has both, else
// what the archive lacks.
std::string NotADataSetBackup(const std::vector<std::string>& files) {
  std::vector<std::string> lacking;
  std::string nested;
  for (const char* needed : {file_names::kMaster, file_names::kPlaces}) {
    bool found = false;
    for (const std::string& name : files) {
      const std::vector<std::string> parts = SplitPath(name);
      if (!EqualNoCase(parts.back(), needed)) continue;
      if (parts.size() == 1) found = true;
      if (parts.size() > 1 && nested.empty()) nested = name;
    }
    if (!found) lacking.push_back(needed);
  }
  if (lacking.empty()) return {};
  std::string text = "This is not a backup of a Quillo data set: it holds no " + lacking[0];
  if (lacking.size() > 1) text += " and no " + lacking[1];
  text += ", which every data set has.";
  if (!nested.empty()) text += " (" + nested + " lies in a folder of the archive, not at its top.)";
  return text;
}

// The folders the restore makes, parents before children: those the
// archive names and those its files lie in, where they do not exist yet.
std::vector<fs::path> MissingFolders(const fs::path& target, const std::vector<fs::path>& folders,
                                     const std::vector<PlannedFile>& plan) {
  std::vector<fs::path> wanted = folders;
  for (const PlannedFile& file : plan) wanted.push_back(file.final.parent_path());
  std::vector<fs::path> missing;
  std::set<fs::path> listed;
  for (const fs::path& folder : wanted) {
    std::vector<fs::path> chain;
    for (fs::path at = folder; at != target && at.has_relative_path() && !fs::exists(at);
         at = at.parent_path())
      chain.push_back(at);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if (listed.insert(*it).second) missing.push_back(*it);
  }
  return missing;
}

// A refusal before anything was written: the folder is as it was.
RestoreResult Failed(std::string error, std::string file = {}) {
  RestoreResult result;
  result.error = std::move(error);
  result.file = std::move(file);
  result.unchanged = true;
  return result;
}

}  // namespace

std::string WhyNotABackup(const fs::path& archive) {
  std::vector<ArchiveEntry> entries;
  std::string read_error;
  if (!ReadArchiveEntries(archive, entries, &read_error, nullptr))
    return "The archive cannot be read: " + read_error;
  // Named as the restore reads the names; one it refuses is told by the restore.
  std::vector<std::string> names;
  for (const ArchiveEntry& entry : entries) {
    std::string why;
    if (entry.folder) continue;
    if (std::optional<std::string> relative = SafeEntryPath(entry.name, &why))
      names.push_back(*relative);
  }
  return NotADataSetBackup(names);
}

RestoreResult ExtractArchive(const fs::path& archive, const fs::path& target_in,
                             const RestoreOptions& options) {
  std::error_code error;
  fs::path target = fs::canonical(target_in, error);
  if (error || !fs::is_directory(target)) {
    return Failed("The folder " + PathText(target_in) + " does not exist.");
  }

  std::vector<ArchiveEntry> entries;
  std::string read_error, duplicate;
  if (!ReadArchiveEntries(archive, entries, &read_error, &duplicate)) {
    if (!duplicate.empty()) {
      return Failed("The archive names the file " + duplicate + " twice; it is damaged.",
                    duplicate);
    }
    return Failed("The archive cannot be read: " + read_error, archive.string());
  }

  // Every name is checked before anything is written.
  PathResolver resolver(target);
  std::vector<PlannedFile> plan;
  std::vector<fs::path> folders;
  std::map<fs::path, size_t> planned_at;
  std::vector<std::string> restored_names;  // relative, as checked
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
    restored_names.push_back(*relative);
    PlannedFile file{entry.index,    entry.name,      *final, entry.size,
                     entry.modified, entry.read_only, {}};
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
  const size_t archive_files = plan.size();
  if (std::string lacks = NotADataSetBackup(restored_names); !lacks.empty())
    return Failed(lacks, archive.string());

  // The rebuild request is the restore's own, also where one was already
  // there or the archive brought its own: the next opening rebuilds the
  // indexes and says why. It moves into place with the other files, so an
  // undone restore leaves the request that was there before.
  {
    std::string why;
    std::optional<fs::path> final = resolver.Resolve(file_names::kRebuildNow, false, &why);
    if (!final) return Failed("Cannot place " + std::string(file_names::kRebuildNow) + ": " + why);
    PlannedFile request;
    request.name = file_names::kRebuildNow;
    request.final = *final;
    request.own_text = kRebuildAfterRestoreText;
    request.size = request.own_text.size();
    if (auto at = planned_at.find(*final); at != planned_at.end()) {
      plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(at->second));
    }
    plan.insert(plan.begin(), std::move(request));
  }

  uint64_t total = 0;
  for (const PlannedFile& file : plan) total += file.size;
  fs::space_info space = fs::space(target, error);
  if (options.free_space) {
    error.clear();
    space.available = options.free_space(target);
  }
  if (!error && space.available < total + kSpareBytes) {
    return Failed("There is not enough free space in " + PathText(target) + ": the archive needs " +
                  std::to_string(total) + " bytes, " + std::to_string(space.available) +
                  " are free.");
  }

  // A restore of this folder that was cut short is put right first: its
  // staging folder may hold the only copy of a file.
  RestoreResult result;
  const RestoreRecovery earlier = ResolveInterruptedRestoreQuietly(target);
  if (earlier.result == RestoreResolution::kFailed) {
    return Failed("An earlier restore of this folder was cut short and cannot be put right: " +
                  earlier.error);
  }
  result.earlier = earlier.notice;
  // Putting right an earlier restore changed the folder, whatever follows.
  const bool earlier_changed_nothing = earlier.result == RestoreResolution::kNone ||
                                       earlier.result == RestoreResolution::kStagingRemoved;
  auto failed = [&](std::string text, std::string file = {}, bool unchanged = true) {
    RestoreResult failure = Failed(std::move(text), std::move(file));
    failure.earlier = result.earlier;
    failure.unchanged = unchanged && earlier_changed_nothing;
    return failure;
  };

  // Stage: extract everything beside the data set, under numbered names,
  // with a record that names the archive from the start.
  fs::path staging = target / file_names::kRestoreStaging;
  if (!fs::create_directory(staging, error) || error) {
    return failed("Cannot make the folder " + PathText(staging) + ": " + error.message());
  }
  // Held while the restore runs: a program started meanwhile says the data
  // set is being restored.
  RestoreUnderWay under_way(staging);
  RestoreRecord record;
  record.archive = archive.string();
  std::string record_error;
  // Nothing has moved yet: with the staging folder gone the data set is as
  // it was.
  auto fail_staged = [&](std::string text, std::string file = {}) {
    const bool removed = RemoveRestoreStaging(staging, nullptr);
    return failed(std::move(text), std::move(file), removed);
  };
  if (!WriteRestoreRecord(staging, record, &record_error)) return fail_staged(record_error);
  auto cut_at = [&](const std::string& step, size_t count) {
    return options.cut && options.cut(step, count);
  };
  auto cut_short = [&] { return failed("The restore was cut short.", {}, false); };

  auto begin_stage = [&options](const char* name) {
    if (options.stage) options.stage(name);
    if (options.progress) options.progress(0);
  };
  begin_stage(wait_stages::kExtractBackup);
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
    if (cut_at("extracting", i)) {
      zip_discard(zip);
      return cut_short();
    }
    if (options.interrupt && options.interrupt(i)) {
      zip_discard(zip);
      return fail_staged("The restore was interrupted.");
    }
    std::string failure = ExtractOne(zip, plan[i], StagedFile(staging, i), bytes_done);
    if (!failure.empty()) {
      zip_discard(zip);
      return fail_staged(failure, plan[i].name);
    }
  }
  zip_discard(zip);
  if (options.progress) options.progress(100);
  begin_stage(wait_stages::kPlaceRestoredFiles);

  // The record of every move, whole on disk before the first one: from here
  // on a restore cut short is finished by the next start.
  record.phase = RestorePhase::kMoving;
  for (const fs::path& folder : MissingFolders(target, folders, plan))
    record.folders.push_back(folder.lexically_relative(target).generic_string());
  for (const PlannedFile& file : plan) {
    const bool had_old = fs::symlink_status(file.final, error).type() != fs::file_type::not_found;
    record.moves.push_back({had_old, file.final.lexically_relative(target).generic_string()});
  }
  error.clear();
  // The extracted files' names are on disk before the record that counts on them.
  SyncFolder(staging);
  if (!WriteRestoreRecord(staging, record, &record_error)) return fail_staged(record_error);
  if (cut_at("recorded", 0)) return cut_short();

  bool stopped = false;
  std::string move_error;
  const MoveHook hook = [&](size_t moved) {
    if (options.progress && !plan.empty())
      options.progress(static_cast<int>(moved * 100 / plan.size()));
    if (cut_at("moving", moved)) return MoveCheck::kStop;
    if (moved < plan.size() && options.fail_move && options.fail_move(moved))
      return MoveCheck::kFail;
    return MoveCheck::kGoOn;
  };
  if (!MoveRestoredFiles(target, staging, record, &move_error, hook, &stopped)) {
    if (stopped) return cut_short();
    // Undone whole, and marked so first, so that a crash while undoing goes
    // on undoing at the next start.
    record.phase = RestorePhase::kPuttingBack;
    std::string back_error;
    if (WriteRestoreRecord(staging, record, &back_error)) {
      if (cut_at("putting back", 0)) return cut_short();
      if (PutRestoredFilesBack(target, staging, record, &back_error) &&
          RemoveRestoreStaging(staging, &back_error))
        return failed(move_error);
    }
    return failed(move_error + "\n\rPutting the data set back failed as well: " + back_error +
                      "\n\rIt is tried again the next time the data set is opened.",
                  {}, false);
  }
  std::string cleanup_error;
  // Every file is in place; what is left is the old copies. A crash now
  // finishes with nothing to move.
  begin_stage(wait_stages::kRemoveReplacedFiles);
  RemoveRestoreStaging(staging, &cleanup_error);
  if (options.progress) options.progress(100);
  result.ok = true;
  result.files = archive_files;
  return result;
}

}  // namespace quillo
