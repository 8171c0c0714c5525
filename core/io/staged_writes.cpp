#include "core/io/staged_writes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <system_error>

#include "core/io/file_names.h"
#include "core/io/lock_file.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

constexpr char kHeading[] = "QUILLO WRITING";

struct WorkName {
  StagedWork work;
  const char* name;
};
constexpr WorkName kWorks[] = {
    {StagedWork::kCommaExport, "COMMA"},      {StagedWork::kStreamExport, "STREAM-EXPORT"},
    {StagedWork::kStreamSave, "STREAM-SAVE"}, {StagedWork::kEBirdExport, "EBIRD"},
    {StagedWork::kReportFile, "REPORT"},      {StagedWork::kBackup, "BACKUP"}};

struct ProgramName {
  StagingProgram program;
  const char* name;
};
constexpr ProgramName kPrograms[] = {{StagingProgram::kQuillo, "QUILLO"},
                                     {StagingProgram::kArchiver, "ARCHIVER"}};

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool WriteAllTo(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

std::string IdentityText(const std::optional<FileIdentity>& identity) {
  if (!identity) return "-";
  return std::to_string(identity->size) + "/" + std::to_string(identity->modified) + "/" +
         std::to_string(identity->inode);
}

bool ParseIdentity(const std::string& text, std::optional<FileIdentity>& identity) {
  if (text == "-") {
    identity.reset();
    return true;
  }
  FileIdentity read;
  char slash1 = 0, slash2 = 0;
  std::istringstream in(text);
  if (!(in >> read.size >> slash1 >> read.modified >> slash2 >> read.inode) || slash1 != '/' ||
      slash2 != '/')
    return false;
  char extra;
  if (in >> extra) return false;
  identity = read;
  return true;
}

bool ParseNanoseconds(const std::string& text, int64_t& value) {
  std::istringstream in(text);
  char extra;
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) && (in >> value) &&
         !(in >> extra);
}

// A record's own name, or the temporary name its head is written under.
bool IsRecordName(const std::string& name, bool& temporary) {
  const std::string prefix = file_names::kStagedWritePrefix;
  const std::string extension = file_names::kStagedWriteExtension;
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string temp_ending = extension + TemporaryFor(fs::path()).string();
  temporary = EndsWith(name, temp_ending);
  return temporary || EndsWith(name, extension);
}

// The mark in a record's name ("WRITING-<mark>.RUN").
std::string MarkOfRecord(const std::string& name) {
  const size_t prefix = std::strlen(file_names::kStagedWritePrefix);
  const size_t extension = std::strlen(file_names::kStagedWriteExtension);
  if (name.size() <= prefix + extension) return {};
  return name.substr(prefix, name.size() - prefix - extension);
}

bool IsHexDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isdigit(c) || (c >= 'a' && c <= 'f');
  });
}

bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// ".XXXXXX" after a name: the archive library's temporary file of it.
bool IsLibraryTemporaryOf(const std::string& staged, const std::string& name) {
  if (name.size() != staged.size() + 7 || name.compare(0, staged.size(), staged) != 0 ||
      name[staged.size()] != '.')
    return false;
  for (size_t i = staged.size() + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The name as the message gives it: the file name alone beside the work's
// own file, else the whole path.
std::string ShownName(const fs::path& file, const fs::path& beside) {
  return file.parent_path() == beside.parent_path() ? PathText(file.filename()) : PathText(file);
}

std::string Names(const std::vector<fs::path>& files, const fs::path& beside) {
  std::vector<std::string> shown;
  for (const fs::path& file : files) shown.push_back(ShownName(file, beside));
  return JoinedWithAnd(shown);
}

// Many files by their count and the first and last name, which count up
// from the first: one line, whatever their number.
constexpr size_t kFilesNamedWhole = 3;

std::string CountedNames(const std::vector<fs::path>& files, const fs::path& beside,
                         const std::string& kind = "files") {
  return WithThousands(static_cast<long>(files.size())) + " " + kind + " (" +
         ShownName(files.front(), beside) + " ... " + ShownName(files.back(), beside) + ")";
}

std::string Capitalized(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// The eBird export writes its upload files, the chosen one and "<stem>-<n>"
// beside it, and then its check listing in the data set.
bool IsUploadFileOf(const fs::path& file, const fs::path& chosen) {
  if (file == chosen) return true;
  if (file.parent_path() != chosen.parent_path() || file.extension() != chosen.extension())
    return false;
  const std::string stem = file.stem().string(), first = chosen.stem().string() + "-";
  return stem.size() > first.size() && stem.compare(0, first.size(), first) == 0 &&
         IsDigits(stem.substr(first.size()));
}

struct EBirdFiles {
  std::vector<fs::path> upload, listing;
};

EBirdFiles SplitEBirdFiles(const std::vector<fs::path>& files, const fs::path& chosen) {
  EBirdFiles split;
  for (const fs::path& file : files)
    (IsUploadFileOf(file, chosen) ? split.upload : split.listing).push_back(file);
  return split;
}

// The upload files as one run by its first and last file, the check listing
// apart by its name: no folder of the program's is named.
std::string EBirdNames(const std::vector<fs::path>& files, const fs::path& chosen) {
  const EBirdFiles split = SplitEBirdFiles(files, chosen);
  std::vector<std::string> parts;
  if (split.upload.size() > kFilesNamedWhole) {
    parts.push_back(CountedNames(split.upload, chosen, "upload files"));
  } else {
    for (const fs::path& file : split.upload) parts.push_back(PathText(file.filename()));
  }
  for (const fs::path& file : split.listing)
    parts.push_back("the check listing " + PathText(file.filename()));
  return JoinedWithAnd(parts);
}

// What was removed of the files, told by what they were: the one being
// written half-written, the upload files whole and waiting to be put in
// place; their staging names are not the user's to know.
std::string EBirdRemovedWords(const CutWrite& cut) {
  const fs::path& chosen = cut.record.name;
  const EBirdFiles half = SplitEBirdFiles(cut.half_written, chosen);
  const EBirdFiles whole = SplitEBirdFiles(cut.waiting, chosen);
  auto files = [](size_t count, const std::string& state) {
    return count == 1
               ? "the " + state + " upload file"
               : "the " + WithThousands(static_cast<long>(count)) + " " + state + " upload files";
  };
  std::vector<std::string> parts;
  if (!half.upload.empty()) parts.push_back(files(half.upload.size(), "half-written"));
  if (!half.listing.empty()) parts.push_back("the half-written check listing");
  if (!whole.upload.empty()) parts.push_back(files(whole.upload.size(), "whole"));
  if (!whole.listing.empty()) parts.push_back("the whole check listing");
  if (parts.empty()) return {};
  if (!cut.waiting.empty()) parts.back() += " that waited to be put in place";
  const size_t count = cut.half_written.size() + cut.waiting.size();
  return " " + Capitalized(JoinedWithAnd(parts)) + (count == 1 ? " was" : " were") + " removed.";
}

std::string WorkWords(const StagedWriteRecord& record) {
  const std::string name = PathText(record.name);
  switch (record.work) {
    case StagedWork::kCommaExport:
      return "The export of sightings to " + name;
    case StagedWork::kStreamExport:
      return "The export of sightings to the stream file " + name;
    case StagedWork::kStreamSave:
      return "The saving of the Sighting Record Stream to " + name;
    case StagedWork::kEBirdExport:
      return "The eBird export to " + name;
    case StagedWork::kReportFile:
      return "The writing of the report file " + name;
    case StagedWork::kBackup:
      return "The backup to " + name;
  }
  return "The writing of " + name;
}

const char* ProgramWords(StagingProgram program) {
  return program == StagingProgram::kArchiver ? "the Quillo Backup Archiver" : "Quillo";
}

// Which of the staging names of `file` `name` is, made by the work marked
// `mark`; with no mark, by a work of the earlier version, whose names had
// none: for the exports ".new~"; for the eBird export ".whole~" and
// ".whole~.new~"; for a report file ".new~" and ".part"; for a backup
// ".<stem>-new<ext>" and the archive library's temporary names of it.
std::optional<StagingPart> StagingPartOf(StagedWork work, const fs::path& file,
                                         const std::string& name, const std::string& mark) {
  const std::string own = file.filename().string();
  if (own.empty()) return std::nullopt;
  if (!mark.empty()) {
    if (!IsWorkMark(mark)) return std::nullopt;
    const std::string writing = StagingPathFor(work, file, mark).filename().string();
    if (name == writing) return StagingPart::kWriting;
    if ((work == StagedWork::kEBirdExport || work == StagedWork::kBackup) &&
        name == StagingPathFor(work, file, mark, StagingPart::kWaiting).filename().string())
      return StagingPart::kWaiting;
    if (work == StagedWork::kBackup && IsLibraryTemporaryOf(writing, name))
      return StagingPart::kWriting;
    return std::nullopt;
  }
  switch (work) {
    case StagedWork::kCommaExport:
    case StagedWork::kStreamExport:
    case StagedWork::kStreamSave:
      if (name == TemporaryFor(own).string()) return StagingPart::kWriting;
      break;
    case StagedWork::kEBirdExport:
      if (name == own + ".whole~") return StagingPart::kWaiting;
      if (name == TemporaryFor(own + ".whole~").string()) return StagingPart::kWriting;
      break;
    case StagedWork::kReportFile:
      if (name == TemporaryFor(own).string() || name == own + ".part") return StagingPart::kWriting;
      break;
    case StagedWork::kBackup: {
      const std::string staged = "." + file.stem().string() + "-new" + file.extension().string();
      if (name == staged || IsLibraryTemporaryOf(staged, name)) return StagingPart::kWriting;
      break;
    }
  }
  return std::nullopt;
}

// Removes the staging files of `file` in its folder that the work marked
// `mark` made; only regular files, never a folder or a link under such a
// name.
void RemoveStagingOf(StagedWork work, const fs::path& file, const std::string& mark, CutWrite& cut,
                     bool& found) {
  found = false;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code code;
  fs::directory_iterator entries(folder, code);
  if (code) return;
  std::vector<std::pair<fs::path, StagingPart>> staging;
  for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
    const std::optional<StagingPart> part =
        StagingPartOf(work, file, entries->path().filename().string(), mark);
    if (!part) continue;
    std::error_code kind;
    if (!fs::is_regular_file(entries->symlink_status(kind)) || kind) continue;
    staging.emplace_back(entries->path(), *part);
  }
  std::sort(staging.begin(), staging.end());
  bool half = false, whole = false;
  for (const auto& [leftover, part] : staging) {
    found = true;
    std::error_code removed;
    if (fs::remove(leftover, removed) && !removed) {
      cut.removed.push_back(leftover);
      (part == StagingPart::kWaiting ? whole : half) = true;
    } else {
      cut.not_removed.push_back(PathText(leftover) + " (" +
                                (removed ? removed.message() : std::string("not found")) + ")");
    }
  }
  // A file of the work is told once, however many of its names were there.
  if (half) cut.half_written.push_back(file);
  if (whole && !half) cut.waiting.push_back(file);
  if (found) SyncFolder(folder);
}

// A file changed this long before the work began was not changed by it:
// file times are taken from a clock that may lag behind, and some drives
// keep them to two seconds.
constexpr int64_t kFileTimeSlackNs = 3'000'000'000;

// What the kill left of each file the record names, in the folders
// `resolvable` allows: the staging files of the work removed, each file
// told as not written, kept or finished.
void ResolveFiles(CutWrite& cut, const std::function<bool(const fs::path&)>& resolvable) {
  std::vector<fs::path> seen;
  for (const StagedTarget& staged : cut.record.files) {
    if (std::find(seen.begin(), seen.end(), staged.file) != seen.end()) continue;
    seen.push_back(staged.file);
    if (!resolvable(staged.file.parent_path())) continue;
    bool staging_found = false;
    RemoveStagingOf(cut.record.work, staged.file, cut.mark, cut, staging_found);
    const std::optional<FileIdentity> now = IdentityOf(staged.file);
    // Only a regular file can be one the work put in place: a folder or a
    // link under the name (a record changed by hand) never is.
    std::error_code kind;
    const bool regular = fs::is_regular_file(fs::symlink_status(staged.file, kind)) && !kind;
    if (staging_found || now == staged.before || !now || !regular) {
      cut.not_written.push_back(staged.file);
      // The file under the name is the one that was there before the work.
      if (now && now == staged.before && regular) cut.kept.push_back(staged.file);
    } else if (!cut.record.began || now->modified >= *cut.record.began - kFileTimeSlackNs) {
      cut.written.push_back(staged.file);
    }
    // Else a file the work did not write, changed before it began: the
    // record names one of the user's own files, of which nothing is said.
  }
}

// A process of that number runs on this computer.
bool ProcessRuns(const std::string& mark) {
  const std::string number = mark.substr(0, mark.find('-'));
  if (!IsDigits(number) || number.size() > 9) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(number));
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

int64_t NowNs() {
  // The coarse clock, as the file times are taken: a file written after it
  // is never older.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether a folder can be looked at now: there, a folder, and readable. A
// drive unplugged or a folder renamed is not.
bool FolderThere(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The folders a record's work writes in, NAME's first.
std::vector<fs::path> RecordFolders(const StagedWriteRecord& record) {
  std::vector<fs::path> folders{record.name.parent_path().lexically_normal()};
  for (const StagedTarget& file : record.files) {
    const fs::path folder = file.file.parent_path().lexically_normal();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  return folders;
}

// Whether a staging file (a regular file) of the work marked `mark` is
// left in `folder` for a file of its record.
bool StagingLeftIn(const StagedWriteRecord& record, const std::string& mark,
                   const fs::path& folder) {
  std::error_code code;
  fs::directory_iterator entries(folder, code);
  for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
    const std::string name = entries->path().filename().string();
    for (const StagedTarget& file : record.files) {
      if (file.file.parent_path().lexically_normal() != folder ||
          !StagingPartOf(record.work, file.file, name, mark))
        continue;
      std::error_code kind;
      if (fs::is_regular_file(entries->symlink_status(kind)) && !kind) return true;
    }
  }
  return false;
}

// A work's lock files in the folders of its record, as a start finds them;
// a folder that cannot be looked at now is away, and nothing of it is
// known.
class WorkLocks {
 public:
  enum class State { kDead, kRunning };
  WorkLocks(const StagedWriteRecord& record, const std::string& mark) {
    const std::vector<fs::path> folders = RecordFolders(record);
    bool unsure = false;
    for (const fs::path& folder : folders) {
      if (!FolderThere(folder)) {
        away_.push_back(folder);
        continue;
      }
      Lock lock{folder, WorkLockPathFor(folder, mark)};
      switch (Take(lock)) {
        case Found::kTaken:
          locks_.push_back(lock);
          break;
        case Found::kHeld:
          state_ = State::kRunning;
          break;
        case Found::kMissing:
          if (folder == folders.front()) name_lock_missing_ = true;
          break;
        case Found::kUnsure:
          unsure = true;
          locks_.push_back(lock);
          break;
      }
    }
    // A drive that takes no locks: the work's process tells whether it runs.
    if (unsure && state_ == State::kDead && ProcessRuns(mark)) state_ = State::kRunning;
  }
  ~WorkLocks() { Close(false); }
  WorkLocks(const WorkLocks&) = delete;
  WorkLocks& operator=(const WorkLocks&) = delete;

  State state() const { return state_; }
  // No lock file (or something else under its name) in NAME's folder.
  bool NameLockMissing() const { return name_lock_missing_; }
  const std::vector<fs::path>& Away() const { return away_; }
  // Whether the work's lock in `folder` is this start's.
  bool Holds(const fs::path& folder) const {
    return std::any_of(locks_.begin(), locks_.end(),
                       [&](const Lock& lock) { return lock.folder == folder; });
  }
  // The dead work's lock files removed while they are held.
  void Remove() { Close(true); }

 private:
  struct Lock {
    fs::path folder, file;
    int fd = -1;
  };
  using Found = LockFileState;

  static Found Take(Lock& lock) { return TakeLockFile(lock.file, lock.fd); }

  void Close(bool remove) {
    for (Lock& lock : locks_) {
      if (remove) ::unlink(lock.file.c_str());
      if (lock.fd >= 0) ::close(lock.fd);
      lock.fd = -1;
    }
    locks_.clear();
  }

  State state_ = State::kDead;
  bool name_lock_missing_ = false;
  std::vector<fs::path> away_;
  std::vector<Lock> locks_;
};

}  // namespace

std::optional<FileIdentity> IdentityOf(const fs::path& file) {
  struct stat info {};
  // The name itself: a link put there is not the file it points at.
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
  FileIdentity identity;
  identity.size = static_cast<uint64_t>(info.st_size);
  identity.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  identity.inode = static_cast<uint64_t>(info.st_ino);
  return identity;
}

std::string StagedWriteHeadText(const StagedWriteRecord& record) {
  std::string text = std::string(kHeading) + "\n";
  for (const WorkName& entry : kWorks)
    if (entry.work == record.work) text += std::string("WORK=") + entry.name + "\n";
  for (const ProgramName& entry : kPrograms)
    if (entry.program == record.program) text += std::string("PROGRAM=") + entry.name + "\n";
  if (record.began) text += "BEGAN=" + std::to_string(*record.began) + "\n";
  text += "NAME=" + EscapedValue(record.name.string()) + "\n";
  return text;
}

std::string StagedFileLine(const StagedTarget& file) {
  return "FILE=" + IdentityText(file.before) + " " + EscapedValue(file.file.string()) + "\n";
}

std::string StagedAwayLine(const fs::path& folder) {
  return "AWAY=" + EscapedValue(folder.string()) + "\n";
}

bool ParseStagedWriteRecord(const std::string& text, StagedWriteRecord& record) {
  // A last line without its line end was cut off as it was appended.
  const size_t whole = text.rfind('\n');
  if (whole == std::string::npos) return false;
  std::istringstream lines(text.substr(0, whole + 1));
  std::string line;
  if (!std::getline(lines, line) || line != kHeading) return false;
  StagedWriteRecord read;
  bool has_work = false, has_program = false, has_name = false;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "WORK") {
      for (const WorkName& entry : kWorks) {
        if (value == entry.name) {
          read.work = entry.work;
          has_work = true;
        }
      }
      if (!has_work) return false;
    } else if (name == "PROGRAM") {
      for (const ProgramName& entry : kPrograms) {
        if (value == entry.name) {
          read.program = entry.program;
          has_program = true;
        }
      }
      if (!has_program) return false;
    } else if (name == "BEGAN") {
      int64_t began = 0;
      if (read.began || !ParseNanoseconds(value, began)) return false;
      read.began = began;
    } else if (name == "NAME") {
      std::string path;
      if (!UnescapedValue(value, path) || path.empty()) return false;
      read.name = path;
      has_name = true;
    } else if (name == "TOLD") {
      if (value != "0" && value != "1") return false;
      read.failure_told = value == "1";
    } else if (name == "AWAY") {
      std::string path;
      if (!UnescapedValue(value, path) || path.empty()) return false;
      read.away_told.push_back(path);
    } else if (name == "FILE") {
      const size_t blank = value.find(' ');
      if (blank == std::string::npos) return false;
      StagedTarget file;
      std::string path;
      if (!ParseIdentity(value.substr(0, blank), file.before) ||
          !UnescapedValue(value.substr(blank + 1), path))
        return false;
      file.file = path;
      // Only whole paths: a record never speaks of a folder it does not name.
      if (!file.file.is_absolute() || !file.file.has_filename()) return false;
      read.files.push_back(std::move(file));
    } else {
      return false;
    }
  }
  if (!has_work || !has_program || !has_name) return false;
  record = std::move(read);
  return true;
}

bool IsWorkMark(const std::string& mark) {
  // "<process>-<n>-<random>"
  const size_t first = mark.find('-');
  const size_t second = first == std::string::npos ? first : mark.find('-', first + 1);
  if (second == std::string::npos) return false;
  return IsDigits(mark.substr(0, first)) && IsDigits(mark.substr(first + 1, second - first - 1)) &&
         mark.size() - second - 1 == 8 && IsHexDigits(mark.substr(second + 1));
}

fs::path StagingPathFor(StagedWork work, const fs::path& file, const std::string& mark,
                        StagingPart part) {
  const std::string own = file.filename().string();
  if (work == StagedWork::kBackup) {
    // Hidden, and with the archive's own extension, as the archive library
    // wants it.
    return file.parent_path() / ("." + file.stem().string() +
                                 (part == StagingPart::kWaiting ? "-whole." : "-new.") + mark +
                                 file.extension().string());
  }
  return file.parent_path() /
         (own + "." + mark + (part == StagingPart::kWaiting ? ".whole~" : ".new~"));
}

bool IsStagingNameOf(StagedWork work, const fs::path& file, const std::string& name,
                     const std::string& mark) {
  return IsWorkMark(mark) && StagingPartOf(work, file, name, mark).has_value();
}

bool IsEarlierStagingNameOf(StagedWork work, const fs::path& file, const std::string& name) {
  return StagingPartOf(work, file, name, std::string()).has_value();
}

fs::path WorkLockPathFor(const fs::path& folder, const std::string& mark) {
  return folder / (std::string(file_names::kStagedWritePrefix) + mark +
                   file_names::kStagedWriteLockExtension);
}

namespace {

std::string NewWorkMark() {
  static std::atomic<unsigned> serial{0};
  static const uint32_t random = [] {
    std::random_device device;
    return static_cast<uint32_t>(device());
  }();
  // The serial changes the random part too, so no two works of one process
  // share it either.
  const unsigned n = ++serial;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", random ^ (n * 2654435761u));
  return std::to_string(::getpid()) + "-" + std::to_string(n) + "-" + hex;
}

}  // namespace

StagedWrite::StagedWrite() : mark_(NewWorkMark()) {}

fs::path StagedWrite::StagingFor(const fs::path& file, StagingPart part) const {
  return StagingPathFor(work_, file, mark_, part);
}

StagedWrite::StagedWrite(const fs::path& records_folder, StagedWork work, StagingProgram program,
                         const fs::path& name, const std::vector<fs::path>& files) {
  work_ = work;
  mark_ = NewWorkMark();
  if (records_folder.empty()) return;
  StagedWriteRecord record;
  record.work = work;
  record.program = program;
  record.name = fs::absolute(name);
  // A start that finds the head's temporary file unlocked removes it: this
  // side then sees its file gone once it holds the lock, and tries again.
  for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
    // The staging names carry the record's mark: a new try is a new mark.
    if (attempt > 0) mark_ = NewWorkMark();
    const fs::path final_name = records_folder / (std::string(file_names::kStagedWritePrefix) +
                                                  mark_ + file_names::kStagedWriteExtension);
    const fs::path temp = TemporaryFor(final_name);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    struct stat held {
    }, named{};
    const bool ours = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 &&
                      ::stat(temp.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                      held.st_dev == named.st_dev;
    if (!ours) {
      ::close(fd);
      continue;
    }
    // The lock beside the chosen file is held before the record is there to
    // be found. A folder that takes none leaves a record of the earlier
    // kind, which a start resolves once this process has gone.
    record.began.reset();
    if (HoldFolder(record.name.parent_path())) record.began = NowNs();
    const std::string head = StagedWriteHeadText(record);
    if (!WriteAllTo(fd, head) || ::fdatasync(fd) != 0 ||
        ::rename(temp.c_str(), final_name.c_str()) != 0) {
      ::unlink(temp.c_str());
      ::close(fd);
      ReleaseLocks();
      continue;
    }
    SyncFolder(records_folder);
    fd_ = fd;
    record_ = final_name;
  }
  for (const fs::path& file : files) Add(file);
}

bool StagedWrite::HoldFolder(const fs::path& folder) {
  const fs::path normal = folder.lexically_normal();
  for (const HeldLock& lock : locks_)
    if (lock.folder == normal) return true;
  // Made under a name of its own and renamed into place locked, so a start
  // never finds it there unheld while the work runs.
  const fs::path file = WorkLockPathFor(normal, mark_);
  const fs::path temp = TemporaryFor(file);
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    ::close(fd);
    return false;
  }
  SyncFolder(normal);
  locks_.push_back({normal, file, fd});
  return true;
}

