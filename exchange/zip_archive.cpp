#include "exchange/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "core/io/staged_writes.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

std::string ZipErrorText(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  return text ? text : "unknown error";
}

std::string ArchiveErrorText(zip_t* archive) {
  return ZipErrorText(zip_get_error(archive));
}

// Empty when `file` opens and reads as a regular file, else the system's
// reason. Opened without blocking, so a pipe put in a file's place cannot
// hang the backup.
std::string ReadFailure(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  std::string failure;
  struct stat info {};
  char byte;
  if (::fstat(fd, &info) != 0) {
    failure = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    failure = std::strerror(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    failure = "not a regular file";
  } else if (::read(fd, &byte, 1) < 0) {
    failure = std::strerror(errno);
  }
  ::close(fd);
  return failure;
}

std::string CannotRead(const fs::path& file, const std::string& reason) {
  return "Cannot read " + PathText(file) + ": " + reason + ".";
}

// Flushes a file or folder to the disk; false when the system says it failed.
bool SyncPath(const fs::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The high 16 bits of a Unix entry's external attributes are its mode.
constexpr uint8_t kUnixHost = ZIP_OPSYS_UNIX;
constexpr uint32_t kDosReadOnly = 0x01;

}  // namespace

namespace {

// The system's answers of a folder that takes no new file: no right to write
// there, a file system mounted read-only or marked so.
bool FolderRefuses(int system_error) {
  return system_error == EACCES || system_error == EPERM || system_error == EROFS;
}

}  // namespace

// libzip's own progress gives every file an equal share whatever its size,
// and within a file sets the packed bytes against the unpacked size: the
// meter then stood still on a large file and leapt over many small ones.
// Each file is read through this layer instead, which counts the bytes as
// they go to be packed and passes everything else to the file's source.
struct ArchiveWriter::CountedFile {
  zip_source_t* file;
  ArchiveWriter* writer;
  zip_error_t error;

  static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<CountedFile*>(state)->Run(data, length, command);
  }

  zip_int64_t FileFailed() {
    zip_error_t* cause = zip_source_error(file);
    zip_error_set(&error, zip_error_code_zip(cause), zip_error_code_system(cause));
    return -1;
  }

  zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        return zip_source_open(file) < 0 ? FileFailed() : 0;
      case ZIP_SOURCE_READ: {
        // A stop ends the packing here rather than at the end of the file.
        if (writer->stop_asked_) {
          zip_error_set(&error, ZIP_ER_CANCELLED, 0);
          return -1;
        }
        zip_int64_t got = zip_source_read(file, data, length);
        if (got < 0) return FileFailed();
        writer->Packed(static_cast<uint64_t>(got));
        return got;
      }
      case ZIP_SOURCE_CLOSE:
        return zip_source_close(file) < 0 ? FileFailed() : 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error);
        if (!stat) return -1;
        return zip_source_stat(file, stat) < 0 ? FileFailed()
                                               : static_cast<zip_int64_t>(sizeof(*stat));
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &error);
        if (!attributes) return -1;
        return zip_source_get_file_attributes(file, attributes) < 0
                   ? FileFailed()
                   : static_cast<zip_int64_t>(sizeof(*attributes));
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error, data, length);
      case ZIP_SOURCE_FREE:
        zip_source_free(file);
        zip_error_fini(&error);
        delete this;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      default:
        zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

void RemovePartialArchives(const fs::path& archive) {
  std::error_code error;
  fs::directory_iterator it(archive.parent_path().empty() ? "." : archive.parent_path(), error);
  std::vector<fs::path> partial;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code unreadable;
    if (IsEarlierStagingNameOf(StagedWork::kBackup, archive, name) &&
        it->symlink_status(unreadable).type() == fs::file_type::regular)
      partial.push_back(it->path());
  }
  for (const fs::path& file : partial) fs::remove(file, error);
}

std::string ArchiveWriter::FolderRefusedText(int system_error) const {
  return "The folder " + PathText(path_.parent_path()) + " refused the backup file " +
         PathText(path_.filename()) + " (" + std::strerror(system_error) +
         "): choose a folder you may write in.";
}

ArchiveWriter::~ArchiveWriter() {
  Discard();
}

