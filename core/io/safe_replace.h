#pragma once
// Every file that is rewritten whole goes through here: the new contents go
// to a temporary file in the same folder, which is flushed to disk; the
// previous file is kept as its backup copy; then the new file is renamed into
// place. A crash at any moment leaves either the old or the new file under
// the real name, never neither, and never a half-written one. The previous
// backup copy is replaced only by a rename of a complete new one.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quillo {

// The backup name of a file: its extension replaced by ".BKP"
// ("PLACES.QLO" -> "PLACES.BKP").
std::filesystem::path BackupPathFor(const std::filesystem::path& target);
// Flushes the folder itself: a rename or a removal in it is only durable
// once that is done.
void SyncFolder(const std::filesystem::path& folder);
// The temporary name a file is made under before it is renamed into place;
// a process killed during the write leaves it behind.
std::filesystem::path TemporaryFor(const std::filesystem::path& file);

// The file calls a save makes, one per step. The real ones are the default;
// tests put a wrapper here that fails a chosen step (setting errno).
class ReplaceFileCalls {
 public:
  virtual ~ReplaceFileCalls() = default;
  // Creates or empties `file` for writing; a descriptor, or -1.
  virtual int Create(const std::filesystem::path& file) const;
  virtual ssize_t Write(int fd, const char* data, size_t size) const;
  virtual int Sync(int fd) const;
  virtual int Close(int fd) const;
  // Makes `copy` hold what `file` holds: a hard link, else a copy. False
  // (errno set) when neither could be made.
  virtual bool Duplicate(const std::filesystem::path& file,
                         const std::filesystem::path& copy) const;
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) const;
};

struct ReplaceOptions {
  // Where the previous copy goes; empty means BackupPathFor(target).
  std::filesystem::path backup;
  // False: the previous copy is simply replaced, no backup is kept.
  bool keep_backup = true;
  // True: a backup copy that cannot be made is reported in the result and
  // the save goes on without it. False: the save fails at that step.
  bool save_without_backup = false;
  // The file calls to make; null for the real ones.
  const ReplaceFileCalls* calls = nullptr;
  // The name the new contents are written under; empty for
  // TemporaryFor(target). A work that records itself gives its own staging
  // name (staged_writes.h), which no other writer of the file shares.
  std::filesystem::path temporary;
  // True: the temporary file is made only once the first bytes come, for a
  // file that may get none (a stream's notes); a writer that wants the file
  // with none gets it made empty at the end.
  bool create_when_written = false;
  // Called just before the temporary file is made: a work that records
  // itself names the file there first.
  std::function<void()> before_create;
};

// The steps of a save, in the order they run.
enum class ReplaceStep {
  kNone,
  kCreate,     // the temporary file could not be made
  kWrite,      // writing or flushing it failed
  kAbandoned,  // the writer gave up
  kClose,      // closing it failed
  kBackup,     // the previous file could not be kept as the backup copy
  kReplace,    // the new file could not be renamed over the old one
};

struct ReplaceResult {
  bool saved = false;
  // The step that stopped the save; kNone when it was saved.
  ReplaceStep failed_step = ReplaceStep::kNone;
  int cause = 0;      // the system's error number of that step
  std::string error;  // names the file and the cause
  // Saved (or failed later) without a new backup copy: save_without_backup
  // was set and keeping it failed. The previous backup copy is untouched.
  bool backup_failed = false;
  std::string backup_error;
};

// Writes `contents` (or what `write` produces: it is called with a sink that
// appends bytes and returns false to abandon the save) as the new `target`.
// Unless saved, the old file is untouched and nothing is left behind.
using ByteSink = std::function<void(std::string_view)>;
ReplaceResult ReplaceFile(const std::filesystem::path& target,
                          const std::function<bool(const ByteSink&)>& write,
                          const ReplaceOptions& options = {});
ReplaceResult ReplaceFile(const std::filesystem::path& target, std::string_view contents,
                          const ReplaceOptions& options = {});

// The same, answering only whether it was saved; `error` (when given) names
// the file and the cause of a failure.
bool ReplaceFileSafely(const std::filesystem::path& target, std::string_view contents,
                       std::string* error = nullptr, const ReplaceOptions& options = {});
bool ReplaceFileSafely(const std::filesystem::path& target,
                       const std::function<bool(const ByteSink&)>& write,
                       std::string* error = nullptr, const ReplaceOptions& options = {});

// Whole file into memory; false (with `error`) when it cannot be read.
// Only a regular file is read: a folder, a named pipe or a device under the
// name is refused at once, never waited on, and `error` says what it is.
bool ReadWholeFile(const std::filesystem::path& file, std::string& contents,
                   std::string* error = nullptr);
// The file read from its start in parts of `part_size` bytes (the last one
// shorter), each handed to `take` as soon as it is read, so a large file
// needs no more memory than one part. `take` returns false to stop: the read
// then fails and leaves `error` as `take` set it. The same files are refused
// as by ReadWholeFile.
bool ReadFileInParts(const std::filesystem::path& file, size_t part_size,
                     const std::function<bool(std::string_view part)>& take,
                     std::string* error = nullptr);

// The files that only grow (the running journal, the certification's
// account) are appended to, created when missing, under the same rule: a
// folder, pipe or device standing under the name is refused with `error`
// naming it, never written to or waited on.
// A descriptor open for appending, or -1.
int OpenFileToAppend(const std::filesystem::path& file, std::string* error = nullptr);
// `text` added at the end in one go.
bool AppendToFile(const std::filesystem::path& file, std::string_view text,
                  std::string* error = nullptr);

}  // namespace quillo