void StagedWrite::ReleaseLocks() {
  // The chosen file's folder last: while its lock is there, a start that
  // finds the record takes the work for one that runs or died, never for
  // one that ended.
  for (auto lock = locks_.rbegin(); lock != locks_.rend(); ++lock) {
    ::unlink(lock->file.c_str());
    ::close(lock->fd);
  }
  locks_.clear();
}

void StagedWrite::Add(const fs::path& file) {
  if (fd_ < 0) return;
  StagedTarget staged;
  staged.file = fs::absolute(file);
  staged.before = IdentityOf(staged.file);
  // A folder whose lock cannot be made is not the work's to a start: what
  // the work leaves there is not touched.
  if (!locks_.empty()) HoldFolder(staged.file.parent_path());
  // What dead works left under this file's name goes before this work's
  // own staging file is made.
  for (fs::path& removed :
       RemoveDeadStaging(staged.file.parent_path(), staged.file, mark_))
    removed_.push_back(std::move(removed));
  if (WriteAllTo(fd_, StagedFileLine(staged))) ::fdatasync(fd_);
}

void StagedWrite::FailureTold(bool told) {
  if (fd_ < 0) return;
  if (WriteAllTo(fd_, told ? "TOLD=1\n" : "TOLD=0\n")) ::fdatasync(fd_);
}

