#pragma once
// How the converter replaces the files of a data set so that a crash at any
// moment leaves the set either as it was or fully converted.
//
// The new files are built in "<set>/LIFTON.NEW/" while the marker
// "LIFTON.RUN" reads STAGING; a left STAGING marker is undone by deleting
// "LIFTON.NEW". Once every new file is complete the marker is rewritten as
// SWAPPING with the moves to make; from then on the work is rolled forward:
// each file to be replaced moves to the kept folder (normally "LIFTON.OLD"),
// then each new file moves in, then the marker goes. Every step can be made
// again after a crash, so the resolver simply runs the remaining ones.
//
// Marker text, one item a line (LF):
//   STAGING
// or
//   SWAPPING
//   KEEP <folder name for the replaced files>
//   OLD <name of a file of the set to move to the kept folder>   (any number)
//   NEW <name of a file in LIFTON.NEW to move into the set>       (any number)
//
// While the converter runs it holds an exclusive lock on the data-set folder
// itself, so that quillo does not open the set meanwhile; the lock goes with
// the process, however it ends. quillo holds a shared lock on the data set it
// has open, so a converter it has just started waits until quillo has let go
// of the set (written its last file and ended) before it begins.
//
// Each holder also says which program it is: a read lock on one byte of the
// folder, at the program's own place (DataSetProgram), held on the same open
// folder as its lock. Another program asks who holds the set by testing those
// bytes, so a refusal names the program that really holds it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

inline constexpr char kLiftMarker[] = "LIFTON.RUN";
inline constexpr char kLiftStagingFolder[] = "LIFTON.NEW";
inline constexpr char kLiftKeptFolder[] = "LIFTON.OLD";

struct LiftSwapPlan {
  std::string keep_folder = kLiftKeptFolder;
  std::vector<std::string> old_files;
  std::vector<std::string> new_files;
};

// Writes the marker safely (temporary file, sync, rename, folder sync).
bool WriteLiftStagingMarker(const std::filesystem::path& data_dir, std::string& error);
bool WriteLiftSwapMarker(const std::filesystem::path& data_dir, const LiftSwapPlan& plan,
                         std::string& error);

// Makes the moves of a SWAPPING marker that are not yet made, then removes
// the marker and the empty staging folder. `after_step` is called after each
// move (tests stop the process there).
bool RollLiftForward(const std::filesystem::path& data_dir, const LiftSwapPlan& plan,
                     std::string& error, const std::function<void()>& after_step = {});

// Resolves a left "LIFTON.RUN": STAGING is rolled back, SWAPPING forward.
// True when there was nothing to do or it was done. What was done is said in
// one message, or goes to `notice` when given; a failure is always shown.
bool ResolveLiftMarker(const std::filesystem::path& data_dir, UiServices& ui,
                       std::string* notice = nullptr);

// Removes "LIFTON.NEW" when it stands empty without a marker: a run stopped
// after its last move and its marker's removal, before the folder's.
void RemoveEmptyLiftStaging(const std::filesystem::path& data_dir);

// The programs that hold a data set, each at its own byte of the folder.
enum class DataSetProgram { kQuillo = 1, kRestorer = 2, kConverter = 3, kArchiver = 4 };

// The lock a program holds on a data-set folder while it works on it: the
// converter and a restore alone, quillo, the restorer's window and the
// archiver's backup shared.
class DataSetLock {
 public:
  explicit DataSetLock(DataSetProgram program) : program_(program) {}
  ~DataSetLock();
  DataSetLock(const DataSetLock&) = delete;
  DataSetLock& operator=(const DataSetLock&) = delete;
  // False when another process holds it (or the folder cannot be opened).
  bool Acquire(const std::filesystem::path& data_dir);
  // The same, trying again until `wait_ms` milliseconds have passed.
  bool AcquireWaiting(const std::filesystem::path& data_dir, int wait_ms);
  // The shared lock of a program that has the data set open: many may hold
  // it at once, none while a converter holds its lock.
  bool AcquireShared(const std::filesystem::path& data_dir);
  void Release();

 private:
  DataSetProgram program_;
  int fd_ = -1;
};

// Held while a program works on the data set it holds (the converter while a
// conversion runs), on a byte of the folder of its own: the holders tell a
// program at work from one that only stands open. It goes with the process.
class DataSetWorkMark {
 public:
  DataSetWorkMark(const std::filesystem::path& data_dir, DataSetProgram program);
  ~DataSetWorkMark();
  DataSetWorkMark(const DataSetWorkMark&) = delete;
  DataSetWorkMark& operator=(const DataSetWorkMark&) = delete;

 private:
  int fd_ = -1;
};

// True while a program holds the data-set folder alone: the converter, or
// the restorer restoring it.
bool DataSetBeingLifted(const std::filesystem::path& data_dir);

// Who holds a data set now, as far as the holders say it.
struct DataSetHolders {
  bool alone = false;  // held alone (DataSetBeingLifted)
  bool quillo = false, restorer = false, converter = false, archiver = false;
  bool converting = false;  // the converter runs a conversion (DataSetWorkMark)
  bool Any() const { return quillo || restorer || converter || archiver; }
};
DataSetHolders DataSetHoldersOf(const std::filesystem::path& data_dir);

// The first name of "LIFTON.OLD", "LIFTON.OLD.2", ... that does not exist.
std::string FreeKeptFolderName(const std::filesystem::path& data_dir);

}  // namespace quillo
