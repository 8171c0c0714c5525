#include <gtest/gtest.h>

#include "exchange/zip_archive.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/zipper.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

class ArchiverLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    for (const char* name :
         {"MASTER.QLO", "PLACES.QLO", "SIGHTING.DAT", "SIGHTING.IX", "Report.pdf", "x.bmp"}) {
      WriteFile(home / "QLO6/ZEPHA" / name, name);
    }
    fs::create_directories(home / "usb");
  }
  std::vector<std::string> Entries(const fs::path& archive) {
    std::vector<ArchiveEntry> entries;
    EXPECT_TRUE(ReadArchiveEntries(archive, entries, nullptr));
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  test::TempDir home;
  test::ScriptedUi ui;
  std::map<std::string, DriveClass> classes;
  Zipper logic{ui, home.path(), [this](const fs::path& folder) {
                 auto found = classes.find(folder.string());
                 return found == classes.end() ? DriveClass::kHardDrive : found->second;
               }};
};

TEST_F(ArchiverLogic, DataFilesWithTheExtraGroup) {
  logic.FormCreate((home / "QLO6/ZEPHA/").string());
  EXPECT_EQ(logic.archive_base_name, "ZEPHA");
  EXPECT_EQ(test::ReadFile(home / "ARCHIVE.INI"),
            "[Archive Paths]\r\nDestination Path=" + (home / "QLO6/ZEPHA").string() + "\r\n");
  logic.DestinationTreeFolderSelected(home / "usb/");
  EXPECT_EQ(logic.destination_caption, "Selected Destination  (TO) -- Hard Drive");
  logic.entire = false;
  ASSERT_TRUE(logic.BackUpBtnClick({}));
  EXPECT_EQ(Entries(home / "usb/ZEPHA.QLZ"),
            (std::vector<std::string>{"MASTER.QLO", "PLACES.QLO", "Report.pdf", "SIGHTING.DAT",
                                      "SIGHTING.IX"}));
  EXPECT_EQ(logic.close_caption, "Done");
  EXPECT_TRUE(logic.view_enabled);
  EXPECT_EQ(ui.LastText().rfind("Data set " + (home / "QLO6/ZEPHA").string() + " backed up to ", 0),
            0u);
  EXPECT_LE(ui.LastText().size(), 255u);
  // Leaving after a backup asks nothing and keeps the new default.
  size_t shown = ui.shown.size();
  EXPECT_TRUE(logic.CloseBtnClick());
  EXPECT_EQ(ui.shown.size(), shown);
}

TEST_F(ArchiverLogic, AFloppyTakesDataFilesOnly) {
  classes[(home / "usb").string()] = DriveClass::kFloppy;
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  logic.DestinationTreeFolderSelected(home / "usb");
  EXPECT_FALSE(logic.entire);
  EXPECT_FALSE(logic.entire_enabled);
  ASSERT_TRUE(logic.BackUpBtnClick({}));
  EXPECT_EQ(Entries(home / "usb/ZEPHA.QLZ"),
            (std::vector<std::string>{"MASTER.QLO", "PLACES.QLO", "SIGHTING.DAT"}));
}

TEST_F(ArchiverLogic, ChecksBeforeABackup) {
  logic.FormCreate("/");
  EXPECT_FALSE(logic.BackUpBtnClick({}));
  EXPECT_EQ(ui.LastText(), "You can't back up an entire drive.  ( / )  Please select a folder.");

  logic.DataSetTreeFolderSelected(home / "usb");
  logic.DestinationTreeFolderSelected(home.path());
  ui.answers = {true};  // choose another folder
  EXPECT_FALSE(logic.BackUpBtnClick({}));
  EXPECT_EQ(ui.LastText(),
            "This does not look like an Quillo Data set.\n\rDo you want to choose another "
            "folder?");

  logic.DataSetTreeFolderSelected(home / "QLO6/ZEPHA");
  logic.DestinationTreeFolderSelected(home / "usb");
  WriteFile(home / "usb/ZEPHA.QLZ", "older");
  ui.answers = {false};
  EXPECT_FALSE(logic.BackUpBtnClick({}));
  EXPECT_EQ(ui.LastText(), "Canceling backup");
  EXPECT_EQ(test::ReadFile(home / "usb/ZEPHA.QLZ"), "older");
}

TEST_F(ArchiverLogic, LeavingWithoutABackupAsks) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  ui.answers = {false, false};
  EXPECT_FALSE(logic.CloseBtnClick());
  ui.answers = {false, true};
  EXPECT_TRUE(logic.CloseBtnClick());
  EXPECT_EQ(ui.LastText(), "Leaving Backup -- data NOT backed up.");
}

}  // namespace
}  // namespace quillo
