#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "core/files/data_set_lift.h"
#include "core/io/file_names.h"
#include "core/io/staged_writes.h"
#include "exchange/backup_destination.h"
#include "exchange/zip_archive.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/guide_section.h"
#include "tests/support/meter_log.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/backup_tool_support.h"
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
    fs::create_directories(user_home);
  }
  std::vector<std::string> Entries(const fs::path& archive) {
    std::vector<ArchiveEntry> entries;
    EXPECT_TRUE(ReadArchiveEntries(archive, entries, nullptr));
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  Zipper MakeZipper() {
    return Zipper(
        ui, home.path(),
        [this](const fs::path& folder) {
          auto found = classes.find(folder.string());
          return found == classes.end() ? DriveClass::kHardDrive : found->second;
        },
        [this] { return user_home; });
  }
  // An archiver on a hard disk whose busy window is `shown`.
  Zipper ZipperShowing(test::MeterLog& shown) {
    shown.FormsReady = true;
    return Zipper(
        shown, home.path(), [](const fs::path&) { return DriveClass::kHardDrive; },
        [this] { return user_home; });
  }
  test::TempDir home;
  fs::path user_home = home / "ann";
  fs::path data_set = home / "QLO6/ZEPHA";
  test::ScriptedUi ui;
  std::map<std::string, DriveClass> classes;
  Zipper logic = MakeZipper();
};

TEST_F(ArchiverLogic, DataFilesWithTheExtraGroup) {
  logic.FormCreate((home / "QLO6/ZEPHA/").string());
  EXPECT_EQ(logic.archive_base_name, "ZEPHA");
  logic.DestinationTreeFolderSelected(home / "usb/");
  EXPECT_EQ(logic.destination_caption, "Selected Destination  (TO) -- Hard Disk");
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

// The busy window that covers the archiver's window while it writes shows
// the backup's progress on its own meter too, and the window's meter still
// hears every step.
TEST_F(ArchiverLogic, TheBusyMeterShowsTheBackupsProgress) {
  WriteFile(data_set / "SIGHTING.DAT", test::Noise(4 << 20, 12345));
  test::MeterLog shown;
  Zipper zipper = ZipperShowing(shown);
  zipper.FormCreate(data_set.string());
  zipper.DestinationTreeFolderSelected(home / "usb");
  std::vector<int> window;
  ASSERT_TRUE(zipper.BackUpBtnClick([&window](int percent) { window.push_back(percent); }));
  EXPECT_TRUE(shown.FilledInSteps(10)) << ::testing::PrintToString(shown.VisiblePercents());
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(window.back(), 100);
  EXPECT_GE(shown.pumps, 10);
  EXPECT_FALSE(shown.meter_visible);
  EXPECT_FALSE(shown.BusyShown());
}

// The archiver holds the data set while it backs it up, shared as quillo
// holds it: a restore or a conversion started meanwhile names the archiver.
// A data set the converter holds is not backed up half converted: the
// refusal names the converter and writes nothing.
TEST_F(ArchiverLogic, TheBackupHoldsTheDataSetAndNamesWhoeverHoldsItAlone) {
  logic.FormCreate(data_set.string());
  logic.DestinationTreeFolderSelected(home / "usb");
  std::vector<DataSetHolders> while_written;
  ASSERT_TRUE(
      logic.BackUpBtnClick([&](int) { while_written.push_back(DataSetHoldersOf(data_set)); }));
  ASSERT_FALSE(while_written.empty());
  EXPECT_TRUE(while_written.front().archiver);
  EXPECT_FALSE(while_written.front().alone);
  EXPECT_FALSE(DataSetHoldersOf(data_set).Any());

  const std::string written = test::ReadFile(home / "usb/ZEPHA.QLZ");
  DataSetLock converter(DataSetProgram::kConverter);
  ASSERT_TRUE(converter.Acquire(data_set));
  ui.shown.clear();
  ui.answers = {true};  // erase the old copy
  EXPECT_FALSE(logic.BackUpBtnClick({}));
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"The data set " + data_set.string() +
                                     " is open in the converter.\n\rBack it up once the "
                                     "converter has been closed.\n\rNo backup was written.\n\rThe "
                                     "older backup file is kept as it was."});
  EXPECT_EQ(test::ReadFile(home / "usb/ZEPHA.QLZ"), written);
}