void StagedWrite::End() {
  if (fd_ < 0) return;
  // The lock files first, the record last: a kill between leaves a record
  // that a start sees has ended.
  ReleaseLocks();
  // Removed while the lock is held, so no start takes it for a dead work's.
  ::unlink(record_.c_str());
  ::close(fd_);
  fd_ = -1;
  SyncFolder(record_.parent_path());
}

namespace {

// Reads a record whose lock this start holds (at most a megabyte: no record
// of ours is longer).
std::string ReadRecord(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
    if (text.size() > (1u << 20)) break;
  }
  return text;
}

enum class Resolved { kCut, kRunning, kEnded, kAway };

// The folders of `away` not yet said to be away in the record.
std::vector<fs::path> AwayUntold(const StagedWriteRecord& record,
                                 const std::vector<fs::path>& away) {
  std::vector<fs::path> untold;
  for (const fs::path& folder : away) {
    const bool told = std::any_of(
        record.away_told.begin(), record.away_told.end(),
        [&](const fs::path& said) { return said.lexically_normal() == folder; });
    if (!told) untold.push_back(folder);
  }
  return untold;
}

// A record this start holds, read: resolved when its work died, left to a
// later start while it may run or a folder of it is away, or dropped
// without a word when it ended.
Resolved ResolveRecord(const std::string& text, const fs::path& record_path, CutWrite& cut) {
  if (!ParseStagedWriteRecord(text, cut.record)) {
    cut.unreadable = true;
    cut.record.name = record_path;
    return Resolved::kCut;
  }
  const std::string mark = MarkOfRecord(record_path.filename().string());
  if (!cut.record.began) {
    // The earlier versions held nothing beside their files: their work ran
    // on while a process of its number does.
    if (ProcessRuns(mark)) return Resolved::kRunning;
    if (cut.record.name.is_absolute()) {
      std::vector<fs::path> away;
      for (const fs::path& folder : RecordFolders(cut.record))
        if (!FolderThere(folder)) away.push_back(folder);
      if (!away.empty()) {
        cut.away = AwayUntold(cut.record, away);
        return Resolved::kAway;
      }
    }
    cut.mark = IsWorkMark(mark) ? mark : std::string();
    ResolveFiles(cut, [](const fs::path&) { return true; });
    return cut.record.failure_told ? Resolved::kEnded : Resolved::kCut;
  }
  if (!IsWorkMark(mark) || !cut.record.name.is_absolute()) {
    cut.unreadable = true;
    cut.record.name = record_path;
    return Resolved::kCut;
  }
  cut.mark = mark;
  WorkLocks locks(cut.record, mark);
  if (locks.state() == WorkLocks::State::kRunning) return Resolved::kRunning;
  const fs::path name_folder = cut.record.name.parent_path().lexically_normal();
  // Without its lock, NAME's folder tells by what is left in it: nothing of
  // the work, and it ended; its staging files, and it died with its lock
  // taken away by hand.
  bool name_folder_resolvable = false;
  if (locks.NameLockMissing()) {
    if (!StagingLeftIn(cut.record, mark, name_folder)) return Resolved::kEnded;
    name_folder_resolvable = true;
  }
  if (!locks.Away().empty()) {
    cut.away = AwayUntold(cut.record, locks.Away());
    return Resolved::kAway;
  }
  ResolveFiles(cut, [&](const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    return locks.Holds(normal) || (name_folder_resolvable && normal == name_folder);
  });
  locks.Remove();
  // Its failure was up on the screen when it died: the user knows.
  return cut.record.failure_told ? Resolved::kEnded : Resolved::kCut;
}

