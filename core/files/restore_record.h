#pragma once
// A restore that a crash, a kill or a failed move cut short is finished or
// put back, never left half-way. The restore works in the staging folder
// "QLZ-RESTORE.TMP" of the data set and keeps there "RESTORE.RUN", the
// record of what it does. Plain text, one "NAME=value" a line (LF), values
// escaped (\\, \n, \r), always replaced whole through ReplaceFile:
//
//   QUILLO RESTORE
//   PHASE=EXTRACTING | MOVING | PUTTING-BACK
//   ARCHIVE=<the backup file's path>
//   FOLDER=<folder the restore makes, relative to the data set>   (MOVING on)
//   MOVE=<0|1> <file's path relative to the data set>             (MOVING on)
//   END=<folders> <moves> <FNV-1a 64 of every byte above, 16 hex digits>
//
// Move n's new file waits as staging "n"; its old file (the 1 of MOVE: one
// was there) is kept as staging "old-n" before the new one is renamed over
// it. EXTRACTING is written before the first entry is read, MOVING once every
// file is extracted and flushed, and only then does anything move: so a
// record that is not whole (its END missing or wrong) means no move was
// made. PUTTING-BACK is written before a failed restore undoes its moves.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

enum class RestorePhase { kExtracting, kMoving, kPuttingBack };

struct RestoreMove {
  bool had_old = false;  // a file stood there before
  std::string relative;  // with "/" between folders
  bool operator==(const RestoreMove&) const = default;
};

struct RestoreRecord {
  RestorePhase phase = RestorePhase::kExtracting;
  std::string archive;
  std::vector<std::string> folders;  // parents before children
  std::vector<RestoreMove> moves;
  bool operator==(const RestoreRecord&) const = default;
};

std::string RestoreRecordText(const RestoreRecord& record);

// A restore under way holds its staging folder locked, so another program
// tells it from a restore cut short, whose staging folder is left unheld.
class RestoreUnderWay {
 public:
  explicit RestoreUnderWay(const std::filesystem::path& staging);
  ~RestoreUnderWay();
  RestoreUnderWay(const RestoreUnderWay&) = delete;
  RestoreUnderWay& operator=(const RestoreUnderWay&) = delete;

 private:
  int fd_ = -1;
};
// Whether a restore into `data_dir` is under way in another process.
bool DataSetBeingRestored(const std::filesystem::path& data_dir);
// False when the text is not a whole record.
bool ParseRestoreRecord(const std::string& text, RestoreRecord& record);
// Written, flushed, renamed into place and the staging folder flushed.
bool WriteRestoreRecord(const std::filesystem::path& staging, const RestoreRecord& record,
                        std::string* error);

std::filesystem::path StagedFile(const std::filesystem::path& staging, size_t move);
std::filesystem::path KeptOldFile(const std::filesystem::path& staging, size_t move);

// A test's say before each move, given the count of moves made so far, and
// once more after the last: go on, stop at once as a crash would, or fail as
// a move that the system refused.
enum class MoveCheck { kGoOn, kStop, kFail };
using MoveHook = std::function<MoveCheck(size_t moved)>;

// Makes the folders and moves every file still waiting in `staging` into
// place, keeping the old one first; a move already made is passed over, so
// this finishes a restore that stopped anywhere. False with `error` naming
// the file (or with `*stopped` set when the hook stopped it).
bool MoveRestoredFiles(const std::filesystem::path& data_dir, const std::filesystem::path& staging,
                       const RestoreRecord& record, std::string* error, const MoveHook& hook = {},
                       bool* stopped = nullptr);
// Puts every old file back and removes what the restore added (the folders
// it made too, when empty). Undoes any part of MoveRestoredFiles.
bool PutRestoredFilesBack(const std::filesystem::path& data_dir,
                          const std::filesystem::path& staging, const RestoreRecord& record,
                          std::string* error);
// The staging folder with everything in it, the record last.
bool RemoveRestoreStaging(const std::filesystem::path& staging, std::string* error);

enum class RestoreResolution {
  kNone,            // no restore was under way
  kFinished,        // its files were all extracted: the restore was finished
  kPutBack,         // it was being undone: the data set is as before it
  kStagingRemoved,  // cut during the extraction: nothing had moved
  kFailed,          // it could not be put right; the data set must not open
};

struct RestoreRecovery {
  RestoreResolution result = RestoreResolution::kNone;
  std::string archive;  // the backup file, when the record names it
  std::string notice;   // one message saying what was cut short and what was done
  std::string error;    // why it failed
};

// Finds an interrupted restore of `data_dir` and finishes it (its record
// says every file is extracted) or puts the data set back (it was being
// undone, or finishing fails); staging without a whole record is removed.
// Silent; `notice` says what happened.
RestoreRecovery ResolveInterruptedRestoreQuietly(const std::filesystem::path& data_dir);
// The same, telling the user in one message. With `notice`, a successful
// resolution's message goes there instead of being shown (the opening adds
// it to its own); a failure is always shown. False when the data set must
// not be used. `outcome`, when given, receives what was done.
bool ResolveInterruptedRestore(const std::filesystem::path& data_dir, UiServices& ui,
                               std::string* notice = nullptr, RestoreResolution* outcome = nullptr);

}  // namespace quillo
