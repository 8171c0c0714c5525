#pragma once
// One running copy of a program: quillo per program folder, the archiver
// and the restorer per user. A copy runs while it holds its lock file
// locked (lock_file.h); what the file holds is never read, so a lock file
// brought from another computer, or copied with its folder, stops nothing,
// and one left by a copy that died is free. quillo's running copy also
// listens for a second start and brings its window forward.
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;

namespace quillo {

class SingleCopy {
 public:
  // `server_name`: the local server a second start reaches the running
  // copy through; none when empty.
  explicit SingleCopy(std::filesystem::path lock_file, QString server_name = {});
  ~SingleCopy();
  SingleCopy(const SingleCopy&) = delete;
  SingleCopy& operator=(const SingleCopy&) = delete;

  enum class Start {
    kFirst,           // no other copy runs: this one goes on
    kBroughtForward,  // another copy runs and was asked to come forward
    kAnotherRuns      // another copy holds the lock and could not be reached
  };
  // Takes the lock and, with a server name, listens for a second start.
  Start Begin();
  bool HoldsLock() const { return fd_ >= 0; }
  // Called in the running copy when a second one starts.
  std::function<void()> OnSecondStart;

 private:
  bool AskRunningCopyForward();
  void Listen();

  std::filesystem::path lock_file_;
  QString server_name_;
  int fd_ = -1;
  std::unique_ptr<QLocalServer> server_;
};

// quillo's lock in its program folder.
std::filesystem::path RunningLockIn(const std::filesystem::path& prog_dir);
// The server of quillo running in `prog_dir`, for this user: the folder as
// it really is (links followed), so two folders never share one, whatever
// paths name them.
QString BringForwardServerName(const std::filesystem::path& prog_dir);

}  // namespace quillo
