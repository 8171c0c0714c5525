#pragma once
// One running copy of quillo per program folder. A lock file in the folder
// says a copy runs; a lock left by a copy that crashed is taken over (the
// lock records the holder's process, which no longer exists). The running
// copy listens for a second start and brings its window forward.
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace quillo {

class SingleCopy {
 public:
  explicit SingleCopy(const std::filesystem::path& prog_dir);
  ~SingleCopy();
  SingleCopy(const SingleCopy&) = delete;
  SingleCopy& operator=(const SingleCopy&) = delete;

  // True when this is the only copy; it then holds the lock until it ends.
  bool Acquire();
  // The second copy: asks the running one to come forward. False when it
  // could not be reached.
  bool AskRunningCopyForward();
  // Called in the running copy when a second one starts.
  std::function<void()> OnSecondStart;

 private:
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  QString server_name_;
};

}  // namespace quillo
