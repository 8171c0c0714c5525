#include "core/io/staged_writes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <system_error>

#include "core/io/file_names.h"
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

// Many files (an eBird export's) by their count and the first, second and
// last name, which count up from the first: one line, whatever their number.
constexpr size_t kFilesNamedWhole = 3;

std::string CountedNames(const std::vector<fs::path>& files, const fs::path& beside) {
  return WithThousands(static_cast<long>(files.size())) + " files (" +
         ShownName(files.front(), beside) + ", " + ShownName(files[1], beside) + " ... " +
         ShownName(files.back(), beside) + ")";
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
  std::vector<fs::path> staging;
  for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
    const std::string name = entries->path().filename().string();
    const bool made_here = mark.empty() ? IsEarlierStagingNameOf(work, file, name)
                                        : IsStagingNameOf(work, file, name, mark);
    if (!made_here) continue;
    std::error_code kind;
    if (!fs::is_regular_file(entries->symlink_status(kind)) || kind) continue;
    staging.push_back(entries->path());
  }
  std::sort(staging.begin(), staging.end());
  for (const fs::path& leftover : staging) {
    found = true;
    std::error_code removed;
    if (fs::remove(leftover, removed) && !removed) {
      cut.removed.push_back(leftover);
    } else {
      cut.not_removed.push_back(PathText(leftover) + " (" +
                                (removed ? removed.message() : std::string("not found")) + ")");
    }
  }
  if (found) SyncFolder(folder);
}

void ResolveRecord(const std::string& text, const fs::path& record_path, CutWrite& cut) {
  if (!ParseStagedWriteRecord(text, cut.record)) {
    cut.unreadable = true;
    cut.record.name = record_path;
    return;
  }
  const std::string mark = MarkOfRecord(record_path.filename().string());
  cut.mark = IsWorkMark(mark) ? mark : std::string();
  std::vector<fs::path> seen;
  for (const StagedTarget& staged : cut.record.files) {
    if (std::find(seen.begin(), seen.end(), staged.file) != seen.end()) continue;
    seen.push_back(staged.file);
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
    } else {
      cut.written.push_back(staged.file);
    }
  }
}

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
  text += "NAME=" + EscapedValue(record.name.string()) + "\n";
  return text;
}

std::string StagedFileLine(const StagedTarget& file) {
  return "FILE=" + IdentityText(file.before) + " " + EscapedValue(file.file.string()) + "\n";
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
    } else if (name == "NAME") {
      std::string path;
      if (!UnescapedValue(value, path) || path.empty()) return false;
      read.name = path;
      has_name = true;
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
    return file.parent_path() /
           ("." + file.stem().string() + "-new." + mark + file.extension().string());
  }
  return file.parent_path() /
         (own + "." + mark + (part == StagingPart::kWaiting ? ".whole~" : ".new~"));
}

bool IsStagingNameOf(StagedWork work, const fs::path& file, const std::string& name,
                     const std::string& mark) {
  if (file.filename().empty() || !IsWorkMark(mark)) return false;
  const std::string writing = StagingPathFor(work, file, mark).filename().string();
  if (name == writing) return true;
  switch (work) {
    case StagedWork::kEBirdExport:
      return name == StagingPathFor(work, file, mark, StagingPart::kWaiting).filename().string();
    case StagedWork::kBackup:
      return IsLibraryTemporaryOf(writing, name);
    default:
      return false;
  }
}

bool IsEarlierStagingNameOf(StagedWork work, const fs::path& file, const std::string& name) {
  const std::string own = file.filename().string();
  if (own.empty()) return false;
  switch (work) {
    case StagedWork::kCommaExport:
    case StagedWork::kStreamExport:
    case StagedWork::kStreamSave:
      return name == TemporaryFor(own).string();
    case StagedWork::kEBirdExport:
      return name == own + ".whole~" || name == TemporaryFor(own + ".whole~").string();
    case StagedWork::kReportFile:
      return name == TemporaryFor(own).string() || name == own + ".part";
    case StagedWork::kBackup: {
      const std::string staged = "." + file.stem().string() + "-new" + file.extension().string();
      return name == staged || IsLibraryTemporaryOf(staged, name);
    }
  }
  return false;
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
  const std::string head = StagedWriteHeadText(record);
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
    if (!ours || !WriteAllTo(fd, head) || ::fdatasync(fd) != 0 ||
        ::rename(temp.c_str(), final_name.c_str()) != 0) {
      if (ours) ::unlink(temp.c_str());
      ::close(fd);
      continue;
    }
    SyncFolder(records_folder);
    fd_ = fd;
    record_ = final_name;
  }
  for (const fs::path& file : files) Add(file);
}

