/*
 * Carries out the converter's crash-safe replacement of a data set's files, and keeps the folder
 * locks that tell the holding programs apart. Markers are written through ReplaceFileSafely and
 * read back by ReadMarker. ResolveLiftMarker acts on the marker's phase: STAGING goes to
 * RollLiftBack and SWAPPING to RollLiftForward. Each rename or deletion is followed by an fsync of
 * the folder it changed, so the step lasts through a crash before the next one. Locks sit on open
 * descriptors of the data-set folder itself: a flock for exclusive or shared holding, plus
 * one-byte open-file-description read locks that name the holder and mark work in progress;
 * closing the descriptor drops them all.
 */
#include "core/files/data_set_lift.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"

namespace quillo {
namespace fs = std::filesystem;

namespace {

// Flushes the folder's entries so that a rename or deletion just made in it is on disk before the
// next step. A folder that cannot be opened is skipped without error, and the fsync result is not
// checked.
void SyncFolderOf(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Each marker replaces the whole file, so a reader sees either the previous marker or the new one.
// No backup copy is left beside it.
bool WriteMarker(const fs::path& data_dir, const std::string& text, std::string& error) {
  ReplaceOptions options;
  options.keep_backup = false;
  return ReplaceFileSafely(data_dir / kLiftMarker, text, &error, options);
}

// Uses symlink_status, so a symbolic link counts as present even when it is dangling. Any error in
// reading the status counts as absent.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// rename(2) replaces any file already at `to`; errno is put into the message only when the rename
// fails.
bool Move(const fs::path& from, const fs::path& to, std::string& error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error = "Could not move " + PathText(from) + " to " + PathText(to) + ": " + std::strerror(errno);
  return false;
}

// A name as the marker may carry it: a plain file name of one line.
bool PlainName(const std::string& name) {
  // Rejecting '/' keeps every move inside the set, its kept folder and its staging folder;
  // rejecting '\n' keeps one name to a line. Spaces are allowed, because the name is everything
  // after the first space.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\n') == std::string::npos;
}

// kDamaged covers both a marker that cannot be read and text ReadMarker cannot parse;
// ResolveLiftMarker treats it as unresolved.
enum class MarkerPhase { kNone, kStaging, kSwapping, kDamaged };

// Only the first line decides the phase, and the further lines of a STAGING marker are ignored.
// Example: "OLD SIGHTING.DAT" gives the word "OLD" and the name "SIGHTING.DAT". A bare "OLD" gives
// an empty name, so the marker is damaged.
MarkerPhase ReadMarker(const fs::path& data_dir, LiftSwapPlan& plan, std::string& error) {
  const fs::path marker = data_dir / kLiftMarker;
  if (!Exists(marker)) return MarkerPhase::kNone;
  std::string text;
  if (!ReadWholeFile(marker, text, &error)) return MarkerPhase::kDamaged;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  if (line == "STAGING") return MarkerPhase::kStaging;
  if (line != "SWAPPING") {
    error = PathText(marker) + " does not say what the converter was doing.";
    return MarkerPhase::kDamaged;
  }
  // Resetting keeps the default kept folder when no KEEP line is present, and drops anything the
  // caller had put in the lists.
  plan = {};
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const std::string word = line.substr(0, line.find(' '));
    const std::string name = line.size() > word.size() ? line.substr(word.size() + 1) : "";
    if (!PlainName(name)) {
      error = PathText(marker) + " holds a line that names no file: " + line;
      return MarkerPhase::kDamaged;
    }
    if (word == "KEEP") {
      plan.keep_folder = name;
    } else if (word == "OLD") {
      plan.old_files.push_back(name);
    } else if (word == "NEW") {
      plan.new_files.push_back(name);
    } else {
      error = PathText(marker) + " holds a line it should not: " + line;
      return MarkerPhase::kDamaged;
    }
  }
  return MarkerPhase::kSwapping;
}

// The staging folder goes before the marker. A crash in between leaves a STAGING marker that runs
// this again, and remove_all of a folder already gone succeeds. Removing the marker first could
// leave a partly built staging folder with nothing saying to delete it.
bool RollLiftBack(const fs::path& data_dir, std::string& error) {
  std::error_code ec;
  fs::remove_all(data_dir / kLiftStagingFolder, ec);
  if (ec) {
    error = "Could not delete " + PathText(data_dir / kLiftStagingFolder) + ": " + ec.message();
    return false;
  }
  SyncFolderOf(data_dir);
  // ENOENT counts as success, so a second run after the marker is gone still returns true.
  if (::unlink((data_dir / kLiftMarker).c_str()) != 0 && errno != ENOENT) {
    error = "Could not delete " + PathText(data_dir / kLiftMarker) + ": " + std::strerror(errno);
    return false;
  }
  SyncFolderOf(data_dir);
  return true;
}

}  // namespace

bool WriteLiftStagingMarker(const fs::path& data_dir, std::string& error) {
  return WriteMarker(data_dir, "STAGING\n", error);
}

// Names are written unchanged, so each must pass PlainName for ReadMarker to accept the marker
// later.
bool WriteLiftSwapMarker(const fs::path& data_dir, const LiftSwapPlan& plan, std::string& error) {
  std::string text = "SWAPPING\nKEEP " + plan.keep_folder + "\n";
  for (const std::string& name : plan.old_files) text += "OLD " + name + "\n";
  for (const std::string& name : plan.new_files) text += "NEW " + name + "\n";
  return WriteMarker(data_dir, text, error);
}

// Each step first checks whether it is already done, so the function can run any number of times
// over one plan. The kept folder is made first, old files move out before new ones move in, and
// the marker goes only after every move. A crash anywhere therefore reruns only the remaining
// moves.
bool RollLiftForward(const fs::path& data_dir, const LiftSwapPlan& plan, std::string& error,
                     const std::function<void()>& after_step) {
  const fs::path keep = data_dir / plan.keep_folder;
  const fs::path staged = data_dir / kLiftStagingFolder;
  std::error_code ec;
  if (!fs::is_directory(keep, ec)) {
    // create_directory returning false may mean the folder appeared meanwhile, so only a folder
    // that is still not there is an error.
    if (!fs::create_directory(keep, ec) && !fs::is_directory(keep)) {
      error = "Could not make the folder " + PathText(keep) + ": " + ec.message();
      return false;
    }
    SyncFolderOf(data_dir);
  }
  // A file already in the kept folder was moved there before a crash; the
  // one now under its name in the set is then the new one.
  for (const std::string& name : plan.old_files) {
    // An old file absent from the set is skipped, so a name in the plan that was never there
    // causes no failure.
    if (!Exists(data_dir / name) || Exists(keep / name)) continue;
    if (!Move(data_dir / name, keep / name, error)) return false;
    SyncFolderOf(keep);
    SyncFolderOf(data_dir);
    if (after_step) after_step();
  }
  for (const std::string& name : plan.new_files) {
    // A new file gone from staging was already moved in before a crash.
    if (!Exists(staged / name)) continue;
    if (!Move(staged / name, data_dir / name, error)) return false;
    SyncFolderOf(data_dir);
    if (after_step) after_step();
  }
  if (::unlink((data_dir / kLiftMarker).c_str()) != 0 && errno != ENOENT) {
    error = "Could not delete " + PathText(data_dir / kLiftMarker) + ": " + std::strerror(errno);
    return false;
  }
  SyncFolderOf(data_dir);
  // Runs after the marker is gone, so its failure does not fail the roll-forward. An empty
  // leftover folder is what RemoveEmptyLiftStaging removes.
  fs::remove_all(staged, ec);
  return true;
}

bool ResolveLiftMarker(const fs::path& data_dir, UiServices& ui, std::string* notice) {
  LiftSwapPlan plan;
  std::string error;
  // A marker write cut off: without a marker nothing else was begun, and
  // with one the marker as it stands says what to do.
  std::error_code ignored;
  fs::remove(TemporaryFor(data_dir / kLiftMarker), ignored);
  std::string said;
  bool resolved = false;
  // kDamaged leaves `resolved` false and keeps the error ReadMarker set, so the user sees why the
  // marker could not be used.
  switch (ReadMarker(data_dir, plan, error)) {
    case MarkerPhase::kNone:
      return true;
    case MarkerPhase::kStaging:
      resolved = RollLiftBack(data_dir, error);
      if (resolved)
        said = "The conversion of the data set " + PathText(data_dir) +
               " by the converter was stopped before it changed anything.\n\rThe data set is "
               "as it was before the conversion; the files the converter had begun to build "
               "were removed.";
      break;
    case MarkerPhase::kSwapping:
      resolved = RollLiftForward(data_dir, plan, error);
      if (resolved)
        said =
            "A data-set conversion that was stopped has been completed.\n\rThe replaced "
            "files are kept in " +
            PathText(data_dir / plan.keep_folder);
      break;
    case MarkerPhase::kDamaged:
      break;
  }
  // On every failure path the marker is still in place, so the next call tries again.
  if (!resolved) {
    ui.ShowMess("An unfinished data-set conversion could not be resolved.\n\r" + error);
    return false;
  }
  // With `notice` given, the caller chooses how to show the message; without it, ShowInfo shows it
  // at once.
  if (notice) {
    *notice = said;
  } else {
    ui.ShowInfo(said);
  }
  return true;
}

// Acts only when no marker exists, the staging path is a real folder and not a link, and that
// folder is empty. Any error in these checks leaves it alone.
void RemoveEmptyLiftStaging(const fs::path& data_dir) {
  const fs::path staged = data_dir / kLiftStagingFolder;
  std::error_code ec;
  if (Exists(data_dir / kLiftMarker) || !fs::is_directory(fs::symlink_status(staged, ec)) ||
      !fs::is_empty(staged, ec) || ec)
    return;
  fs::remove(staged, ec);
  SyncFolderOf(data_dir);
}

DataSetLock::~DataSetLock() {
  Release();
}

namespace {

// The byte a holder's name lock is on; its work mark's is this far on.
constexpr off_t kWorkMarkOffset = 16;

// A one-byte record lock at `offset` from the start. These bytes are only lock positions and are
// never read or written.
struct flock ByteLock(off_t offset, short type) {
  struct flock byte {};
  byte.l_type = type;
  byte.l_whence = SEEK_SET;
  byte.l_start = offset;
  byte.l_len = 1;
  return byte;
}

struct flock NameLock(DataSetProgram program, short type) {
  return ByteLock(static_cast<off_t>(program), type);
}

// LOCK_NB makes a held folder fail at once rather than block. The name byte is read-locked with an
// open-file-description lock, so it belongs to this descriptor and goes when it closes. Returns
// the descriptor, which the caller must keep open, or -1 when the folder cannot be opened or is
// held.
int LockFolder(const fs::path& data_dir, int operation, DataSetProgram program) {
  const int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, operation | LOCK_NB) == 0) {
    // Held on this open folder, so it goes with the lock. Without it the
    // lock still holds; only a refusal could not name this program.
    struct flock name = NameLock(program, F_RDLCK);
    ::fcntl(fd, F_OFD_SETLK, &name);
    return fd;
  }
  ::close(fd);
  return -1;
}