bool ArchiveWriter::Create(const fs::path& archive, int level, std::string* error) {
  Discard();
  // Every backup cut short would otherwise leave one more on the drive.
  RemovePartialArchives(archive);
  // Recorded before the library makes any file of it: a kill during the
  // write leaves those, and the next start removes them by this record.
  // Without a program folder nothing is recorded, but the work file is
  // still this write's own.
  record_ = std::make_unique<StagedWrite>(records_folder_, StagedWork::kBackup, program_, archive,
                                          std::vector<fs::path>{archive});
  removed_staging_ = record_->Removed();
  const fs::path work = record_->StagingFor(archive);
  int code = 0;
  archive_ = zip_open(work.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive_) {
    zip_error_t zerror;
    zip_error_init_with_code(&zerror, code);
    if (error) *error = PathText(work) + ": " + ZipErrorText(&zerror);
    zip_error_fini(&zerror);
    record_.reset();
    return false;
  }
  path_ = archive;
  work_path_ = work;
  level_ = level;
  sources_.clear();
  return true;
}

bool ArchiveWriter::Add(const std::vector<ArchiveSource>& files, std::string* error) {
  if (!archive_) return false;
  unreadable_file_.clear();
  unreadable_reason_.clear();
  // libzip reads a file only when the archive is written; see now that each
  // one opens, so a group is added whole or not at all.
  for (const ArchiveSource& source : files) {
    std::string failure = ReadFailure(source.file);
    if (!failure.empty()) {
      unreadable_file_ = source.file;
      unreadable_reason_ = failure;
      if (error) *error = CannotRead(source.file, failure);
      return false;
    }
  }
  std::vector<zip_int64_t> added;
  uint64_t bytes = 0;
  for (const ArchiveSource& source : files) {
    zip_source_t* data = nullptr;
    if (zip_source_t* file = zip_source_file(archive_, source.file.c_str(), 0, -1)) {
      zip_stat_t stat;
      if (zip_source_stat(file, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) bytes += stat.size;
      auto* counted = new CountedFile{file, this, {}};
      zip_error_init(&counted->error);
      data = zip_source_function(archive_, &CountedFile::Call, counted);
      if (!data) {
        zip_error_fini(&counted->error);
        delete counted;
        zip_source_free(file);
      }
    }
    zip_int64_t index =
        data ? zip_file_add(archive_, source.name.c_str(), data, ZIP_FL_ENC_GUESS) : -1;
    if (index < 0) {
      if (data) zip_source_free(data);
      if (error) *error = PathText(source.file) + ": " + ArchiveErrorText(archive_);
      for (zip_int64_t undo : added) zip_delete(archive_, static_cast<zip_uint64_t>(undo));
      return false;
    }
    zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level_));
    added.push_back(index);
  }
  for (const ArchiveSource& source : files) sources_.push_back(source.file);
  all_bytes_ += bytes;
  return true;
}

