// Whether quillo runs in a program folder comes only from the lock its
// running copy holds there: a lock file brought from another computer, or
// copied with the folder, stops no start. A second start in the folder a
// copy runs in reaches that copy, and only that one; a program folder that
// is not there is named, with the way to make one.
#include "platform/single_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/io/lock_file.h"
#include "core/text/path_text.h"
#include "platform/program_folder.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using Start = SingleCopy::Start;

// A quillo as main starts it in `folder`, counting the starts it was asked
// to come forward for.
struct Copy {
  explicit Copy(const fs::path& folder)
      : copy(RunningLockIn(folder), BringForwardServerName(folder)) {
    copy.OnSecondStart = [this] { ++forward; };
  }
  SingleCopy copy;
  int forward = 0;
};

class QuilloSingleCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQtApp();
    fs::create_directories(home);
  }
  test::TempDir dir;
  const fs::path home = dir / "quillo";
};

TEST_F(QuilloSingleCopy, ASecondStartBringsTheRunningCopyForward) {
  std::optional<Copy> running(home);
  ASSERT_EQ(running->copy.Begin(), Start::kFirst);
  EXPECT_TRUE(running->copy.HoldsLock());
  EXPECT_TRUE(fs::exists(home / "QUILLO.LCK"));
  // Through other paths to the same folder too.
  fs::create_directory_symlink(home, dir / "link");
  for (const fs::path& named : {home, dir / "link" / "", dir / "quillo" / "." / ""}) {
    SCOPED_TRACE(named.string());
    const int before = running->forward;
    Copy second(named);
    EXPECT_EQ(second.copy.Begin(), Start::kBroughtForward);
    EXPECT_FALSE(second.copy.HoldsLock());
    EXPECT_TRUE(QTest::qWaitFor([&] { return running->forward == before + 1; }, test::kPatienceMs));
  }
  // A copy that ends lets the folder go and takes its lock file with it.
  running.reset();
  EXPECT_FALSE(fs::exists(home / "QUILLO.LCK"));
  Copy next(home);
  EXPECT_EQ(next.copy.Begin(), Start::kFirst);
}

TEST_F(QuilloSingleCopy, ALockThatNobodyHoldsStopsNoStart) {
  struct Left {
    const char* what;
    std::string text;
  };
  const Left lefts[] = {
      // Brought with the folder from a computer where quillo ran, or died.
      {"another computer's", "3177\nquillo\nbirding-laptop\n8d0f3c2a91b44e6f\n"},
      // Left by a quillo of this computer that was killed: its number may
      // well be a live process's now.
      {"a killed copy's", std::to_string(::getppid()) + "\nquillo\nlocalhost\n"},
      {"an empty one", ""},
  };
  for (const Left& left : lefts) {
    SCOPED_TRACE(left.what);
    std::ofstream(home / "QUILLO.LCK", std::ios::binary) << left.text;
    {
      Copy copy(home);
      EXPECT_EQ(copy.copy.Begin(), Start::kFirst);
      EXPECT_TRUE(copy.copy.HoldsLock());
      Copy second(home);
      EXPECT_EQ(second.copy.Begin(), Start::kBroughtForward);
    }
    EXPECT_FALSE(fs::exists(home / "QUILLO.LCK"));
  }
}

TEST_F(QuilloSingleCopy, ACopyOfTheFolderMadeWhileQuilloRunsIsAFolderOfItsOwn) {
  Copy original(home);
  ASSERT_EQ(original.copy.Begin(), Start::kFirst);
  const fs::path copied = dir / "copy";
  fs::copy(home, copied, fs::copy_options::recursive);
  ASSERT_TRUE(fs::exists(copied / "QUILLO.LCK"));
  EXPECT_NE(BringForwardServerName(copied), BringForwardServerName(home));

  Copy in_copy(copied);
  EXPECT_EQ(in_copy.copy.Begin(), Start::kFirst);
  // A second start in each folder reaches the copy that runs there.
  Copy again_in_copy(copied);
  EXPECT_EQ(again_in_copy.copy.Begin(), Start::kBroughtForward);
  EXPECT_TRUE(QTest::qWaitFor([&] { return in_copy.forward == 1; }, test::kPatienceMs));
  Copy again_in_original(home);
  EXPECT_EQ(again_in_original.copy.Begin(), Start::kBroughtForward);
  EXPECT_TRUE(QTest::qWaitFor([&] { return original.forward == 1; }, test::kPatienceMs));
  EXPECT_EQ(in_copy.forward, 1);
}