void StagedWrite::Add(const fs::path& file) {
  if (fd_ < 0) return;
  StagedTarget staged;
  staged.file = fs::absolute(file);
  staged.before = IdentityOf(staged.file);
  if (WriteAllTo(fd_, StagedFileLine(staged))) ::fdatasync(fd_);
}

void StagedWrite::End() {
  if (fd_ < 0) return;
  // Removed while the lock is held, so no start takes it for a dead work's.
  ::unlink(record_.c_str());
  ::close(fd_);
  fd_ = -1;
  SyncFolder(record_.parent_path());
}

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
  for (const fs::path& record : records) {
    bool temporary = false;
    IsRecordName(record.filename().string(), temporary);
    const int fd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    // A running work holds its record locked; a record that changed name
    // since it was opened is looked at no further.
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::lstat(record.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    if (temporary) {
      // Cut off while its head was written: its work had not begun.
      ::unlink(record.c_str());
      ::close(fd);
      continue;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      text.append(buffer, static_cast<size_t>(got));
      if (text.size() > (1u << 20)) break;  // no record of ours is this long
    }
    CutWrite cut;
    ResolveRecord(text, record, cut);
    ::unlink(record.c_str());
    ::close(fd);
    cuts.push_back(std::move(cut));
  }
  if (!cuts.empty()) SyncFolder(records_folder);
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
  std::string text =
      WorkWords(record) + " was cut short when " + ProgramWords(record.program) + " stopped";
  if (cut.not_written.size() + cut.written.size() > kFilesNamedWhole) {
    // Many files (an eBird export's): each named once, the rest counted.
    if (!cut.not_written.empty()) {
      text += ": " +
              (cut.not_written.size() > 2 ? CountedNames(cut.not_written, record.name)
                                          : Names(cut.not_written, record.name)) +
              (cut.not_written.size() == 1 ? " was" : " were") + " not written";
      if (!cut.kept.empty()) {
        text += cut.kept.size() == cut.not_written.size()
                    ? std::string("; the earlier files of those names are kept as they were")
                    : "; the earlier files of " +
                          WithThousands(static_cast<long>(cut.kept.size())) +
                          " of those names are kept as they were";
      }
    }
    text += ".";
    if (!cut.written.empty()) {
      text += " It had finished " +
              (cut.written.size() > 2 ? CountedNames(cut.written, record.name)
                                      : Names(cut.written, record.name)) +
              " before it stopped.";
    }
    if (!cut.removed.empty()) {
      text += " " + WithThousands(static_cast<long>(cut.removed.size())) +
              (cut.removed.size() == 1 ? " half-written file was removed."
                                       : " half-written files were removed.");
    }
  } else {
    if (!cut.not_written.empty()) {
      text += ": " + Names(cut.not_written, record.name) +
              (cut.not_written.size() == 1 ? " was" : " were") + " not written";
      if (!cut.kept.empty()) {
        text += "; the earlier " + Names(cut.kept, record.name) +
                (cut.kept.size() == 1 ? " is kept as it was" : " are kept as they were");
      }
    }
    text += ".";
    if (!cut.written.empty()) {
      text += " It had finished " + Names(cut.written, record.name) + " before it stopped.";
    }
    if (!cut.removed.empty()) {
      text += " The half-written " + Names(cut.removed, record.name) +
              (cut.removed.size() == 1 ? " was" : " were") + " removed.";
    }
  }
  for (const std::string& why : cut.not_removed)
    text += " The half-written " + why + " could not be removed: delete it by hand.";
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

std::string ResolveCutWritesText(const fs::path& records_folder) {
  std::string text;
  for (const std::string& notice : ResolveCutWriteNotices(records_folder))
    text += (text.empty() ? "" : "\n\r") + notice;
  return text;
}

}  // namespace quillo