// Whether another open folder holds a lock on the byte.
bool ByteHeld(int fd, off_t offset) {
  // Probes with a write lock, which conflicts with any read lock another open description holds on
  // the byte; locks of this same descriptor never conflict. A failing fcntl counts as not held.
  struct flock test = ByteLock(offset, F_WRLCK);
  return ::fcntl(fd, F_OFD_GETLK, &test) == 0 && test.l_type != F_UNLCK;
}

// Whether another open folder holds `program`'s name lock.
bool NameHeld(int fd, DataSetProgram program) {
  return ByteHeld(fd, static_cast<off_t>(program));
}

}  // namespace

bool DataSetLock::Acquire(const fs::path& data_dir) {
  // Releasing first means a failed attempt leaves no lock held, not even the one held before.
  Release();
  fd_ = LockFolder(data_dir, LOCK_EX, program_);
  return fd_ >= 0;
}

bool DataSetLock::AcquireWaiting(const fs::path& data_dir, int wait_ms) {
  constexpr int kStepMs = 100;
  // Tries at 0, 100, 200 … ms of waiting and gives up after the first try at or past `wait_ms`.
  // Example: wait_ms 250 tries at 0, 100, 200 and 300, then returns false; wait_ms 0 tries once.
  for (int waited = 0;; waited += kStepMs) {
    if (Acquire(data_dir)) return true;
    if (waited >= wait_ms) return false;
    ::usleep(kStepMs * 1000);
  }
}

