#include <gtest/gtest.h>

#include "core/io/ini_file.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/backup_tool_support.h"
#include "tools/backup/unzipper.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

class RestorerLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    WriteFile(home / "QLO6/ZEPHA/MASTER.QLO", "old");
    WriteFile(home / "QLO6/ZEPHA/PLACES.QLO", "old");
    fs::create_directories(home / "usb");
    ASSERT_TRUE(test::MakeArchive(home / "usb/Zepha.qlz", {{"MASTER.QLO", "new"}}));
    ASSERT_TRUE(test::MakeArchive(home / "usb/OTHER.QLZ", {{"MASTER.QLO", "other"}}));
  }
  test::TempDir home;
  test::ScriptedUi ui;
  Unzipper logic{ui, home.path()};
};

TEST_F(RestorerLogic, FirstStartWritesTheSettings) {
  logic.FormCreate((home / "QLO6/zepha/").string());
  EXPECT_EQ(logic.to_folder, (home / "QLO6/zepha").string());
  EXPECT_EQ(logic.data_set_name, "ZEPHA");
  EXPECT_TRUE(logic.make_default);
  EXPECT_TRUE(logic.source.empty());
  EXPECT_EQ(test::ReadFile(home / "RESTORER.INI"),
            "[Restore Data]\r\nRestore Source=" + (home / "QLO6/zepha").string() + "\r\n");
}

TEST_F(RestorerLogic, RestoresAfterOneQuestionAndRemembersTheSource) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = true;
  ASSERT_TRUE(logic.SourceChosen(home / "usb/Zepha.qlz", again));
  EXPECT_EQ(logic.source, (home / "usb/Zepha.qlz").string());  // spelled as on disk
  ui.answers = {true};
  ASSERT_TRUE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "new");
  EXPECT_TRUE(fs::exists(home / "QLO6/ZEPHA/REBUILD.NOW"));
  EXPECT_EQ(ui.LastText(), "Data set " + (home / "QLO6/ZEPHA").string() +
                               " restored from the backup file " +
                               (home / "usb/Zepha.qlz").string());
  IniFile ini;
  ASSERT_TRUE(ini.Load(home / "RESTORER.INI", nullptr));
  EXPECT_EQ(ini.ReadString("Restore Data", "Restore Source", ""), logic.source);
}

TEST_F(RestorerLogic, AnotherNameIsWarnedAbout) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = false;
  ASSERT_TRUE(logic.SourceChosen(home / "usb/OTHER.QLZ", again));
  ui.answers = {true, false};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.Texts("confirm").back(),
            "WARNING -- you are about to restore the Quillo data set ZEPHA\n\rfrom a backup file "
            "named OTHER.\n\rThe names don't match. Is that what you intend to do?");
  EXPECT_EQ(ui.LastText(), "Quitting restore operation.");
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "old");
}

TEST_F(RestorerLogic, OnlyArchivesAreChosen) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = false;
  ui.answers = {true};
  EXPECT_FALSE(logic.SourceChosen(home / "usb/notes.txt", again));
  EXPECT_TRUE(again);
  EXPECT_EQ(ui.Texts("mess").back(),
            "You have not chosen a backup file with the extension .QLZ\n\rYou must choose an "
            "Quillo backup file in the form \"ZEPHA.QLZ\"");
}

TEST_F(RestorerLogic, TargetsThatAreRefused) {
  struct Case {
    std::string folder;
    std::string message_start;
  } cases[] = {
      {"", "No Quillo data set folder to restore provided."},
      {"/", "You can't restore into an entire drive.  ( / )"},
      {(home / "QLO6").string(), (home / "QLO6").string() + " is neither a Quillo data set"},
      {(home / "gone").string(), "The folder " + (home / "gone").string() + " does not exist."},
  };
  for (const Case& c : cases) {
    logic.FormCreate(c.folder);
    logic.source = (home / "usb/Zepha.qlz").string();
    ui.answers = {true, true};
    EXPECT_FALSE(logic.RestoreBtnClick({})) << c.folder;
    EXPECT_EQ(ui.LastText().rfind(c.message_start, 0), 0u) << ui.LastText();
  }
  auto tree = test::Snapshot(home.path());
  EXPECT_EQ(tree.count("QLO6/MASTER.QLO"), 0u);
  // An empty folder becomes a new data set.
  fs::create_directories(home / "QLO6/NEW");
  logic.FormCreate((home / "QLO6/NEW").string());
  logic.source = (home / "usb/Zepha.qlz").string();
  ui.answers = {true, true};
  EXPECT_TRUE(logic.RestoreBtnClick({}));
  EXPECT_EQ(test::ReadFile(home / "QLO6/NEW/MASTER.QLO"), "new");
}

TEST_F(RestorerLogic, NoToTheFirstQuestionRestoresNothing) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  logic.source = (home / "usb/Zepha.qlz").string();
  ui.answers = {false};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.LastText(), "Quitting restore operation.");
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "old");
}

TEST_F(RestorerLogic, AHostileArchiveIsReportedAndChangesNothing) {
  ASSERT_TRUE(
      test::MakeArchive(home / "usb/ZEPHA.QLZ", {{"MASTER.QLO", "new"}, {"../../escape", "x"}}));
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  logic.source = (home / "usb/ZEPHA.QLZ").string();
  ui.answers = {true};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.LastText().rfind("RESTORE FAILED!\n\rERROR ", 0), 0u);
  EXPECT_NE(ui.LastText().find("using ../../escape\n\rQuitting restore"), std::string::npos);
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "old");
  EXPECT_FALSE(fs::exists(home / "escape"));
}

TEST(SingleCopy, ASecondCopyIsRefusedAndADeadOnesLockTakenOver) {
  test::TempDir dir;
  {
    SingleCopy first("restorer", dir.path());
    ASSERT_TRUE(first.Acquired());
    SingleCopy second("restorer", dir.path());
    EXPECT_FALSE(second.Acquired());
    SingleCopy other("archiver", dir.path());
    EXPECT_TRUE(other.Acquired());
  }
  // A lock file left by a process that no longer runs.
  test::WriteFile(dir / "quillo-restorer.lock", "999999\nrestorer\n" + std::string() + "\n");
  SingleCopy again("restorer", dir.path());
  EXPECT_TRUE(again.Acquired());
}

}  // namespace
}  // namespace quillo
