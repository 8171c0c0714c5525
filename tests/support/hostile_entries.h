#pragma once
// Entries that stand where a reader expects a file but are not one: a
// folder, a named pipe (a reader that waits for a writer would hang), a link
// to a device that never ends, and a link that points at itself through a
// second link. Every reader of a chosen or neighbouring file must refuse
// each of them with a message naming the file.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace quillo::test {

enum class HostileEntry { kFolder, kPipe, kDevice, kLinkLoop };
inline constexpr HostileEntry kHostileEntries[] = {HostileEntry::kFolder, HostileEntry::kPipe,
                                                   HostileEntry::kDevice, HostileEntry::kLinkLoop};

std::string HostileEntryName(HostileEntry kind);
inline void PrintTo(HostileEntry kind, std::ostream* out) {
  *out << HostileEntryName(kind);
}

// Makes `kind` at `path`, where nothing may be yet; a link loop also makes a
// second link beside it. RemoveHostileEntry takes both away again.
void MakeHostileEntry(const std::filesystem::path& path, HostileEntry kind);
void RemoveHostileEntry(const std::filesystem::path& path);

// Keeps a test from hanging when a reader waits on the pipe at `pipe`: once
// `patience` has passed it opens and closes the pipe's writing end, again and
// again, which lets a waiting open return and a waiting read see the end, so
// the reader goes on and the test can fail instead of hanging. For a writer
// that waits, it opens the reading end instead and keeps it open, taking
// whatever is written, until it is destroyed, so the writer neither waits
// nor is cut off. Released() tells whether it had to.
class PipeRelease {
 public:
  enum class Waiting { kReader, kWriter };
  explicit PipeRelease(std::filesystem::path pipe,
                       std::chrono::milliseconds patience = std::chrono::seconds(5),
                       Waiting waiting = Waiting::kReader);
  ~PipeRelease();
  PipeRelease(const PipeRelease&) = delete;
  PipeRelease& operator=(const PipeRelease&) = delete;
  bool Released() const { return released_; }

 private:
  std::filesystem::path pipe_;
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

}  // namespace quillo::test