// Notes in the record that the folders `away` were said to be away: after
// its last whole line, so a line cut off as the work appended it is gone.
void NoteAwayTold(int fd, const std::string& text, const std::vector<fs::path>& away) {
  const size_t whole = text.rfind('\n');
  if (whole == std::string::npos) return;
  std::string lines;
  for (const fs::path& folder : away) lines += StagedAwayLine(folder);
  if (text.size() != whole + 1 && ::ftruncate(fd, static_cast<off_t>(whole + 1)) != 0) return;
  if (::pwrite(fd, lines.data(), lines.size(), static_cast<off_t>(whole + 1)) ==
      static_cast<ssize_t>(lines.size()))
    ::fdatasync(fd);
}

}  // namespace

std::vector<CutWrite> ResolveCutWrites(const fs::path& records_folder) {
  std::vector<CutWrite> cuts;
  std::error_code code;
  fs::directory_iterator entries(records_folder, code);
  if (code) return cuts;
  std::vector<fs::path> records;
  for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
    bool temporary = false;
    if (IsRecordName(entries->path().filename().string(), temporary))
      records.push_back(entries->path());
  }
  std::sort(records.begin(), records.end());
  bool removed = false;
  for (const fs::path& record : records) {
    bool temporary = false;
    IsRecordName(record.filename().string(), temporary);
    // Written to only to note that a folder of it was said to be away; a
    // record that may only be read is still resolved.
    int fd = ::open(record.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
      fd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    // A work running in this program folder holds its record locked; a
    // record that changed name since it was opened is looked at no further.
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::lstat(record.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    if (temporary) {
      // Cut off while its head was written: its work had not begun, but the
      // lock beside its chosen file may be there already.
      const std::string name = record.filename().string();
      const std::string mark =
          MarkOfRecord(name.substr(0, name.size() - TemporaryFor(fs::path()).string().size()));
      StagedWriteRecord head;
      if (ParseStagedWriteRecord(ReadRecord(fd), head) && head.began && IsWorkMark(mark) &&
          head.name.is_absolute()) {
        WorkLocks locks(head, mark);
        if (locks.state() == WorkLocks::State::kDead) locks.Remove();
      }
      ::unlink(record.c_str());
      ::close(fd);
      removed = true;
      continue;
    }
    CutWrite cut;
    const std::string text = ReadRecord(fd);
    const Resolved resolved = ResolveRecord(text, record, cut);
    if (resolved == Resolved::kAway) {
      // Kept for the start that finds its folders back; said this once.
      if (!cut.away.empty()) {
        NoteAwayTold(fd, text, cut.away);
        cuts.push_back(std::move(cut));
      }
      ::close(fd);
      continue;
    }
    if (resolved != Resolved::kRunning) {
      ::unlink(record.c_str());
      removed = true;
    }
    ::close(fd);
    if (resolved == Resolved::kCut) cuts.push_back(std::move(cut));
  }
  if (removed) SyncFolder(records_folder);
  return cuts;
}

std::string CutWriteNotice(const CutWrite& cut) {
  if (cut.unreadable) {
    return "A file was being written when a Quillo program stopped, but the record of that work " +
           PathText(cut.record.name) +
           " could not be read, so a half-written file it left may still be there. The record "
           "was removed.";
  }
  const StagedWriteRecord& record = cut.record;
  if (!cut.away.empty()) {
    std::vector<std::string> folders;
    for (const fs::path& folder : cut.away) folders.push_back(PathText(folder));
    const bool one = cut.away.size() == 1;
    return WorkWords(record) + " was cut short when " + ProgramWords(record.program) +
           " stopped, but " + (one ? "its folder " : "its folders ") + JoinedWithAnd(folders) +
           (one ? " is" : " are") +
           " not there now (a drive that is not plugged in, or a folder renamed or moved). What "
           "it left there is removed, and said, at the first start that finds " +
           (one ? "the folder" : "them") + " back.";
  }
  std::string text =
      WorkWords(record) + " was cut short when " + ProgramWords(record.program) + " stopped";
  const bool ebird = record.work == StagedWork::kEBirdExport;
  const bool many = cut.not_written.size() + cut.written.size() > kFilesNamedWhole;
  auto names = [&](const std::vector<fs::path>& files) {
    if (ebird) return EBirdNames(files, record.name);
    return many && files.size() > 2 ? CountedNames(files, record.name) : Names(files, record.name);
  };
  if (!cut.not_written.empty()) {
    text += ": " + names(cut.not_written) + (cut.not_written.size() == 1 ? " was" : " were") +
            " not written";
    if (!cut.kept.empty() && many && cut.not_written.size() > 2) {
      // Each named once: the earlier files by their number.
      if (cut.kept.size() == cut.not_written.size()) {
        text += "; the earlier files of those names are kept as they were";
      } else {
        text += cut.kept.size() == 1
                    ? std::string("; the earlier file of one of those names is kept as it was")
                    : "; the earlier files of " +
                          WithThousands(static_cast<long>(cut.kept.size())) +
                          " of those names are kept as they were";
      }
    } else if (!cut.kept.empty()) {
      std::vector<std::string> kept;
      for (const fs::path& file : cut.kept)
        kept.push_back(ebird ? PathText(file.filename()) : ShownName(file, record.name));
      text += "; the earlier " + JoinedWithAnd(kept) +
              (cut.kept.size() == 1 ? " is kept as it was" : " are kept as they were");
    }
  }
  text += ".";
  if (!cut.written.empty())
    text += " It had finished " + names(cut.written) + " before it stopped.";
  if (ebird) {
    text += EBirdRemovedWords(cut);
  } else if (record.work == StagedWork::kBackup && !cut.waiting.empty()) {
    // Killed while it was read back to check it: whole, but not checked.
    text += " It had written the backup whole and was reading it back to check it: the "
            "unchecked " +
            Names(cut.removed, record.name) + (cut.removed.size() == 1 ? " was" : " were") +
            " removed.";
  } else if (!cut.removed.empty()) {
    if (many) {
      text += " " + WithThousands(static_cast<long>(cut.removed.size())) +
              (cut.removed.size() == 1 ? " half-written file was removed."
                                       : " half-written files were removed.");
    } else {
      text += " The half-written " + Names(cut.removed, record.name) +
              (cut.removed.size() == 1 ? " was" : " were") + " removed.";
    }
  }
  for (const std::string& why : cut.not_removed)
    text += " The file " + why + " that it left could not be removed: delete it by hand.";
  // Whichever program says it, the user is left without this backup.
  if (record.work == StagedWork::kBackup && !cut.not_written.empty())
    text +=
        " To have this backup, back the data set up again: Utilities > Back Up Data in "
        "Quillo, or the archiver.";
  return text;
}

std::vector<std::string> ResolveCutWriteNotices(const fs::path& records_folder) {
  std::vector<std::string> notices;
  for (const CutWrite& cut : ResolveCutWrites(records_folder))
    notices.push_back(CutWriteNotice(cut));
  return notices;
}

namespace {

// The mark and the file of a staging name of ours, with no regard to the
// kind of work: "<file>.<mark>.new~", "<file>.<mark>.whole~",
// ".<stem>-new.<mark><ext>" (and the archive library's temporary names of
// it), ".<stem>-whole.<mark><ext>". The caller checks the name against the
// kinds of work.
std::optional<std::pair<std::string, std::string>> StagingNameParts(const std::string& name) {
  for (const char* ending : {".new~", ".whole~"}) {
    if (!EndsWith(name, ending)) continue;
    const std::string rest = name.substr(0, name.size() - std::strlen(ending));
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;
    const std::string mark = rest.substr(dot + 1);
    if (IsWorkMark(mark)) return std::make_pair(mark, rest.substr(0, dot));
  }
  if (name.size() > 1 && name[0] == '.') {
    for (const char* middle : {"-new.", "-whole."}) {
      const size_t at = name.find(middle);
      if (at == std::string::npos || at < 2) continue;
      const size_t mark_at = at + std::strlen(middle);
      const size_t mark_end = name.find('.', mark_at);
      const std::string mark = name.substr(mark_at, mark_end == std::string::npos
                                                        ? std::string::npos
                                                        : mark_end - mark_at);
      if (!IsWorkMark(mark)) continue;
      std::string extension = mark_end == std::string::npos ? "" : name.substr(mark_end);
      // Without the archive library's temporary ending.
      const size_t last = extension.rfind('.');
      if (last != std::string::npos && last > 0 && extension.size() - last == 7)
        extension.erase(last);
      return std::make_pair(mark, name.substr(1, at - 1) + extension);
    }
  }
  return std::nullopt;
}

constexpr StagedWork kAllWorks[] = {StagedWork::kCommaExport, StagedWork::kStreamExport,
                                    StagedWork::kStreamSave,  StagedWork::kEBirdExport,
                                    StagedWork::kReportFile,  StagedWork::kBackup};

bool IsAnyStagingNameOf(const fs::path& file, const std::string& name, const std::string& mark) {
  return std::any_of(std::begin(kAllWorks), std::end(kAllWorks), [&](StagedWork work) {
    return IsStagingNameOf(work, file, name, mark);
  });
}

// The mark of a work's lock file name ("WRITING-<mark>.LCK").
std::string MarkOfLock(const std::string& name) {
  const std::string prefix = file_names::kStagedWritePrefix;
  const std::string extension = file_names::kStagedWriteLockExtension;
  if (name.size() <= prefix.size() + extension.size() || name.rfind(prefix, 0) != 0 ||
      !EndsWith(name, extension))
    return {};
  const std::string mark =
      name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
  return IsWorkMark(mark) ? mark : std::string();
}

// Whether any staging file of the work marked `mark` is in `folder`.
bool StagingOfMarkLeft(const fs::path& folder, const std::string& mark) {
  std::error_code code;
  fs::directory_iterator entries(folder, code);
  for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
    const auto parts = StagingNameParts(entries->path().filename().string());
    if (parts && parts->first == mark) return true;
  }
  return false;
}

}  // namespace