// The archiver's backup runs under the busy window as Quillo's does: one
// meter over packing the files and reading the archive back, each named,
// with Cancel (Esc, Alt+C). Cancel at any point of the meter stops it
// there: the older backup file and the data set stay as they were, View
// still shows the archive written before, and one message says so.
TEST_F(ArchiverLogic, CancelOnTheBusyWindowStopsTheBackupAndKeepsTheOlderOne) {
  WriteFile(data_set / "SIGHTING.DAT", test::Noise(1 << 20, 777));
  const fs::path archive = home / "usb/ZEPHA.QLZ";
  test::MeterLog shown;
  Zipper zipper = ZipperShowing(shown);
  zipper.FormCreate(data_set.string());
  zipper.DestinationTreeFolderSelected(home / "usb");
  ASSERT_TRUE(zipper.BackUpBtnClick({}));
  EXPECT_EQ(shown.NamedStages(),
            (std::vector<std::string>{"Writing the backup file",
                                      "Reading the backup file back to check it"}));
  EXPECT_EQ(shown.Passes().size(), 1u) << ::testing::PrintToString(shown.VisiblePercents());
  EXPECT_EQ(shown.cancel_offers, (std::vector<bool>{true, false}));
  const std::string older = test::ReadFile(archive);
  const auto data = test::SnapshotWithTimes(data_set);
  const struct {
    const char* when;
    const char* stage;
    int percent;
  } stops[] = {{"as it starts", "Writing the backup file", 0},
               {"while the files are packed", "Writing the backup file", 30},
               {"while the archive is read back", "Reading the backup file back to check it", 85}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.when);
    const auto destination = test::Snapshot(home / "usb");
    shown.shown.clear();
    int stopped_at = -1;
    shown.cancel = [&](int, int) {
      if (stopped_at < 0 && shown.stages.back() == stop.stage && shown.last_percent >= stop.percent)
        stopped_at = shown.last_percent;
      return stopped_at >= 0;
    };
    shown.answers = {true};  // erase the old copy
    std::vector<int> window;
    EXPECT_FALSE(zipper.BackUpBtnClick([&window](int percent) { window.push_back(percent); }));
    EXPECT_GE(stopped_at, stop.percent) << "not stopped where asked";
    EXPECT_EQ(window.back(), stopped_at) << "the meter went on after the stop";
    EXPECT_EQ(shown.Texts("mess"),
              std::vector<std::string>{"Backup stopped - " + archive.string() +
                                       " was not written.\n\rThe older backup file is kept as "
                                       "it was."});
    EXPECT_EQ(test::ReadFile(archive), older);
    EXPECT_EQ(test::Snapshot(home / "usb"), destination);
    EXPECT_EQ(test::SnapshotWithTimes(data_set), data);
    EXPECT_TRUE(zipper.view_enabled);
    EXPECT_EQ(zipper.last_archive, archive);
    EXPECT_FALSE(shown.BusyShown());
  }
}