bool DataSetLock::AcquireShared(const fs::path& data_dir) {
  Release();
  fd_ = LockFolder(data_dir, LOCK_SH, program_);
  return fd_ >= 0;
}

void DataSetLock::Release() {
  // Closing the descriptor drops the flock and the name byte together; a second call finds fd_ at
  // -1 and does nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Opens its own descriptor of the folder, separate from any DataSetLock, and read-locks byte
// kWorkMarkOffset plus the program's number: for the converter, 16 + 3 = 19. A folder that cannot
// be opened leaves fd_ at -1 and sets no mark.
DataSetWorkMark::DataSetWorkMark(const fs::path& data_dir, DataSetProgram program) {
  fd_ = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // Without it the work goes on; only a refusal could not tell it.
  struct flock mark = ByteLock(kWorkMarkOffset + static_cast<off_t>(program), F_RDLCK);
  ::fcntl(fd_, F_OFD_SETLK, &mark);
}

DataSetWorkMark::~DataSetWorkMark() {
  if (fd_ >= 0) ::close(fd_);
}

bool DataSetBeingLifted(const fs::path& data_dir) {
  const int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared lock is refused only while a program holds its exclusive one.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Every field comes from a probe on one fresh descriptor: `alone` from a refused shared flock, the
// program names from bytes 1 to 4, and `converting` from byte 19. A folder that cannot be opened
// gives all false.
DataSetHolders DataSetHoldersOf(const fs::path& data_dir) {
  DataSetHolders holders;
  const int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return holders;
  holders.alone = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  holders.quillo = NameHeld(fd, DataSetProgram::kQuillo);
  holders.restorer = NameHeld(fd, DataSetProgram::kRestorer);
  holders.converter = NameHeld(fd, DataSetProgram::kConverter);
  holders.archiver = NameHeld(fd, DataSetProgram::kArchiver);
  holders.converting =
      ByteHeld(fd, kWorkMarkOffset + static_cast<off_t>(DataSetProgram::kConverter));
  ::close(fd);
  return holders;
}

// Example: with LIFTON.OLD and LIFTON.OLD.2 present, the result is LIFTON.OLD.3. Nothing is
// created, so the name is known to be free only at the moment it is checked.
std::string FreeKeptFolderName(const fs::path& data_dir) {
  std::string name = kLiftKeptFolder;
  for (int n = 2; Exists(data_dir / name); ++n)
    name = std::string(kLiftKeptFolder) + "." + std::to_string(n);
  return name;
}

}  // namespace quillo