std::vector<fs::path> RemoveDeadStaging(const fs::path& folder, const fs::path& file,
                                        const std::string& own_mark) {
  std::vector<fs::path> removed;
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  std::error_code code;
  fs::directory_iterator entries(where, code);
  if (code) return removed;
  // Each mark's staging files here, and the marks of the lock files here.
  std::vector<std::pair<std::string, fs::path>> staging;
  std::vector<std::string> lock_marks;
  for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
    const std::string name = entries->path().filename().string();
    if (file.empty()) {
      const std::string lock_mark = MarkOfLock(name);
      if (!lock_mark.empty()) lock_marks.push_back(lock_mark);
    }
    const auto parts = StagingNameParts(name);
    if (!parts || parts->first == own_mark) continue;
    const fs::path target = file.empty() ? where / parts->second : file;
    if (!file.empty() && parts->second != file.filename().string()) continue;
    if (!IsAnyStagingNameOf(target, name, parts->first)) continue;
    std::error_code kind;
    if (!fs::is_regular_file(entries->symlink_status(kind)) || kind) continue;
    staging.emplace_back(parts->first, entries->path());
  }
  std::sort(staging.begin(), staging.end());
  std::vector<std::string> marks;
  for (const auto& [mark, path] : staging)
    if (marks.empty() || marks.back() != mark) marks.push_back(mark);
  for (const std::string& mark : lock_marks)
    if (mark != own_mark && std::find(marks.begin(), marks.end(), mark) == marks.end())
      marks.push_back(mark);
  for (const std::string& mark : marks) {
    const fs::path lock = WorkLockPathFor(where, mark);
    int fd = -1;
    const LockFileState state = TakeLockFile(lock, fd);
    const bool dead = state == LockFileState::kTaken ||
                      ((state == LockFileState::kMissing || state == LockFileState::kUnsure) &&
                       !ProcessRuns(mark));
    if (dead) {
      bool all_gone = true;
      for (const auto& [of, path] : staging) {
        if (of != mark) continue;
        std::error_code gone;
        if (fs::remove(path, gone) && !gone)
          removed.push_back(path);
        else
          all_gone = false;
      }
      // Its lock goes with the last of its files here; a work's file of
      // another name, which this write leaves, keeps it.
      if (all_gone && state == LockFileState::kTaken &&
          (file.empty() || !StagingOfMarkLeft(where, mark)))
        ::unlink(lock.c_str());
    }
    if (fd >= 0) ::close(fd);
  }
  if (!removed.empty()) SyncFolder(where);
  std::sort(removed.begin(), removed.end());
  return removed;
}

std::string RemovedStagingText(const std::vector<fs::path>& removed) {
  if (removed.empty()) return {};
  std::vector<std::string> names;
  for (const fs::path& file : removed) names.push_back(PathText(file.filename()));
  const bool one = removed.size() == 1;
  return std::string(one ? "A file" : "Files") + " left in " +
         PathText(removed.front().parent_path()) + " by a write that was cut short " +
         (one ? "was" : "were") + " removed: " + JoinedWithAnd(names) + ".";
}

std::string ResolveCutWritesText(const fs::path& records_folder) {
  std::string text;
  for (const std::string& notice : ResolveCutWriteNotices(records_folder))
    text += (text.empty() ? "" : "\n\r") + notice;
  return text;
}

}  // namespace quillo
