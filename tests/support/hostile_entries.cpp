#include "tests/support/hostile_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace quillo::test {
namespace fs = std::filesystem;

namespace {

fs::path LoopPartner(const fs::path& path) {
  return path.parent_path() / (path.filename().string() + ".loop");
}

}  // namespace

std::string HostileEntryName(HostileEntry kind) {
  switch (kind) {
    case HostileEntry::kFolder:
      return "a folder";
    case HostileEntry::kPipe:
      return "a named pipe";
    case HostileEntry::kDevice:
      return "a link to a device";
    case HostileEntry::kLinkLoop:
      return "a link loop";
  }
  return "?";
}

void MakeHostileEntry(const fs::path& path, HostileEntry kind) {
  switch (kind) {
    case HostileEntry::kFolder:
      fs::create_directory(path);
      break;
    case HostileEntry::kPipe:
      if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path.string() + " failed");
      break;
    case HostileEntry::kDevice:
      // Endless zeros: a reader that reads to the end never gets there.
      fs::create_symlink("/dev/zero", path);
      break;
    case HostileEntry::kLinkLoop:
      fs::create_symlink(LoopPartner(path).filename(), path);
      fs::create_symlink(path.filename(), LoopPartner(path));
      break;
  }
}

void RemoveHostileEntry(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
  fs::remove(LoopPartner(path), ignored);
}

PipeRelease::PipeRelease(fs::path pipe, std::chrono::milliseconds patience, Waiting waiting)
    : pipe_(std::move(pipe)) {
  thread_ = std::thread([this, patience, waiting] {
    std::unique_lock lock(mutex_);
    if (done_changed_.wait_for(lock, patience, [this] { return done_; })) return;
    if (waiting == Waiting::kWriter) {
      // Opening the reading end never waits, and lets a waiting writer's
      // open return; it stays open so that no write meets a closed pipe.
      const int fd = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return;
      released_ = true;
      char taken[4096];
      while (!done_) {
        while (::read(fd, taken, sizeof taken) > 0) {
        }
        done_changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
      }
      ::close(fd);
      return;
    }
    while (!done_) {
      // Without waiting: opening the writing end succeeds only while a
      // reader has the pipe open.
      const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        released_ = true;
        ::close(fd);
      }
      done_changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
    }
  });
}

PipeRelease::~PipeRelease() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  done_changed_.notify_all();
  thread_.join();
}

}  // namespace quillo::test
