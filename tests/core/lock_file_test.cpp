// A lock file counts as held only while an open file holds its lock: what
// it says, where it came from and how it got there never count.
#include "core/io/lock_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

struct Case {
  const char* what;
  std::function<void(const fs::path& lock)> lay;
  LockFileState plain, creating;
};

TEST(LockFile, OnlyAHeldLockCountsWhateverTheFileSays) {
  const Case cases[] = {
      {"no file", [](const fs::path&) {}, LockFileState::kMissing, LockFileState::kTaken},
      {"empty file", [](const fs::path& lock) { Write(lock, ""); }, LockFileState::kTaken,
       LockFileState::kTaken},
      // What an earlier version, or a copy on another computer, wrote.
      {"a process on another computer",
       [](const fs::path& lock) { Write(lock, "4242\nquillo\nanother-computer\nabcdef\n"); },
       LockFileState::kTaken, LockFileState::kTaken},
      {"this very process",
       [](const fs::path& lock) {
         Write(lock, std::to_string(::getpid()) + "\nquillo\nlocalhost\n");
       },
       LockFileState::kTaken, LockFileState::kTaken},
      {"a folder under the name", [](const fs::path& lock) { fs::create_directory(lock); },
       LockFileState::kMissing, LockFileState::kUnsure},
      {"a link under the name",
       [](const fs::path& lock) {
         Write(lock.parent_path() / "elsewhere", "");
         fs::create_symlink(lock.parent_path() / "elsewhere", lock);
       },
       LockFileState::kMissing, LockFileState::kUnsure},
  };
  for (const Case& c : cases) {
    for (const bool create : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (create ? ", made when missing" : ""));
      test::TempDir dir;
      const fs::path lock = dir / "RUN.LCK";
      c.lay(lock);
      int fd = -1;
      const LockFileState state = TakeLockFile(lock, fd, create);
      EXPECT_EQ(state, create ? c.creating : c.plain);
      EXPECT_EQ(fd >= 0, state == LockFileState::kTaken);
      if (state == LockFileState::kTaken) {
        // Held now: every other opening finds it so, as long as it is open.
        int other = -1;
        EXPECT_EQ(TakeLockFile(lock, other, create), LockFileState::kHeld);
        EXPECT_EQ(other, -1);
        ::close(fd);
        EXPECT_EQ(TakeLockFile(lock, other, create), LockFileState::kTaken);
        ::close(other);
      }
    }
  }
}

}  // namespace
}  // namespace quillo
