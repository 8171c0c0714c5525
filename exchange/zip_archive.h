#pragma once
// Backup archives: standard ZIP files (deflate, no encryption, no spanning),
// written, listed and read through libzip. Entry names are stored with "/"
// between folders, relative to the backed-up folder.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/io/staged_writes.h"

struct zip;

namespace quillo {

// One file to put into an archive and the name it is stored under.
struct ArchiveSource {
  std::filesystem::path file;
  std::string name;
};

// How a failed write ended: the archive's drive was full, its folder
// refused the file (no right to write there, a read-only drive), a file to
// back up could not be read, nothing was added, the user stopped it, or
// some other failure of a drive or file.
enum class ArchiveFailure {
  kNone,
  kDiskFull,
  kFolderRefused,
  kUnreadable,
  kNothingAdded,
  kStopped,
  kOther
};

// What Close tells as it goes, and asks.
struct ArchiveCloseHooks {
  // Each step as it begins: writing the files into the archive, then
  // reading it back (core/ui/wait_stages.h names them).
  std::function<void(const std::string& stage)> stage;
  // How far the step under way is, 0 to 100: by the bytes of the added
  // files packed so far, then by the bytes read back.
  std::function<void(int percent)> progress;
  // Asked as the progress moves, and once more before the older archive is
  // replaced: true stops the write, and the older archive stays.
  std::function<bool()> stop;
};

// A new archive is written under its work's own staging name beside the
// archive it replaces (staged_writes.h); it ends in the archive extension,
// so no backup ever takes it in.

// Removes what a write of `archive` by the earlier version that was cut
// short left beside it: the one work file all its writes shared and the
// library's temporary files of it (the work name followed by "." and six
// letters or digits). The work files of this version carry their work's
// mark and are the next start's to remove; nothing else is touched.
void RemovePartialArchives(const std::filesystem::path& archive);

class ArchiveWriter {
 public:
  ArchiveWriter() = default;
  ~ArchiveWriter();  // an archive never closed is discarded
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // `level` is the deflate level (1 fastest .. 9 best). The partial
  // archives an earlier write of the same archive left are removed first.
  bool Create(const std::filesystem::path& archive, int level, std::string* error);
  // Before Create: the write is recorded in `records_folder` (the program
  // folder) until it ends, so that the next start of any program removes
  // what a kill left of it (staged_writes.h). Unset, nothing is recorded.
  void RecordIn(std::filesystem::path records_folder, StagingProgram program) {
    records_folder_ = std::move(records_folder);
    program_ = program;
  }
  void SetHooks(ArchiveCloseHooks hooks) { hooks_ = std::move(hooks); }
  // Adds all the files or none: a file that cannot be read is named in
  // `error` with the system's reason, and nothing of `files` is added.
  bool Add(const std::vector<ArchiveSource>& files, std::string* error);
  // Writes the archive under its work name, reads every entry of it back,
  // and only then renames it over an older archive of the same name. Any
  // failure, an archive with nothing added or a stop included, leaves the
  // older archive byte for byte as it was, and no work file.
  bool Close(std::string* error, ArchiveFailure* failure = nullptr);
  // Drops what was added; an older archive of that name stays.
  void Discard();
  bool IsOpen() const { return archive_ != nullptr; }
  int Level() const { return level_; }
  size_t Added() const { return sources_.size(); }
  // The file that could not be read, with the system's reason, after Add or
  // Close failed for it; an empty file otherwise.
  const std::filesystem::path& UnreadableFile() const { return unreadable_file_; }
  const std::string& UnreadableReason() const { return unreadable_reason_; }
  // What Create found beside the archive of backups of that name that were
  // cut short, and removed (staged_writes.h).
  const std::vector<std::filesystem::path>& RemovedStaging() const { return removed_staging_; }
  // The record of the write while it is open (for FailureTelling).
  StagedWrite* Record() { return record_.get(); }

 private:
  // An added file as libzip reads it to pack it, counting its bytes.
  struct CountedFile;

  bool ReadBack(std::string* error);
  // `bytes` more of the added files were read to be packed.
  void Packed(uint64_t bytes);
  // Tells the hooks how far the step under way is, when that changed, and
  // asks whether to stop; true once a stop was asked for.
  bool Progress(int percent);
  // The message of a folder that would not take the archive.
  std::string FolderRefusedText(int system_error) const;
  // After a failed write: the first added file that no longer reads, named
  // with the system's reason.
  std::string UnreadableSource();

  zip* archive_ = nullptr;
  std::filesystem::path path_, work_path_;
  std::vector<std::filesystem::path> sources_;
  std::filesystem::path unreadable_file_;
  std::string unreadable_reason_;
  std::vector<std::filesystem::path> removed_staging_;
  int level_ = 6;
  ArchiveCloseHooks hooks_;
  int shown_percent_ = -1;
  bool stop_asked_ = false;
  // The bytes of the added files, and how many of them are packed.
  uint64_t all_bytes_ = 0, packed_bytes_ = 0;
  std::filesystem::path records_folder_;
  StagingProgram program_ = StagingProgram::kQuillo;
  std::unique_ptr<StagedWrite> record_;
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
// readable ZIP archive (missing, truncated, not a ZIP file). An archive that
// names one file twice is damaged: false, and `duplicate` gets the name.
bool ReadArchiveEntries(const std::filesystem::path& archive, std::vector<ArchiveEntry>& entries,
                        std::string* error, std::string* duplicate = nullptr);

// The relative path an entry name may be extracted to, with "/" between its
// parts: "\" is taken as "/", empty and "." parts are dropped. Nothing (and
// `why` says why) for a name that could leave the folder or cannot be a file
// name here: an absolute path, a drive letter, a ".." part, a control
// character, a part longer than 255 bytes, or no name at all.
std::optional<std::string> SafeEntryPath(const std::string& name, std::string* why);

}  // namespace quillo
