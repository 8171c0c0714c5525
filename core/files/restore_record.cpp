/*
 * Keeps a data-set restore recoverable across a crash through a text record in the staging folder:
 * a heading, the phase, the archive, the folders to make and the files to move, closed by an END
 * line holding counts and a checksum. A restore steps from EXTRACTING to MOVING, and to
 * PUTTING-BACK when the moves cannot be finished. Staged files and kept old files are named by
 * their move's index in the record, so that order must not change once written. At the next
 * opening the record is resolved: an unreadable or EXTRACTING record only removes the staging
 * folder, a MOVING record is finished or else undone, and a PUTTING-BACK record is undone.
 */
#include "core/files/restore_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <system_error>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// The first line of every record; ParseRestoreRecord refuses any text that does not begin with it.
constexpr char kHeading[] = "QUILLO RESTORE";

struct PhaseName {
  RestorePhase phase;
  const char* name;
};
// A phase missing from this table gets no PHASE line, and a record without one never parses.
constexpr PhaseName kPhases[] = {
    {RestorePhase::kExtracting, "EXTRACTING"},
    {RestorePhase::kMoving, "MOVING"},
    {RestorePhase::kPuttingBack, "PUTTING-BACK"},
};

// 64-bit FNV-1a over the body; it only detects damage and is compared in the END line.
uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// For 2 folders and 5 moves this gives "END=2 5 " followed by 16 hex digits and a newline; the sum
// covers everything before END, so a cut-short write or a changed line fails to match.
std::string EndLine(const RestoreRecord& record, const std::string& body) {
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016" PRIx64, Fnv1a(body));
  return "END=" + std::to_string(record.folders.size()) + " " +
         std::to_string(record.moves.size()) + " " + sum + "\n";
}