bool ArchiveWriter::Close(std::string* error, ArchiveFailure* failure) {
  if (failure) *failure = ArchiveFailure::kNone;
  if (!archive_) return false;
  auto fail = [&](ArchiveFailure kind, std::string text) {
    if (failure) *failure = kind;
    if (error) *error = std::move(text);
    std::error_code ignored;
    fs::remove(work_path_, ignored);
    Discard();
    return false;
  };
  // libzip removes an archive that closes empty: an older backup of that
  // name would be gone with nothing in its place.
  if (sources_.empty()) return fail(ArchiveFailure::kNothingAdded, "There was nothing to add.");
  stop_asked_ = false;
  shown_percent_ = -1;
  packed_bytes_ = 0;
  if (hooks_.stage) hooks_.stage(wait_stages::kWriteBackup);
  if (Progress(0)) return fail(ArchiveFailure::kStopped, "The backup was stopped.");
  // Asked for every block written: the answer is the one the last progress
  // got, so the user is asked only as the progress moves.
  zip_register_cancel_callback_with_state(
      archive_,
      [](zip_t*, void* writer) { return static_cast<ArchiveWriter*>(writer)->stop_asked_ ? 1 : 0; },
      nullptr, this);
  if (zip_close(archive_) != 0) {
    if (stop_asked_) return fail(ArchiveFailure::kStopped, "The backup was stopped.");
    zip_error_t* zerror = zip_get_error(archive_);
    int system = zip_error_code_system(zerror);
    std::string text = PathText(path_) + ": " + ZipErrorText(zerror);
    if (system == ENOSPC || system == EDQUOT) return fail(ArchiveFailure::kDiskFull, text);
    if (FolderRefuses(system))
      return fail(ArchiveFailure::kFolderRefused, FolderRefusedText(system));
    std::string unreadable = UnreadableSource();
    if (!unreadable.empty()) return fail(ArchiveFailure::kUnreadable, unreadable);
    return fail(ArchiveFailure::kOther, text);
  }
  archive_ = nullptr;
  if (Progress(100)) return fail(ArchiveFailure::kStopped, "The backup was stopped.");
  // Whole now: it is read back under the name that says so, and a kill
  // while it is checked leaves it told as whole, not half written.
  if (record_) {
    const fs::path whole = record_->StagingFor(path_, StagingPart::kWaiting);
    std::error_code moved;
    fs::rename(work_path_, whole, moved);
    if (!moved) work_path_ = whole;
  }
  std::string why;
  if (!ReadBack(&why))
    return fail(stop_asked_ ? ArchiveFailure::kStopped : ArchiveFailure::kOther, why);
  if (!SyncPath(work_path_, O_RDONLY)) {
    return fail(ArchiveFailure::kOther, PathText(work_path_) + ": " + std::strerror(errno));
  }
  // The last moment a stop keeps the older archive: a press while the file
  // went to the disk counts too.
  if (hooks_.stop && hooks_.stop())
    return fail(ArchiveFailure::kStopped, "The backup was stopped.");
  std::error_code renamed;
  fs::rename(work_path_, path_, renamed);
  if (renamed && FolderRefuses(renamed.value()))
    return fail(ArchiveFailure::kFolderRefused, FolderRefusedText(renamed.value()));
  if (renamed) return fail(ArchiveFailure::kOther, PathText(path_) + ": " + renamed.message());
  SyncPath(path_.parent_path(), O_RDONLY | O_DIRECTORY);
  record_.reset();
  return true;
}

void ArchiveWriter::Packed(uint64_t bytes) {
  packed_bytes_ += bytes;
  // The end is shown once the archive is written whole, after libzip has
  // added its directory; a file that grew since it was added counts no more.
  if (all_bytes_ > 0)
    Progress(static_cast<int>(std::min<uint64_t>(packed_bytes_ * 100 / all_bytes_, 99)));
}

bool ArchiveWriter::Progress(int percent) {
  if (percent == shown_percent_) return stop_asked_;
  shown_percent_ = percent;
  if (hooks_.progress) hooks_.progress(percent);
  if (!stop_asked_ && hooks_.stop) stop_asked_ = hooks_.stop();
  return stop_asked_;
}

bool ArchiveWriter::ReadBack(std::string* error) {
  if (hooks_.stage) hooks_.stage(wait_stages::kCheckBackup);
  shown_percent_ = -1;
  if (Progress(0)) {
    *error = "The backup was stopped.";
    return false;
  }
  int code = 0;
  zip_t* check = zip_open(work_path_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!check) {
    zip_error_t zerror;
    zip_error_init_with_code(&zerror, code);
    *error = PathText(work_path_) + " does not read back: " + ZipErrorText(&zerror);
    zip_error_fini(&zerror);
    return false;
  }
  std::string failure;
  zip_int64_t count = zip_get_num_entries(check, 0);
  if (count != static_cast<zip_int64_t>(sources_.size())) {
    failure =
        "it holds " + WithThousands(count) + " files instead of " + WithThousands(sources_.size());
  }
  // The progress goes by the bytes read back of all entries.
  zip_uint64_t all_bytes = 0, read_bytes = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(check, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE))
      all_bytes += stat.size;
  }
  bool stopped = false;
  // Every entry is inflated whole: libzip checks its CRC at the end.
  std::vector<char> buffer(1 << 16);
  for (zip_int64_t i = 0; failure.empty() && !stopped && i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_file_t* file = zip_fopen_index(check, index, 0);
    if (zip_stat_index(check, index, 0, &stat) != 0 || !file) {
      failure = ArchiveErrorText(check);
      if (file) zip_fclose(file);
      break;
    }
    zip_uint64_t total = 0;
    zip_int64_t got;
    while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0) {
      total += static_cast<zip_uint64_t>(got);
      read_bytes += static_cast<zip_uint64_t>(got);
      if (all_bytes > 0 && Progress(static_cast<int>(read_bytes * 100 / all_bytes))) {
        stopped = true;
        break;
      }
    }
    if (stopped) {
      failure = "The backup was stopped.";
    } else if (got < 0) {
      failure = std::string(stat.name ? stat.name : "") + ": " +
                zip_error_strerror(zip_file_get_error(file));
    } else if ((stat.valid & ZIP_STAT_SIZE) && total != stat.size) {
      failure = std::string(stat.name ? stat.name : "") + ": wrong size";
    }
    zip_fclose(file);
  }
  zip_discard(check);
  if (stopped) {
    *error = failure;
    return false;
  }
  if (!failure.empty()) {
    *error = PathText(work_path_) + " does not read back: " + failure;
    return false;
  }
  if (Progress(100)) {
    *error = "The backup was stopped.";
    return false;
  }
  return true;
}