// Button 3 was clicked and the backup stopped: Quit asks nothing, as
// neither of its questions would be true. The window's line says that nothing was
// written and that the older backup file is kept; the next backup clears it.
TEST_F(ArchiverLogic, AfterAStopQuitAsksNothingAndTheLineSaysNothingWasWritten) {
  const fs::path archive = home / "usb/ZEPHA.QLZ";
  WriteFile(archive, "the older one");
  test::MeterLog shown;
  Zipper zipper = ZipperShowing(shown);
  zipper.FormCreate(data_set.string());
  zipper.DestinationTreeFolderSelected(home / "usb");
  shown.answers = {true};  // erase the old copy
  shown.cancel = [](int, int) { return true; };
  EXPECT_FALSE(zipper.BackUpBtnClick({}));
  shown.cancel = nullptr;
  EXPECT_TRUE(zipper.stopped);
  EXPECT_EQ(zipper.stopped_text,
            "Backup stopped - nothing was written; the older ZEPHA.QLZ is kept as it was.");
  EXPECT_EQ(test::ReadFile(archive), "the older one");
  shown.answers = {false};  // asked again, and refused before anything is written
  EXPECT_FALSE(zipper.BackUpBtnClick({}));
  EXPECT_EQ(zipper.stopped_text, "");
  shown.shown.clear();
  EXPECT_TRUE(zipper.CloseBtnClick());
  EXPECT_TRUE(shown.shown.empty()) << shown.LastText();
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
            "This does not look like a Quillo Data set.\n\rDo you want to choose another "
            "folder?");

  logic.DataSetTreeFolderSelected(home / "QLO6/ZEPHA");
  logic.DestinationTreeFolderSelected(home / "usb");
  WriteFile(home / "usb/ZEPHA.QLZ", "older");
  ui.answers = {false};
  EXPECT_FALSE(logic.BackUpBtnClick({}));
  EXPECT_EQ(ui.LastText(), "Canceling backup");
  EXPECT_EQ(test::ReadFile(home / "usb/ZEPHA.QLZ"), "older");
}

// A folder that does not look like a data set is backed up only when the
// user answers No to choosing another; Esc on that question, like Yes,
// backs nothing up.
TEST_F(ArchiverLogic, OnlyNoBacksUpAFolderThatIsNoDataSet) {
  WriteFile(home / "notes/a.txt", "a");
  struct Case {
    const char* name;
    YesNoCancel answer;
    bool backed_up;
  } cases[] = {{"Esc", YesNoCancel::kCancel, false},
               {"Yes", YesNoCancel::kYes, false},
               {"No", YesNoCancel::kNo, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home / "usb");
    fs::create_directories(home / "usb");
    logic.DataSetTreeFolderSelected(home / "notes");
    logic.DestinationTreeFolderSelected(home / "usb");
    logic.entire = true;
    ui.yes_no_cancel = {c.answer};
    // A plain Yes-or-No question takes Esc as No.
    ui.answers = {c.answer == YesNoCancel::kYes};
    EXPECT_EQ(logic.BackUpBtnClick({}), c.backed_up);
    EXPECT_EQ(!fs::is_empty(home / "usb"), c.backed_up);
  }
}