// A name the record lists must stay inside the data set: a damaged record
// can never make a move or a removal reach out of it.
bool InsideFolder(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return false;
  // Rejects ".", ".." and the empty component that a trailing slash gives.
  for (const fs::path& part : fs::path(relative)) {
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

bool Exists(const fs::path& path) {
  std::error_code code;
  // symlink_status, so a dangling link still counts as present; an error reading the status counts
  // as absent.
  return fs::symlink_status(path, code).type() != fs::file_type::not_found && !code;
}

// Every folder that holds a moved file, and the data set.
void SyncMovedFolders(const fs::path& data_dir, const RestoreRecord& record) {
  // A set so that each folder is synced once; the data set is synced even when there are no moves.
  std::set<fs::path> folders{data_dir};
  for (const RestoreMove& move : record.moves)
    folders.insert((data_dir / move.relative).parent_path());
  for (const fs::path& folder : folders) SyncFolder(folder);
}

bool RenameReported(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code code;
  fs::rename(from, to, code);
  if (!code) return true;
  SetError(error, "Cannot move " + PathText(from) + " to " + PathText(to) + ": " + code.message());
  return false;
}

}  // namespace

// Holds an exclusive lock on the staging folder for the object's life; when the open or the lock
// fails, fd_ is -1 and nothing is held. The destructor's close releases it.
RestoreUnderWay::RestoreUnderWay(const std::filesystem::path& staging) {
  fd_ = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RestoreUnderWay::~RestoreUnderWay() {
  if (fd_ >= 0) ::close(fd_);
}

bool DataSetBeingRestored(const std::filesystem::path& data_dir) {
  const std::filesystem::path staging = data_dir / file_names::kRestoreStaging;
  const int fd = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // True only when a non-blocking shared lock is refused because one is held; a missing folder or
  // any other error gives false. Each open has its own flock lock, so this process's own
  // RestoreUnderWay also counts.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Lines come in the order heading, phase, archive, folders, moves, then the END line over all of
// them.
std::string RestoreRecordText(const RestoreRecord& record) {
  std::string body = std::string(kHeading) + "\n";
  for (const PhaseName& entry : kPhases)
    if (entry.phase == record.phase) body += std::string("PHASE=") + entry.name + "\n";
  body += "ARCHIVE=" + EscapedValue(record.archive) + "\n";
  for (const std::string& folder : record.folders) body += "FOLDER=" + EscapedValue(folder) + "\n";
  for (const RestoreMove& move : record.moves)
    body +=
        std::string("MOVE=") + (move.had_old ? "1 " : "0 ") + EscapedValue(move.relative) + "\n";
  return body + EndLine(record, body);
}

bool ParseRestoreRecord(const std::string& text, RestoreRecord& record) {
  const size_t end = text.rfind("END=");
  // The last "END=" must begin a line; everything before it is the body the checksum covers.
  if (end == std::string::npos || (end > 0 && text[end - 1] != '\n')) return false;
  const std::string body = text.substr(0, end);
  // Parsed into a local record, so `record` is left as it was whenever parsing fails.
  RestoreRecord read;
  bool has_phase = false;
  std::istringstream lines(body);
  std::string line;
  if (!std::getline(lines, line) || line != kHeading) return false;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    // Every line must be name=value, and a name other than the four known ones fails the parse.
    if (equals == std::string::npos) return false;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    std::string unescaped;
    if (name == "PHASE") {
      for (const PhaseName& entry : kPhases) {
        if (value == entry.name) {
          read.phase = entry.phase;
          has_phase = true;
        }
      }
      if (!has_phase) return false;
    } else if (name == "ARCHIVE") {
      if (!UnescapedValue(value, read.archive)) return false;
    } else if (name == "FOLDER") {
      if (!UnescapedValue(value, unescaped) || !InsideFolder(unescaped)) return false;
      read.folders.push_back(unescaped);
    } else if (name == "MOVE") {
      // The value is a flag, a blank and a name of at least one character, such as "1
      // DATA/SIGHT.DAT".
      if (value.size() < 3 || (value[0] != '0' && value[0] != '1') || value[1] != ' ' ||
          !UnescapedValue(value.substr(2), unescaped) || !InsideFolder(unescaped))
        return false;
      read.moves.push_back({value[0] == '1', unescaped});
    } else {
      return false;
    }
  }
  // The END line is rebuilt from what was read and must equal the rest of the text exactly, so a
  // lost line changes the counts and any trailing text fails.
  if (!has_phase || text.substr(end) != EndLine(read, body)) return false;
  record = std::move(read);
  return true;
}

bool WriteRestoreRecord(const fs::path& staging, const RestoreRecord& record, std::string* error) {
  ReplaceOptions options;
  options.keep_backup = false;
  // No backup of the previous record is kept beside the new one.
  return ReplaceFileSafely(staging / file_names::kRestoreRecord, RestoreRecordText(record), error,
                           options);
}

// Move 3 is staged as "3" in the staging folder.
fs::path StagedFile(const fs::path& staging, size_t move) {
  return staging / std::to_string(move);
}

// The file that move 3 replaced is kept as "old-3".
fs::path KeptOldFile(const fs::path& staging, size_t move) {
  return staging / ("old-" + std::to_string(move));
}

// The hook is asked before each move with the number of moves done, and once more after all of
// them with the total; kStop sets *stopped and returns false, kFail reports an I/O error. Folders
// are made one level at a time, so each must follow its parent in the record.
bool MoveRestoredFiles(const fs::path& data_dir, const fs::path& staging,
                       const RestoreRecord& record, std::string* error, const MoveHook& hook,
                       bool* stopped) {
  for (const std::string& folder : record.folders) {
    std::error_code code;
    const fs::path made = data_dir / folder;
    // A directory already standing there is kept, which lets a rerun after a crash pass.
    if (fs::is_directory(fs::symlink_status(made, code))) continue;
    // create_directory returns false without an error code when something that is not a directory
    // has the name.
    if (!fs::create_directory(made, code) || code) {
      SetError(error, "Cannot make the folder " + PathText(made) + ": " +
                          (code ? code.message() : std::string("something else stands there")));
      return false;
    }
  }
  auto check = [&](size_t moved) {
    const MoveCheck said = hook ? hook(moved) : MoveCheck::kGoOn;
    if (said == MoveCheck::kStop && stopped) *stopped = true;
    return said;
  };
  for (size_t i = 0; i < record.moves.size(); ++i) {
    const RestoreMove& move = record.moves[i];
    const fs::path staged = StagedFile(staging, i);
    const fs::path final = data_dir / move.relative;
    const MoveCheck said = check(i);
    if (said == MoveCheck::kStop) return false;
    if (said == MoveCheck::kFail) {
      SetError(error, "Cannot move " + PathText(staged) + " to " + PathText(final) + ": " +
                          std::make_error_code(std::errc::io_error).message());
      return false;
    }
    // A missing staged file makes the loop resumable: a crash partway through is finished by
    // calling this again.
    if (!Exists(staged)) continue;  // moved before
    // old-i is made only once: on a rerun it already holds the file from before the restore, while
    // final may already hold the new one.
    const fs::path old = KeptOldFile(staging, i);
    // A second link keeps the old file while the new one replaces it in one
    // rename, so the name never stands empty; where the file system has no
    // links the old one is moved aside.
    if (move.had_old && Exists(final) && !Exists(old) &&
        ::linkat(AT_FDCWD, final.c_str(), AT_FDCWD, old.c_str(), 0) != 0 &&
        !RenameReported(final, old, error))
      return false;
    if (!RenameReported(staged, final, error)) return false;
  }
  // Synced before the last hook call, so a stop there comes after the moves are on disk.
  SyncMovedFolders(data_dir, record);
  return check(record.moves.size()) != MoveCheck::kStop;
}

bool PutRestoredFilesBack(const fs::path& data_dir, const fs::path& staging,
                          const RestoreRecord& record, std::string* error) {
  // Undone in reverse move order, taking each kept old file back to its name.
  for (size_t i = record.moves.size(); i-- > 0;) {
    const RestoreMove& move = record.moves[i];
    const fs::path final = data_dir / move.relative;
    const fs::path old = KeptOldFile(staging, i);
    if (Exists(old)) {
      if (!RenameReported(old, final, error)) return false;
    } else if (!move.had_old && !Exists(StagedFile(staging, i)) && Exists(final)) {
      // The new file was moved in where there was none.
      std::error_code code;
      fs::remove(final, code);
      if (code) {
        SetError(error, "Cannot delete " + PathText(final) + ": " + code.message());
        return false;
      }
    }
  }
  // Reverse order removes children before parents; only empty directories go, and errors are
  // ignored.
  for (auto it = record.folders.rbegin(); it != record.folders.rend(); ++it) {
    std::error_code code;
    const fs::path made = data_dir / *it;
    if (fs::is_directory(fs::symlink_status(made, code)) && fs::is_empty(made, code))
      fs::remove(made, code);
  }
  SyncMovedFolders(data_dir, record);
  return true;
}

bool RemoveRestoreStaging(const fs::path& staging, std::string* error) {
  std::error_code code;
  // Everything but the record first: while it stands, a crash here is
  // resolved again as it says.
  if (fs::is_directory(fs::symlink_status(staging, code))) {
    for (fs::directory_iterator it(staging, code), end; !code && it != end; it.increment(code)) {
      if (it->path().filename() == file_names::kRestoreRecord) continue;
      std::error_code removing;
      fs::remove_all(it->path(), removing);
      if (removing) {
        SetError(error, "Cannot delete " + PathText(it->path()) + ": " + removing.message());
        return false;
      }
    }
  }
  // Then the record and the folder itself; a staging folder that is already gone gives no error.
  fs::remove_all(staging, code);
  if (code) {
    SetError(error, "Cannot delete " + PathText(staging) + ": " + code.message());
    return false;
  }
  // Syncs the data set so the removal lasts across a crash.
  SyncFolder(staging.parent_path());
  return true;
}

namespace {

std::string FromWhere(const fs::path& data_dir, const std::string& archive) {
  // With no archive known, as when the record was unreadable, the text says "a backup file".
  return "The restore of " + PathText(data_dir) + " from " +
         (archive.empty() ? std::string("a backup file") : "the backup file " + PathText(archive));
}

}  // namespace

RestoreRecovery ResolveInterruptedRestoreQuietly(const fs::path& data_dir) {
  RestoreRecovery recovery;
  const fs::path staging = data_dir / file_names::kRestoreStaging;
  // No staging folder leaves the result kNone with an empty notice.
  if (!Exists(staging)) return recovery;
  std::string text;
  RestoreRecord record;
  std::error_code code;
  const bool readable = fs::is_directory(fs::symlink_status(staging, code)) &&
                        Exists(staging / file_names::kRestoreRecord) &&
                        ReadWholeFile(staging / file_names::kRestoreRecord, text) &&
                        ParseRestoreRecord(text, record);
  // Taken before the removal below, which would otherwise always leave it empty.
  const bool empty =
      fs::is_directory(fs::symlink_status(staging, code)) && fs::is_empty(staging, code) && !code;
  if (readable) recovery.archive = record.archive;
  const std::string from = FromWhere(data_dir, recovery.archive);

  if (!readable || record.phase == RestorePhase::kExtracting) {
    // No move is made before the record says MOVING in full.
    if (!RemoveRestoreStaging(staging, &recovery.error)) {
      recovery.result = RestoreResolution::kFailed;
      return recovery;
    }
    // An empty folder is all that is left once a finished restore has
    // cleared its files: there is nothing to tell.
    if (empty) return recovery;
    recovery.result = RestoreResolution::kStagingRemoved;
    recovery.notice = from +
                      " was cut short while the backup was being read.\n\rNothing in the data "
                      "set was changed; the files read so far were removed.";
    return recovery;
  }

  bool finished = false;
  std::string why_back;
  if (record.phase == RestorePhase::kMoving) {
    // No hook is passed, so only a failed rename or folder stops the moves.
    finished = MoveRestoredFiles(data_dir, staging, record, &why_back);
    if (!finished) {
      // What cannot be finished is put back, and stays put back after
      // another crash.
      record.phase = RestorePhase::kPuttingBack;
      std::string error;
      // When the new phase cannot be written, nothing is put back: the record still says MOVING,
      // and the next opening tries to finish again.
      if (!WriteRestoreRecord(staging, record, &error)) {
        recovery.result = RestoreResolution::kFailed;
        recovery.error = why_back + "\n\r" + error;
        return recovery;
      }
    }
  }
  // A record read as PUTTING-BACK comes straight here.
  if (!finished && !PutRestoredFilesBack(data_dir, staging, record, &recovery.error)) {
    recovery.result = RestoreResolution::kFailed;
    return recovery;
  }
  // Removed after either outcome, the record last.
  if (!RemoveRestoreStaging(staging, &recovery.error)) {
    recovery.result = RestoreResolution::kFailed;
    return recovery;
  }
  if (finished) {
    recovery.result = RestoreResolution::kFinished;
    recovery.notice = from +
                      " was cut short after every file of the backup had been read.\n\rIt has "
                      "now been finished: the data set holds the backup's files.";
  } else {
    recovery.result = RestoreResolution::kPutBack;
    recovery.notice = from + " was cut short.\n\rIt has now been undone: the data set is as it " +
                      "was before the restore." +
                      (why_back.empty() ? std::string() : "\n\r(" + why_back + ")");
  }
  return recovery;
}

// Returns false only when resolving failed; the data set should then not be opened. With `notice`
// given, the text is handed to the caller instead of shown.
bool ResolveInterruptedRestore(const fs::path& data_dir, UiServices& ui, std::string* notice,
                               RestoreResolution* outcome) {
  const RestoreRecovery recovery = ResolveInterruptedRestoreQuietly(data_dir);
  if (outcome) *outcome = recovery.result;
  switch (recovery.result) {
    case RestoreResolution::kNone:
      return true;
    case RestoreResolution::kFailed:
      ui.ShowInfo(FromWhere(data_dir, recovery.archive) +
                  " was cut short, and putting it right failed:\n\r" + recovery.error +
                  "\n\rNothing more was changed; it is tried again the next time the data set "
                  "is opened.");
      return false;
    case RestoreResolution::kFinished:
      if (notice) {
        *notice = recovery.notice;
      } else {
        // Only the message shown here mentions the index rebuild.
        ui.ShowInfo(recovery.notice +
                    "\n\rQuillo rebuilds the sighting file's indexes when it next opens the data "
                    "set.");
      }
      return true;
    // kStagingRemoved and kPutBack are reported alike.
    default:
      if (notice) {
        *notice = recovery.notice;
      } else {
        ui.ShowInfo(recovery.notice);
      }
      return true;
  }
}

}  // namespace quillo
