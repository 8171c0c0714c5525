#pragma once
// Backup archives: standard ZIP files (deflate, no encryption, no spanning),
// written, listed and read through libzip. Entry names are stored with "/"
// between folders, relative to the backed-up folder.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace quillo {

// One file to put into an archive and the name it is stored under.
struct ArchiveSource {
  std::filesystem::path file;
  std::string name;
};

// How a failed write ended: the archive's drive was full, or some other
// failure of a drive or file.
enum class ArchiveFailure { kNone, kDiskFull, kOther };

class ArchiveWriter {
 public:
  ArchiveWriter() = default;
  ~ArchiveWriter();  // an archive never closed is discarded
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // `level` is the deflate level (1 fastest .. 9 best); `progress` gets
  // 0..100 while Close writes.
  bool Create(const std::filesystem::path& archive, int level, std::string* error);
  void SetProgress(std::function<void(int percent)> progress) { progress_ = std::move(progress); }
  // Adds all the files or none: a file that cannot be read is named in
  // `error` and nothing of `files` is added.
  bool Add(const std::vector<ArchiveSource>& files, std::string* error);
  // Writes the archive. libzip writes a temporary file beside it and renames
  // it at the very end, so a failed close leaves an older archive as it was.
  // The written archive is opened again to see that it reads.
  bool Close(std::string* error, ArchiveFailure* failure = nullptr);
  // Drops what was added; an older archive of that name stays.
  void Discard();
  bool IsOpen() const { return archive_ != nullptr; }

 private:
  zip* archive_ = nullptr;
  std::filesystem::path path_;
  int level_ = 6;
  std::function<void(int)> progress_;
};

// One entry as an archive lists it.
struct ArchiveEntry {
  uint64_t index = 0;
  std::string name;  // UTF-8: decoded by the entry's UTF-8 flag, else as code page 437
  uint64_t size = 0;
  uint64_t compressed_size = 0;
  std::time_t modified = 0;
  bool folder = false;     // the name ends in "/"
  bool symlink = false;    // stored with the attributes of a symbolic link
  bool read_only = false;  // stored with the read-only attribute
};

// Every entry in stored order; false with `error` when the file is not a
// readable ZIP archive (missing, truncated, not a ZIP file).
bool ReadArchiveEntries(const std::filesystem::path& archive, std::vector<ArchiveEntry>& entries,
                        std::string* error);

// The relative path an entry name may be extracted to, with "/" between its
// parts: "\" is taken as "/", empty and "." parts are dropped. Nothing (and
// `why` says why) for a name that could leave the folder or cannot be a file
// name here: an absolute path, a drive letter, a ".." part, a control
// character, a part longer than 255 bytes, or no name at all.
std::optional<std::string> SafeEntryPath(const std::string& name, std::string* why);

}  // namespace quillo
