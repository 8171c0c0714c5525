#include "exchange/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <fstream>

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

void ReportProgress(zip_t*, double done, void* state) {
  auto* progress = static_cast<std::function<void(int)>*>(state);
  if (*progress) (*progress)(static_cast<int>(std::lround(done * 100.0)));
}

// The high 16 bits of a Unix entry's external attributes are its mode.
constexpr uint8_t kUnixHost = ZIP_OPSYS_UNIX;
constexpr uint32_t kDosReadOnly = 0x01;

}  // namespace

ArchiveWriter::~ArchiveWriter() {
  Discard();
}

bool ArchiveWriter::Create(const fs::path& archive, int level, std::string* error) {
  Discard();
  int code = 0;
  archive_ = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive_) {
    zip_error_t zerror;
    zip_error_init_with_code(&zerror, code);
    if (error) *error = archive.string() + ": " + ZipErrorText(&zerror);
    zip_error_fini(&zerror);
    return false;
  }
  path_ = archive;
  level_ = level;
  return true;
}

bool ArchiveWriter::Add(const std::vector<ArchiveSource>& files, std::string* error) {
  if (!archive_) return false;
  // libzip reads a file only when the archive is written; see now that each
  // one opens, so a group is added whole or not at all.
  for (const ArchiveSource& source : files) {
    std::ifstream in(source.file, std::ios::binary);
    if (!in) {
      if (error) *error = source.file.string() + ": cannot be read";
      return false;
    }
  }
  std::vector<zip_int64_t> added;
  for (const ArchiveSource& source : files) {
    zip_source_t* data = zip_source_file(archive_, source.file.c_str(), 0, -1);
    zip_int64_t index =
        data ? zip_file_add(archive_, source.name.c_str(), data, ZIP_FL_ENC_GUESS) : -1;
    if (index < 0) {
      if (data) zip_source_free(data);
      if (error) *error = source.file.string() + ": " + ArchiveErrorText(archive_);
      for (zip_int64_t undo : added) zip_delete(archive_, static_cast<zip_uint64_t>(undo));
      return false;
    }
    zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level_));
    added.push_back(index);
  }
  return true;
}

bool ArchiveWriter::Close(std::string* error, ArchiveFailure* failure) {
  if (failure) *failure = ArchiveFailure::kNone;
  if (!archive_) return false;
  zip_register_progress_callback_with_state(archive_, 0.01, ReportProgress, nullptr, &progress_);
  if (zip_close(archive_) != 0) {
    zip_error_t* zerror = zip_get_error(archive_);
    int system = zip_error_code_system(zerror);
    if (failure) {
      *failure = (system == ENOSPC || system == EDQUOT) ? ArchiveFailure::kDiskFull
                                                        : ArchiveFailure::kOther;
    }
    if (error) *error = path_.string() + ": " + ZipErrorText(zerror);
    Discard();
    return false;
  }
  archive_ = nullptr;
  // A written archive that does not open again is no backup.
  int code = 0;
  zip_t* check = zip_open(path_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!check) {
    zip_error_t zerror;
    zip_error_init_with_code(&zerror, code);
    if (error) *error = path_.string() + ": " + ZipErrorText(&zerror);
    zip_error_fini(&zerror);
    if (failure) *failure = ArchiveFailure::kOther;
    return false;
  }
  zip_discard(check);
  return true;
}

void ArchiveWriter::Discard() {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
}

bool ReadArchiveEntries(const fs::path& archive, std::vector<ArchiveEntry>& entries,
                        std::string* error) {
  entries.clear();
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip) {
    zip_error_t zerror;
    zip_error_init_with_code(&zerror, code);
    if (error) *error = archive.string() + ": " + ZipErrorText(&zerror);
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
      if (error) *error = archive.string() + ": " + ArchiveErrorText(zip);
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