// An archive kept inside the data set it backs up is lost with it: the
// default destination is never there, whatever ARCHIVE.INI holds.
TEST_F(ArchiverLogic, TheDefaultDestinationIsNeverInsideTheDataSet) {
  fs::create_directories(data_set / "sub");
  struct Case {
    const char* settings;  // nullptr: no ARCHIVE.INI
    fs::path destination;
    bool asked;
  } cases[] = {
      {nullptr, user_home, true},
      {"None", user_home, false},
      {"", user_home, false},
      {"@/QLO6/ZEPHA", user_home, false},
      {"@/QLO6/ZEPHA/", user_home, false},
      {"@/QLO6/ZEPHA/sub", user_home, false},
      {"@/gone", user_home, false},
      {"@/usb/", home / "usb", false},
      {"@/QLO6", home / "QLO6", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no ARCHIVE.INI");
    fs::remove(home / "ARCHIVE.INI");
    if (c.settings) {
      std::string value = c.settings;
      if (value.rfind("@", 0) == 0) value = home.path().string() + value.substr(1);
      WriteFile(home / "ARCHIVE.INI", "[Archive Paths]\r\nDestination Path=" + value + "\r\n");
    }
    ui.shown.clear();
    Zipper zipper = MakeZipper();
    zipper.FormCreate(data_set.string() + "/");
    EXPECT_EQ(zipper.default_destination, c.destination.string());
    EXPECT_EQ(zipper.to_folder, c.destination.string());
    EXPECT_EQ(zipper.new_default, c.asked);
    if (c.asked) {
      EXPECT_EQ(ui.Texts("mess"),
                std::vector<std::string>{"You have no default backup destination -- \n\rthe "
                                         "folder to store your backup file.\n\r\n\rChoose one "
                                         "from the Destination window."});
      EXPECT_EQ(test::ReadFile(home / "ARCHIVE.INI"),
                "[Archive Paths]\r\nDestination Path=" + user_home.string() + "\r\n");
    } else {
      EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    }
  }
}

// "archiver <data set>" with no ARCHIVE.INI and button 3 at once: the archive
// lands in the home folder. A folder inside the data set, chosen by hand, is
// refused however it is spelled, and never becomes the default.
TEST_F(ArchiverLogic, ABackupNeverGoesInsideTheDataSet) {
  logic.FormCreate(data_set.string());
  ASSERT_TRUE(logic.BackUpBtnClick({}));
  EXPECT_TRUE(fs::exists(user_home / "ZEPHA.QLZ"));
  EXPECT_FALSE(fs::exists(data_set / "ZEPHA.QLZ"));

  fs::create_directories(data_set / "sub");
  fs::create_directory_symlink(data_set, home / "LINKED");
  WriteFile(data_set / "ZEPHA.QLZ", "an older backup");
  const auto before = test::Snapshot(data_set);
  for (const fs::path& to : {data_set, data_set / "sub", home / "LINKED", home / "LINKED/sub"}) {
    SCOPED_TRACE(to);
    ui.shown.clear();
    ui.answers = {true, true};
    logic.DestinationTreeFolderSelected(to);
    EXPECT_FALSE(logic.BackUpBtnClick({}));
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{InsideDataSetText(to, data_set)});
    EXPECT_TRUE(ui.Texts("confirm").empty());
  }
  EXPECT_EQ(test::Snapshot(data_set), before);
  // Leaving with "Make This the New Default Destination" keeps the default outside.
  logic.new_default = true;
  EXPECT_TRUE(logic.CloseBtnClick());
  EXPECT_EQ(test::ReadFile(home / "ARCHIVE.INI"),
            "[Archive Paths]\r\nDestination Path=" + user_home.string() + "\r\n");
}