std::string ArchiveWriter::UnreadableSource() {
  for (const fs::path& file : sources_) {
    std::string failure = ReadFailure(file);
    if (failure.empty()) continue;
    unreadable_file_ = file;
    unreadable_reason_ = failure;
    return CannotRead(file, failure);
  }
  return {};
}

void ArchiveWriter::Discard() {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  sources_.clear();
  all_bytes_ = 0;
  record_.reset();
}

// The first name `archive` holds twice, for an archive that the consistency
// check refused for holding one.
std::string DuplicateName(const fs::path& archive) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!zip) return {};
  std::set<std::string> seen;
  std::string duplicate;
  zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count && duplicate.empty(); ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT);
    if (name && !seen.insert(name).second) duplicate = name;
  }
  zip_discard(zip);
  return duplicate;
}

bool ReadArchiveEntries(const fs::path& archive, std::vector<ArchiveEntry>& entries,
                        std::string* error, std::string* duplicate) {
  entries.clear();
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip && code == ZIP_ER_EXISTS) {
    std::string name = DuplicateName(archive);
    if (!name.empty()) {
      if (error) *error = PathText(archive) + " names the file " + name + " twice";
      if (duplicate) *duplicate = name;
      return false;
    }
  }
  if (!zip) {
    zip_error_t zerror;
    zip_error_init_with_code(&zerror, code);
    if (error) *error = PathText(archive) + ": " + ZipErrorText(&zerror);
    zip_error_fini(&zerror);
    return false;
  }
  zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Strict: UTF-8 when the entry's flag says so, else code page 437, both
    // handed back as UTF-8.
    if (zip_stat_index(zip, index, ZIP_FL_ENC_STRICT, &stat) != 0) {
      if (error) *error = PathText(archive) + ": " + ArchiveErrorText(zip);
      zip_discard(zip);
      entries.clear();
      return false;
    }
    ArchiveEntry entry;
    entry.index = index;
    entry.name = stat.name ? stat.name : "";
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entry.compressed_size = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    entry.modified = (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0;
    entry.folder = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &host, &attributes) == 0) {
      if (host == kUnixHost) {
        mode_t mode = attributes >> 16;
        entry.symlink = S_ISLNK(mode);
        entry.read_only = mode != 0 && (mode & S_IWUSR) == 0;
        if (S_ISDIR(mode)) entry.folder = true;
      } else {
        entry.read_only = (attributes & kDosReadOnly) != 0;
        if (attributes & 0x10) entry.folder = true;
      }
    }
    entries.push_back(std::move(entry));
  }
  zip_discard(zip);
  return true;
}

std::optional<std::string> SafeEntryPath(const std::string& name, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (!path.empty() && path[0] == '/') return refuse("an absolute path");
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    return refuse("a drive letter");
  }
  std::string result;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return refuse("a \"..\" part");
    if (part.size() > 255) return refuse("a part longer than 255 bytes");
    for (unsigned char c : part) {
      if (c < 0x20 || c == 0x7f) return refuse("a control character");
    }
    if (!result.empty()) result += '/';
    result += part;
  }
  if (result.empty()) return refuse("no file name");
  return result;
}

}  // namespace quillo
