// The real lifton program, run without windows as a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "core/files/data_set_lift.h"
#include "core/files/pending_operations.h"
#include "core/files/place_types.h"
#include "core/files/restore_record.h"
#include "core/files/sighting_file.h"
#include "engine/isam.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/lifton/old_set_fixture.h"

namespace quillo::lifton {
namespace {
namespace fs = std::filesystem;

class LiftonProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteVersion5Set(old_dir, 40);
    fs::create_directories(set_dir);
    test::WriteBytes(set_dir / "MASTER.QLO", std::string(100, 'm'));
    test::WriteBytes(set_dir / "PLACES.QLO", std::string(kPlacesFileSize, '\0'));
    test::WriteBytes(set_dir / "PRTPREF.QLO", "kept");
  }

  // The exit status, or -signal when the program was killed. What it says
  // goes to `said`.
  int RunLifton(int kill_after_step, const fs::path& said = "/dev/null") {
    const pid_t child = ::fork();
    if (child == 0) {
      if (kill_after_step > 0)
        ::setenv("QUILLO_LIFTON_KILL_AFTER_STEP", std::to_string(kill_after_step).c_str(), 1);
      ::freopen(said.c_str(), "w", stderr);
      const std::string prog = dir.path().string();
      ::execl(LIFTON_PROGRAM, "lifton", "--headless", prog.c_str(), set_dir.c_str(),
              old_dir.c_str(), "--quantities", "--remove", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  test::TempDir dir;
  fs::path old_dir = dir / "OLD5";
  fs::path set_dir = dir / "SET6";
};

TEST_F(LiftonProgramTest, LiftsAVersion5SetWithoutWindows) {
  ASSERT_EQ(RunLifton(0), 0);
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  test::ScriptedUi ui;
  ui.FormsReady = true;
  SightingFile file(ui, (set_dir / "SIGHTING").string());
  ASSERT_TRUE(file.OpenSF());
  EXPECT_EQ(file.CountSightingRecords(), 40);
  EXPECT_TRUE(file.CloseSF());
  engine::IsamStop();
  EXPECT_EQ(fs::file_size(set_dir / "PLACES.QLO"), kPlacesFileSize);
  EXPECT_EQ(test::ReadBytes(set_dir / kLiftKeptFolder / "MASTER.QLO"), std::string(100, 'm'));
  EXPECT_FALSE(fs::exists(set_dir / kLiftMarker));
}

// The real program killed after a staged file (steps below 10) or a move;
// one kill a test, so each stays short in the sanitizer build.
class KilledLiftonProgram : public LiftonProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledLiftonProgram, LeavesTheSetAsItWasOrConverted) {
  const int step = GetParam();
  const auto before = test::FolderSnapshot(set_dir);
  std::map<std::string, std::string> after;
  if (step >= 10) {
    ASSERT_EQ(RunLifton(0), 0);
    after = test::FolderSnapshot(set_dir);
    fs::remove_all(set_dir);
    fs::create_directories(set_dir);
    for (const auto& [name, bytes] : before) test::WriteBytes(set_dir / name, bytes);
  }
  EXPECT_EQ(RunLifton(step), -SIGKILL);
  test::ScriptedUi ui;
  ui.FormsReady = true;
  ASSERT_TRUE(ResolvePendingOperations(set_dir, ui));
  EXPECT_TRUE(test::FolderSnapshot(set_dir) == (step < 10 ? before : after));
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledLiftonProgram, ::testing::Values(2, 9, 10, 12, 20));

// quillo holds a shared lock on the data set it has open; the converter it
// started waits until quillo has let go of the set, then converts it.
TEST_F(LiftonProgramTest, WaitsForQuilloToLetGoOfTheDataSet) {
  DataSetLock quillo(DataSetProgram::kQuillo);
  ASSERT_TRUE(quillo.AcquireShared(set_dir));
  DataSetLock second_quillo(DataSetProgram::kQuillo);
  EXPECT_TRUE(second_quillo.AcquireShared(set_dir));
  second_quillo.Release();
  const pid_t child = ::fork();
  if (child == 0) {
    ::freopen("/dev/null", "w", stderr);
    const std::string prog = dir.path().string();
    ::execl(LIFTON_PROGRAM, "lifton", "--headless", prog.c_str(), set_dir.c_str(), old_dir.c_str(),
            "--from-quillo", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::usleep(700 * 1000);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0);  // still waiting
  EXPECT_FALSE(fs::exists(set_dir / kLiftMarker));
  quillo.Release();
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(set_dir / kLiftKeptFolder / "MASTER.QLO"));
  // While the converter holds the set, no quillo gets its shared lock.
  DataSetLock converter(DataSetProgram::kConverter);
  ASSERT_TRUE(converter.Acquire(set_dir));
  EXPECT_FALSE(quillo.AcquireShared(set_dir));
}

// Started by the user on a data set quillo or the restorer holds, it does
// not wait for a quillo that is not closing: it refuses at once, saying who
// holds the set. The hold is let go only well after the start: a converter
// still waiting then would take the set and convert it.
TEST_F(LiftonProgramTest, StartedOnADataSetInUseRefusesAtOnce) {
  const fs::path said = dir / "said.txt";
  const struct {
    const char* holder;
    DataSetProgram program;
    bool restoring;
    const char* text;
  } holders[] = {
      {"quillo", DataSetProgram::kQuillo, false,
       "is open in Quillo.\nStart the conversion again once it is no longer open in Quillo."},
      {"the restorer's window", DataSetProgram::kRestorer, false,
       "is open in the restore program.\nStart the conversion again once the restore program "
       "has been closed."},
      {"restorer", DataSetProgram::kRestorer, true,
       "is being restored from a backup by the restore program"},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.holder);
    DataSetLock lock(holder.program);
    std::optional<RestoreUnderWay> restore;
    if (holder.restoring) {
      ASSERT_TRUE(lock.Acquire(set_dir));
      fs::create_directories(set_dir / "QLZ-RESTORE.TMP");
      restore.emplace(set_dir / "QLZ-RESTORE.TMP");
    } else {
      ASSERT_TRUE(lock.AcquireShared(set_dir));
    }
    const auto before = test::FolderSnapshot(set_dir);
    const pid_t child = ::fork();
    if (child == 0) {
      ::freopen(said.c_str(), "w", stderr);
      const std::string prog = dir.path().string();
      ::execl(LIFTON_PROGRAM, "lifton", "--headless", prog.c_str(), set_dir.c_str(),
              old_dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 300 && ended == 0; ++waited) {
      ended = ::waitpid(child, &status, WNOHANG);
      if (ended == 0) ::usleep(50 * 1000);
    }
    lock.Release();
    restore.reset();
    if (ended == 0) ended = ::waitpid(child, &status, 0);
    ASSERT_EQ(ended, child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(test::ReadBytes(said).find(holder.text), std::string::npos) << test::ReadBytes(said);
    EXPECT_TRUE(test::FolderSnapshot(set_dir) == before);
    fs::remove_all(set_dir / "QLZ-RESTORE.TMP");
  }
}

// Started alone on a data set whose restore was cut short after one of its
// moves, the converter first finishes the restore, as quillo would, and
// says so once; it then lifts the whole restored set, and keeps it whole.
TEST_F(LiftonProgramTest, FinishesARestoreCutShortBeforeItLifts) {
  const fs::path staging = set_dir / "QLZ-RESTORE.TMP";
  RestoreRecord record;
  record.phase = RestorePhase::kMoving;
  record.archive = (dir / "SET6.QLZ").string();
  record.moves = {{true, "PRTPREF.QLO"}, {true, "MASTER.QLO"}, {false, "NOTES.TXT"}};
  fs::create_directories(staging);
  test::WriteBytes(StagedFile(staging, 0), "restored preferences");
  test::WriteBytes(StagedFile(staging, 1), std::string(100, 'r'));
  test::WriteBytes(StagedFile(staging, 2), "restored notes");
  std::string error;
  ASSERT_TRUE(WriteRestoreRecord(staging, record, &error)) << error;
  bool stopped = false;
  ASSERT_FALSE(MoveRestoredFiles(
      set_dir, staging, record, &error,
      [](size_t moved) { return moved == 1 ? MoveCheck::kStop : MoveCheck::kGoOn; }, &stopped));
  ASSERT_TRUE(stopped);

  const fs::path said = dir / "said.txt";
  ASSERT_EQ(RunLifton(0, said), 0) << test::ReadBytes(said);
  const std::string text = test::ReadBytes(said);
  const std::string finished = "The restore of " + set_dir.string() + " from the backup file " +
                               record.archive +
                               " was cut short after every file of the backup "
                               "had been read.\nIt has now been finished: the data set holds the "
                               "backup's files.\n";
  const size_t at = text.find(finished);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("was cut short", at + finished.size()), std::string::npos) << text;
  // Every replaced file is the restored one; the staging folder is gone.
  const fs::path kept = set_dir / kLiftKeptFolder;
  EXPECT_EQ(test::ReadBytes(kept / "MASTER.QLO"), std::string(100, 'r'));
  EXPECT_EQ(test::ReadBytes(kept / "NOTES.TXT"), "restored notes");
  EXPECT_EQ(test::ReadBytes(set_dir / "PRTPREF.QLO"), "restored preferences");
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(fs::exists(kept / "QLZ-RESTORE.TMP"));
  EXPECT_FALSE(fs::exists(set_dir / kLiftMarker));
}

TEST_F(LiftonProgramTest, ARefusedFolderChangesNothing) {
  test::WriteBytes(old_dir / "PLACES.QLO", std::string(1000, '\0'));
  const auto before = test::FolderSnapshot(set_dir);
  EXPECT_EQ(RunLifton(0), 1);
  EXPECT_EQ(test::FolderSnapshot(set_dir), before);
}

}  // namespace
}  // namespace quillo::lifton