TEST_F(QuilloSingleCopy, TwoFoldersNamedAlikeFromTwoPlacesDoNotShareAServer) {
  // QUILLO_HOME=quillo started from two folders names two program folders.
  fs::create_directories(dir / "other" / "quillo");
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  const QString from_dir = BringForwardServerName("quillo");
  fs::current_path(dir / "other");
  const QString from_other = BringForwardServerName("quillo");
  fs::current_path(here);
  EXPECT_NE(from_dir, from_other);
  EXPECT_EQ(from_dir, BringForwardServerName(home));
  EXPECT_EQ(from_other, BringForwardServerName(dir / "other" / "quillo"));
}

TEST_F(QuilloSingleCopy, AHolderThatDoesNotAnswerIsStillARunningCopy) {
  // A copy that holds the lock but does not listen (one on another
  // computer that shares the folder): the two-copies message.
  int held = -1;
  ASSERT_EQ(TakeLockFile(RunningLockIn(home), held, true), LockFileState::kTaken);
  Copy second(home);
  EXPECT_EQ(second.copy.Begin(), Start::kAnotherRuns);
  EXPECT_FALSE(second.copy.HoldsLock());
  ::close(held);
  Copy third(home);
  EXPECT_EQ(third.copy.Begin(), Start::kFirst);
}

TEST_F(QuilloSingleCopy, AFolderThatTakesNoLockStillKeepsToOneCopy) {
  // Where no lock file can be made, a copy that answers is the running one.
  fs::create_directory(home / "QUILLO.LCK");
  Copy first(home);
  EXPECT_EQ(first.copy.Begin(), Start::kFirst);
  EXPECT_FALSE(first.copy.HoldsLock());
  Copy second(home);
  EXPECT_EQ(second.copy.Begin(), Start::kBroughtForward);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.forward == 1; }, test::kPatienceMs));
}

class ProgramFolderWords : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(ProgramFolderWords, AFolderThatIsNotThereIsNamedWithTheWayToMakeOne) {
  std::ofstream(dir / "a-file") << "not a folder";
  const std::string shown = PathText(dir.path());
  struct Case {
    ProgramFolderChoice choice;
    std::string said;
  };
  const Case cases[] = {
      {{dir.path(), ProgramFolderFrom::kQuilloHome}, ""},
      {{dir.path(), ProgramFolderFrom::kDataHome}, ""},
      {{dir / "quilo", ProgramFolderFrom::kQuilloHome},
       "The program folder " + shown +
           "/quilo, which QUILLO_HOME names, does not exist.\n\rCheck QUILLO_HOME, or make the "
           "program folder: ./run.sh in Quillo's source folder makes it and starts Quillo on it, "
           "or build/release/data/quillo_make_home " +
           shown + "/quilo there makes it."},
      {{dir / "share" / "quillo", ProgramFolderFrom::kDataHome},
       "The program folder " + shown +
           "/share/quillo does not exist.\n\rMake it: ./run.sh in Quillo's source folder makes "
           "it and starts Quillo on it, or build/release/data/quillo_make_home " +
           shown +
           "/share/quillo there makes it. To keep the program folder elsewhere, name it in "
           "QUILLO_HOME."},
      {{dir / "a-file", ProgramFolderFrom::kQuilloHome},
       "The program folder " + shown +
           "/a-file, which QUILLO_HOME names, is a file, not a folder.\n\rSet QUILLO_HOME to "
           "your program folder."},
      {{dir / "a-file" / "quillo", ProgramFolderFrom::kQuilloHome},
       "The program folder " + shown +
           "/a-file/quillo, which QUILLO_HOME names, does not exist.\n\rCheck QUILLO_HOME, or "
           "make the program folder: ./run.sh in Quillo's source folder makes it and starts "
           "Quillo on it, or build/release/data/quillo_make_home " +
           shown + "/a-file/quillo there makes it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.folder.string());
    EXPECT_EQ(ProgramFolderProblem(c.choice), c.said);
  }
}

TEST_F(ProgramFolderWords, ARelativeNameIsShownWhereItLed) {
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  const std::string said = ProgramFolderProblem({"quillo-home", ProgramFolderFrom::kQuilloHome});
  fs::current_path(here);
  EXPECT_EQ(said.rfind("The program folder " + PathText(dir / "quillo-home") + ", which", 0), 0u)
      << said;
}

}  // namespace
}  // namespace quillo