// The archive cannot be written: one message, which names the archive, and
// nothing to view, though an earlier backup of this window succeeded.
TEST_F(ArchiverLogic, AFailedWriteGivesOneMessageAndNothingToView) {
  logic.FormCreate(data_set.string());
  logic.DestinationTreeFolderSelected(home / "usb");
  ASSERT_TRUE(logic.BackUpBtnClick({}));
  ASSERT_TRUE(logic.view_enabled);
  WriteFile(home / "blocked/ZEPHA.QLZ/kept", "in the way");  // a folder of the archive's name
  logic.DestinationTreeFolderSelected(home / "blocked");
  ui.shown.clear();
  ui.answers = {true};  // erase the old copy
  EXPECT_FALSE(logic.BackUpBtnClick({}));
  const std::vector<std::string> messages = ui.Texts("mess");
  ASSERT_EQ(messages.size(), 1u) << ui.LastText();
  EXPECT_EQ(messages[0].rfind("Error closing archive: ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find((home / "blocked/ZEPHA.QLZ").string()), std::string::npos)
      << messages[0];
  EXPECT_FALSE(logic.view_enabled);
  EXPECT_TRUE(logic.last_archive.empty());
  EXPECT_EQ(test::ReadFile(home / "blocked/ZEPHA.QLZ/kept"), "in the way");
}

TEST_F(ArchiverLogic, LeavingWithoutABackupAsks) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  ui.answers = {false, false};
  EXPECT_FALSE(logic.CloseBtnClick());
  ui.answers = {false, true};
  EXPECT_TRUE(logic.CloseBtnClick());
  EXPECT_EQ(ui.LastText(), "Leaving Backup -- data NOT backed up.");
}

// Every message and question of the archiver, from the first it says as
// its window is made to those on Quit, belongs to the part of the guide on
// backing up (F1 in it opens there), and that part tells it.
TEST_F(ArchiverLogic, EachMessageAndQuestionIsToldInThePartOfTheGuideF1Opens) {
  std::vector<test::ScriptedUi::Shown> said;
  logic.FormCreate(data_set.string());  // no settings yet: the first message
  logic.DestinationTreeFolderSelected(home / "usb");
  ASSERT_TRUE(logic.BackUpBtnClick({}));
  ui.answers = {false};  // keep the old copy
  EXPECT_FALSE(logic.BackUpBtnClick({}));
  said = ui.shown;
  // Stopped on the busy window.
  test::MeterLog stopping;
  Zipper stopped = ZipperShowing(stopping);
  stopped.FormCreate(data_set.string());
  stopped.DestinationTreeFolderSelected(home / "usb");
  stopping.answers = {true};  // erase the old copy
  stopping.cancel = [](int, int) { return true; };
  EXPECT_FALSE(stopped.BackUpBtnClick({}));
  said.insert(said.end(), stopping.shown.begin(), stopping.shown.end());
  // Quit without a backup, asked twice and staying.
  test::ScriptedUi quitting;
  quitting.FormsReady = true;
  Zipper left(quitting, home.path(), {}, [this] { return user_home; });
  left.FormCreate(data_set.string());
  quitting.answers = {false, false};
  EXPECT_FALSE(left.CloseBtnClick());
  said.insert(said.end(), quitting.shown.begin(), quitting.shown.end());

  const struct {
    const char* holds;  // a part of what the program said
    const char* part;   // the guide's part F1 opens
    const char* told;   // as the guide quotes it
  } cases[] = {
      {"You have no default backup destination", "backup",
       "You have no default backup destination -- the folder to store your backup file."},
      {" is already there.", "backup", "is already there. Erase the old copy to do a new backup?"},
      {"Canceling backup", "backup", "Canceling backup"},
      {"Backup stopped - ", "backup", "Backup stopped - ... was not written."},
      {"Did you just do a drag-and-drop?", "backup", "Did you just do a drag-and-drop?"},
      {"You haven't clicked button 3", "backup",
       "You haven't clicked button 3 to back up your data. Do you want to QUIT backup anyway?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holds);
    const auto found = std::find_if(said.begin(), said.end(), [&c](const auto& shown) {
      return shown.text.find(c.holds) != std::string::npos;
    });
    ASSERT_NE(found, said.end());
    EXPECT_EQ(found->work, c.part) << found->text;
    EXPECT_NE(test::GuideSection(c.part).find(c.told), std::string::npos) << c.told;
  }
  for (const auto& shown : said) EXPECT_EQ(shown.work, "backup") << shown.text;
}

// The archiver and the restorer start by putting right what a program
// killed while writing left in the program folder, in one message: F1 there
// opens the guide's part that tells it, the one on backing up for a backup
// cut short, else the chapter on trouble.
TEST(CutWritesAtStart, TheMessageBelongsToThePartThatTellsIt) {
  const struct {
    StagedWork work;
    StagingProgram program;
    const char* file;
    const char* part;
    const char* told;  // as the guide says it
  } cases[] = {
      {StagedWork::kBackup, StagingProgram::kArchiver, "ZEPHA.QLZ", "backup",
       "says that the backup was cut short"},
      {StagedWork::kCommaExport, StagingProgram::kQuillo, "E.CSV", "trouble",
       "The archiver, the restorer and the converter say the same"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    test::TempDir home;
    // The work died: its process ended without ending the work.
    fs::path left;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StagedWrite work(home.path(), c.work, c.program, home / c.file, {home / c.file});
      ::_exit(work.Recorded() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const fs::directory_entry& entry : fs::directory_iterator(home.path()))
      if (entry.path().extension() == file_names::kStagedWriteExtension) left = entry.path();
    ASSERT_FALSE(left.empty());
    test::ScriptedUi ui;
    ui.FormsReady = true;
    SayCutWrites(ui, home.path());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("was cut short"), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(ui.shown[0].work, c.part);
    EXPECT_NE(test::GuideSection(c.part).find(c.told), std::string::npos) << c.told;
    EXPECT_FALSE(fs::exists(left));
    // Put right once: the next start says nothing.
    ui.shown.clear();
    SayCutWrites(ui, home.path());
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  }
}

}  // namespace
}  // namespace quillo
