#include "exchange/backup_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>

#include "core/io/ini_file.h"
#include "exchange/backup_destination.h"
#include "exchange/zip_archive.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/meter_log.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using test::WriteFile;

std::vector<std::string> EntryNames(const fs::path& archive) {
  std::vector<ArchiveEntry> entries;
  std::string error;
  EXPECT_TRUE(ReadArchiveEntries(archive, entries, &error)) << error;
  std::vector<std::string> names;
  for (const ArchiveEntry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

class BackupWindowLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = home.path();
    state.DataDir = home / "ZEPHA";
    state.DataSetName = "ZEPHA";
    for (const char* name : {"MASTER.QLO", "PLACES.QLO", "SIGHTING.DAT", "SIGHTING.IX", "NA.CLB",
                             "My.zlf", "REPORT.PDF", "sub/FNOTES.DAT"}) {
      WriteFile(state.DataDir / name, std::string("data of ") + name);
    }
    fs::create_directories(home / "usb");
    fs::create_directories(user_home);
    WriteFile(home / "BUH.QLO", "seen");
  }
  BackupDialog MakeDialog() {
    BackupDialogHooks hooks;
    hooks.show_help = [this] { ++help_shown; };
    hooks.show_archive = [this](const fs::path& archive, const fs::path& folder) {
      viewed.push_back(archive.string() + " in " + folder.string());
    };
    hooks.progress = [this](int percent) { progress.push_back(percent); };
    hooks.classify = [this](const fs::path& folder) {
      auto found = classes.find(folder.string());
      return found == classes.end() ? DriveClass::kHardDrive : found->second;
    };
    hooks.home_folder = [this] { return user_home; };
    return BackupDialog(state, ui, hooks);
  }

  test::TempDir home;
  fs::path user_home = home / "ann";
  AppState state;
  test::MeterLog ui;
  int help_shown = 0;
  std::vector<std::string> viewed;
  std::vector<int> progress;
  std::map<std::string, DriveClass> classes;
};

TEST_F(BackupWindowLogic, OnlyDataSetsAreOfferedToBackUp) {
  // Beside the data sets: the handheld's folder, the guide's pictures, a
  // folder with a master checklist but no places.
  WriteFile(home / "BIRDS" / "master.qlo", "m");
  WriteFile(home / "BIRDS" / "places.qlo", "p");
  WriteFile(home / "PALM" / "QUILLO.PDB", "palm");
  WriteFile(home / "guide" / "pictures" / "main.png", "png");
  WriteFile(home / "HALF" / "MASTER.QLO", "m");
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  EXPECT_EQ(dialog.data_sets_folder, home.path());
  EXPECT_EQ(dialog.data_set_choices, (std::vector<fs::path>{home / "BIRDS", home / "ZEPHA"}));
  EXPECT_EQ(dialog.from_folder, state.DataDir);
}

TEST_F(BackupWindowLogic, FirstUseWritesTheSettingsAndAsksForADestination) {
  fs::remove(home / "BUH.QLO");
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  // The archive goes outside the data set it backs up: to the home folder.
  EXPECT_EQ(test::ReadFile(home / "QLOBACKUP.INI"),
            "[Archive Paths]\r\nDestination Path=" + user_home.string() + "\r\n");
  EXPECT_EQ(dialog.to_folder, user_home);
  EXPECT_TRUE(dialog.new_default);
  EXPECT_EQ(ui.Texts("mess").at(0),
            "You have no default backup destination -- \n\rthe folder to store your "
            "backup file.\n\r\n\rChoose one from the Destination window.");
  dialog.FormActivate();
  EXPECT_EQ(help_shown, 1);
  EXPECT_EQ(test::ReadFile(home / "BUH.QLO").rfind("Visited Backup Help on (M-D-Y) ", 0), 0u);
  dialog.FormActivate();
  EXPECT_EQ(help_shown, 1);
}

TEST_F(BackupWindowLogic, TheDefaultDestinationFromTheSettings) {
  struct Case {
    std::string value;
    fs::path destination;
    bool told;
  } cases[] = {{"None", user_home, false},
               {(home / "usb").string(), home / "usb", false},
               {(home / "usb/").string(), home / "usb", false},
               // A default inside the data set, as older settings hold, is not kept.
               {state.DataDir.string(), user_home, false},
               {(state.DataDir / "sub").string(), user_home, false},
               {(home / "gone").string(), user_home, true}};
  for (const Case& c : cases) {
    WriteFile(home / "QLOBACKUP.INI", "[Archive Paths]\r\nDestination Path=" + c.value + "\r\n");
    ui.shown.clear();
    BackupDialog dialog = MakeDialog();
    dialog.FormCreate();
    EXPECT_EQ(dialog.to_folder, c.destination) << c.value;
    EXPECT_FALSE(dialog.new_default);
    EXPECT_EQ(ui.shown.size(), c.told ? 1u : 0u) << c.value;
  }
  EXPECT_EQ(ui.LastText(), "Default Backup Destination, " + (home / "gone").string() +
                               " does not exist\n\rYour home folder " + user_home.string() +
                               " will be used when you do a backup, unless you change it.");
}

// A backup kept inside the data set it backs up is lost with it: such a
// destination is refused however it is spelled, and nothing is written.
TEST_F(BackupWindowLogic, ADestinationInsideTheDataSetIsRefused) {
  WriteFile(state.DataDir / "ZEPHA.QLZ", "an older backup");
  WriteFile(home / "OTHER/MASTER.QLO", "m");
  WriteFile(home / "OTHER/PLACES.QLO", "p");
  fs::create_directory_symlink(state.DataDir, home / "LINKED");
  struct Case {
    fs::path from, to;
  } cases[] = {
      {state.DataDir, state.DataDir},
      {state.DataDir, state.DataDir.string() + "/"},
      {state.DataDir, state.DataDir / "sub"},
      {state.DataDir, home / "LINKED"},
      {home / "LINKED", state.DataDir / "sub"},
      {home / "OTHER", home / "OTHER"},  // another data set chosen in FROM
  };
  const auto before = test::Snapshot(state.DataDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.string() + " to " + c.to.string());
    BackupDialog dialog = MakeDialog();
    dialog.FormCreate();
    ui.shown.clear();
    ui.answers = {true, true};
    dialog.DataSetTreeChange(c.from);
    dialog.DestinationTreeChange(c.to);
    EXPECT_FALSE(dialog.BackUpButtonClick());
    ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
    EXPECT_EQ(ui.LastText(), InsideDataSetText(c.to, c.from));
    EXPECT_FALSE(dialog.backed_up);
    EXPECT_FALSE(dialog.view_enabled);
  }
  EXPECT_EQ(test::Snapshot(state.DataDir), before);
  EXPECT_FALSE(fs::exists(home / "OTHER/OTHER.QLZ"));
  EXPECT_EQ(InsideDataSetText(state.DataDir / "sub/", state.DataDir),
            "The backup file cannot be stored in " + (state.DataDir / "sub").string() +
                ": that folder is inside the data set " + state.DataDir.string() +
                " being backed up, and a backup kept there is lost with the data set.\n\rPlease "
                "choose a destination folder outside the data set.");

  // Outside it, the same window backs up, and View shows that archive.
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  ASSERT_TRUE(dialog.BackUpButtonClick());
  EXPECT_EQ(
      EntryNames(user_home / "ZEPHA.QLZ"),
      (std::vector<std::string>{"MASTER.QLO", "My.zlf", "NA.CLB", "PLACES.QLO", "REPORT.PDF",
                                "SIGHTING.DAT", "SIGHTING.IX", "ZEPHA.QLZ", "sub/FNOTES.DAT"}));
  EXPECT_TRUE(dialog.view_enabled);
  EXPECT_EQ(progress.back(), 100);
  dialog.ViewArchiveBtnClick();
  EXPECT_EQ(viewed, (std::vector<std::string>{(user_home / "ZEPHA.QLZ").string() + " in " +
                                              state.DataDir.string()}));
  EXPECT_TRUE(dialog.DoneButtonClick());
}

TEST_F(BackupWindowLogic, DataFilesOnlyToAChosenFolderBecomingTheDefault) {
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  dialog.DataSetTreeChange(state.DataDir.string() + "/");
  dialog.DestinationTreeChange((home / "usb/").string());
  EXPECT_EQ(dialog.to_folder, home / "usb");
  EXPECT_EQ(dialog.destination_type_text, "Hard Disk");
  dialog.entire = false;
  ASSERT_TRUE(dialog.BackUpButtonClick());
  EXPECT_EQ(EntryNames(home / "usb/ZEPHA.QLZ"),
            (std::vector<std::string>{"MASTER.QLO", "My.zlf", "NA.CLB", "PLACES.QLO",
                                      "SIGHTING.DAT", "sub/FNOTES.DAT"}));
  IniFile ini;
  ASSERT_TRUE(ini.Load(home / "QLOBACKUP.INI", nullptr));
  EXPECT_EQ(ini.ReadString("Archive Paths", "Destination Path", ""), (home / "usb").string());
}

TEST_F(BackupWindowLogic, DecliningTheOverwriteKeepsTheOldArchive) {
  WriteFile(home / "usb/zepha.qlz", "the old one");
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  dialog.DestinationTreeChange(home / "usb");
  ui.answers = {false};
  EXPECT_FALSE(dialog.BackUpButtonClick());
  EXPECT_EQ(ui.LastText(), "Backup operation canceled");
  EXPECT_EQ(test::ReadFile(home / "usb/zepha.qlz"), "the old one");
  EXPECT_EQ(dialog.written_text, "");
  // Yes replaces that file (whatever its case) rather than writing a second
  // one, and the window names the file written.
  ui.answers = {true};
  ASSERT_TRUE(dialog.BackUpButtonClick());
  EXPECT_EQ(dialog.written_text, "zepha.qlz written in " + (home / "usb").string());
  ui.answers = {false};
  EXPECT_FALSE(dialog.BackUpButtonClick());
  EXPECT_EQ(dialog.written_text, "");
  EXPECT_FALSE(fs::exists(home / "usb/ZEPHA.QLZ") && fs::exists(home / "usb/zepha.qlz") &&
               !fs::equivalent(home / "usb/ZEPHA.QLZ", home / "usb/zepha.qlz"));
  EXPECT_EQ(EntryNames(home / "usb/zepha.qlz").size(), 8u);
}

TEST_F(BackupWindowLogic, FloppiesAreRefusedAndCdsWarnedAbout) {
  classes[(home / "usb").string()] = DriveClass::kFloppy;
  classes[(home / "cd").string()] = DriveClass::kCdOrDvd;
  fs::create_directories(home / "cd");
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  dialog.DestinationTreeChange(home / "usb");
  EXPECT_EQ(dialog.destination_type_text, "Floppy Drive");
  EXPECT_FALSE(dialog.entire);
  EXPECT_FALSE(dialog.entire_enabled);
  EXPECT_FALSE(dialog.BackUpButtonClick());
  EXPECT_EQ(ui.LastText(),
            "Floppy drives don't have enough space to use for Version 6 Backup.\n\rPlease select "
            "another Destination drive type.");
  EXPECT_FALSE(fs::exists(home / "usb/ZEPHA.QLZ"));

  dialog.DestinationTreeChange(home / "cd");
  EXPECT_EQ(dialog.destination_type_text, "CD or DVD Drive");
  EXPECT_TRUE(dialog.entire_enabled);
  ASSERT_TRUE(dialog.BackUpButtonClick());
  EXPECT_EQ(ui.Texts("info").back().rfind("Destination is a CD.", 0), 0u);
  // A CD whose archive has gone: three tries, then the window gives up.
  fs::remove(home / "cd/ZEPHA.QLZ");
  size_t before = ui.shown.size();
  dialog.ViewArchiveBtnClick();
  ASSERT_EQ(ui.shown.size(), before + 4);
  EXPECT_EQ(ui.shown[before].text, (home / "cd/ZEPHA.QLZ").string() + " not ready to view.");
  EXPECT_EQ(ui.LastText(),
            (home / "cd/ZEPHA.QLZ").string() + " apparently dismounted\n\rCan't view it now.");
  EXPECT_FALSE(dialog.view_enabled);
  EXPECT_TRUE(viewed.empty());
}

TEST_F(BackupWindowLogic, AFailedCloseIsAFailedBackup) {
  WriteFile(home / "usb/ZEPHA.QLZ", "the old one");
  BackupDialogHooks hooks;
  // The data set loses a file while the archive is being written.
  hooks.progress = [this](int) { fs::remove(state.DataDir / "SIGHTING.DAT"); };
  hooks.classify = [](const fs::path&) { return DriveClass::kHardDrive; };
  hooks.home_folder = [this] { return user_home; };
  BackupDialog dialog(state, ui, hooks);
  dialog.FormCreate();
  ui.shown.clear();  // the first use's notice
  dialog.DestinationTreeChange(home / "usb");
  dialog.new_default = true;
  ui.answers = {true};
  EXPECT_FALSE(dialog.BackUpButtonClick());
  // One message says it all.
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"BACKUP FAILED!  Cannot read " +
                                     (state.DataDir / "SIGHTING.DAT").string() +
                                     ": No such file or directory.\n\rBACKUP NOT COMPLETED!"});
  EXPECT_FALSE(dialog.backed_up);
  EXPECT_FALSE(dialog.view_enabled);
  EXPECT_EQ(test::ReadFile(home / "usb/ZEPHA.QLZ"), "the old one");
  IniFile ini;
  ini.Load(home / "QLOBACKUP.INI", nullptr);
  EXPECT_EQ(ini.ReadString("Archive Paths", "Destination Path", ""), user_home.string());
  // Leaving now asks the questions of a window that backed nothing up.
  ui.answers = {false, false};
  EXPECT_FALSE(dialog.DoneButtonClick());
  EXPECT_EQ(ui.LastText(),
            "If you want to back up your data, select (1) Back Up FROM path and (2) Back Up TO "
            "path, and then click button (3).");
  ui.answers = {false, true};
  EXPECT_TRUE(dialog.DoneButtonClick());
  EXPECT_EQ(ui.LastText(), "Leaving Backup -- data NOT backed up.");
  ui.answers = {true};
  EXPECT_TRUE(dialog.DoneButtonClick());
  EXPECT_EQ(ui.LastText(),
            "You are responsible for ensuring that the folder was successfully copied.");
}

TEST_F(BackupWindowLogic, LinksAndSpecialFilesAreLeftOut) {
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  dialog.DestinationTreeChange(home / "usb");
  dialog.entire = false;
  fs::create_symlink(home / "missing", state.DataDir / "X.CLB");
  ASSERT_EQ(::mkfifo((state.DataDir / "FNOTES.IX").c_str(), 0600), 0);  // would block a reader
  ASSERT_TRUE(dialog.BackUpButtonClick());
  EXPECT_EQ(EntryNames(home / "usb/ZEPHA.QLZ"),
            (std::vector<std::string>{"MASTER.QLO", "My.zlf", "NA.CLB", "PLACES.QLO",
                                      "SIGHTING.DAT", "sub/FNOTES.DAT"}));
}

TEST_F(BackupWindowLogic, AMissingDestinationFails) {
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  dialog.DestinationTreeChange(home / "gone");
  EXPECT_FALSE(dialog.BackUpButtonClick());
  EXPECT_EQ(ui.LastText(), "Destination folder " + (home / "gone").string() +
                               " not found or not readable. Backup failed.");
}

// A folder that will not take the archive, after a backup of this window
// succeeded elsewhere: one message, which blames the system and names the
// archive, and View is off, for this backup wrote nothing to view.
TEST_F(BackupWindowLogic, AFolderThatWillNotTakeTheArchiveGivesOneMessageAndNothingToView) {
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  dialog.DestinationTreeChange(home / "usb");
  ASSERT_TRUE(dialog.BackUpButtonClick());
  ASSERT_TRUE(dialog.view_enabled);
  WriteFile(home / "blocked/ZEPHA.QLZ/kept", "in the way");  // a folder of the archive's name
  dialog.DestinationTreeChange(home / "blocked");
  ui.shown.clear();
  ui.answers = {true};  // overwrite
  EXPECT_FALSE(dialog.BackUpButtonClick());
  ASSERT_EQ(ui.Texts("confirm").size(), 1u);
  const std::vector<std::string> messages = ui.Texts("mess");
  ASSERT_EQ(messages.size(), 1u) << ui.LastText();
  EXPECT_EQ(messages[0].rfind("BACKUP FAILED!  THE SYSTEM REPORTS A DISK PROBLEM\n\r", 0), 0u)
      << messages[0];
  EXPECT_NE(messages[0].find((home / "blocked/ZEPHA.QLZ").string()), std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[0].substr(messages[0].size() - 23), "\n\rBACKUP NOT COMPLETED!");
  EXPECT_EQ(test::ReadFile(home / "blocked/ZEPHA.QLZ/kept"), "in the way");
  EXPECT_FALSE(dialog.view_enabled);
  dialog.ViewArchiveBtnClick();
  EXPECT_TRUE(viewed.empty());
  // A backup stopped before anything was written leaves View as it was.
  dialog.DestinationTreeChange(home / "usb");
  ui.answers = {true};
  ASSERT_TRUE(dialog.BackUpButtonClick());
  ui.answers = {false};  // do not overwrite
  EXPECT_FALSE(dialog.BackUpButtonClick());
  EXPECT_TRUE(dialog.view_enabled);
}

// The backup runs on the busy window under one meter, up only, over packing
// the files and reading the archive back, each named, with Cancel offered
// (Esc and Alt+C press it too). Cancel at any point of that meter stops it
// there: the older backup file stays byte for byte, no work file is left
// beside it, the data set is as it was, View still shows the archive this
// window wrote before, and one message says what became of the backup.
TEST_F(BackupWindowLogic, ABackupStoppedOnTheBusyWindowKeepsTheOlderArchiveAndTheDataSet) {
  WriteFile(state.DataDir / "SIGHTING.DAT", test::Noise(1 << 20, 2024));
  const fs::path usb = home / "usb", archive = usb / "ZEPHA.QLZ";
  BackupDialog dialog = MakeDialog();
  dialog.FormCreate();
  dialog.DestinationTreeChange(usb);
  const auto data_set = test::SnapshotWithTimes(state.DataDir);
  // Cancel pressed when `now` says so, as the work asks.
  int polls = 0;
  auto stop_when = [&](std::function<bool(int poll)> now) {
    polls = 0;
    ui.shown.clear();
    ui.cancel_offers.clear();
    ui.cancel = [&polls, now](int, int poll) {
      polls = poll;
      return now(poll);
    };
  };

  // The first backup to that folder, stopped as it starts: no file at all.
  stop_when([](int) { return true; });
  EXPECT_FALSE(dialog.BackUpButtonClick());
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"Backup stopped - " + archive.string() + " was not written."});
  EXPECT_TRUE(fs::is_empty(usb));
  EXPECT_FALSE(dialog.view_enabled);
  EXPECT_FALSE(dialog.backed_up);

  // Not stopped: one meter over the two named steps, Cancel offered
  // throughout; the user was asked as the meter moved.
  stop_when([](int) { return false; });
  ui.presented.clear();
  ui.stages.clear();
  ASSERT_TRUE(dialog.BackUpButtonClick());
  EXPECT_EQ(ui.Passes().size(), 1u) << ::testing::PrintToString(ui.VisiblePercents());
  EXPECT_TRUE(ui.FilledInSteps(25)) << ::testing::PrintToString(ui.VisiblePercents());
  EXPECT_EQ(ui.NamedStages(),
            (std::vector<std::string>{"Writing the backup file",
                                      "Reading the backup file back to check it"}));
  EXPECT_EQ(ui.cancel_offers, (std::vector<bool>{true, false}));
  EXPECT_EQ(ui.busy_history.back(), false);
  EXPECT_GE(polls, 25);
  EXPECT_EQ(progress.back(), 100);  // the window's own meter followed
  const int whole = polls;
  const std::string older = test::ReadFile(archive);
  state.NoFreshData = false;

  const struct {
    const char* when;
    std::function<bool(int poll)> now;
  } stops[] = {
      {"as it starts", [](int) { return true; }},
      {"while the files are packed",
       [this](int) {
         return ui.stages.back() == "Writing the backup file" && ui.last_percent >= 30;
       }},
      {"while the archive is read back",
       [this](int) {
         return ui.stages.back() == "Reading the backup file back to check it" &&
                ui.last_percent >= 85;
       }},
      {"at the last moment", [whole](int poll) { return poll == whole; }},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.when);
    const auto destination = test::Snapshot(usb);
    int stopped_at = 0;
    stop_when([&stop, &stopped_at](int poll) {
      if (stopped_at == 0 && stop.now(poll)) stopped_at = poll;
      return stopped_at != 0;
    });
    ui.answers = {true};  // overwrite the older backup file
    EXPECT_FALSE(dialog.BackUpButtonClick());
    EXPECT_EQ(polls, stopped_at) << "asked again after the stop";
    EXPECT_EQ(ui.Texts("mess"),
              std::vector<std::string>{"Backup stopped - " + archive.string() +
                                       " was not written.\n\rThe older backup file is kept as "
                                       "it was."});
    EXPECT_EQ(test::ReadFile(archive), older);
    EXPECT_EQ(test::Snapshot(usb), destination);
    EXPECT_EQ(test::SnapshotWithTimes(state.DataDir), data_set);
    EXPECT_FALSE(state.NoFreshData);
    EXPECT_TRUE(dialog.view_enabled);
    EXPECT_EQ(dialog.written_text, "");
    EXPECT_EQ(ui.cancel_offers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(ui.BusyShown());
    EXPECT_FALSE(ui.meter_visible);
  }
  dialog.ViewArchiveBtnClick();
  EXPECT_EQ(viewed, std::vector<std::string>{archive.string() + " in " + state.DataDir.string()});
}

// Leaving before any backup, by Done or by Esc: what each answer says. Esc
// asks only the second question; its No, as Done's, says the steps of a
// backup and keeps the window; its Yes closes the window with no more words.
TEST_F(BackupWindowLogic, LeavingWithoutABackupSaysWhatEachAnswerDoes) {
  const std::string quit =
      "You haven't clicked button 3 to back up your data. Do you want to QUIT backup anyway?";
  const std::string steps =
      "If you want to back up your data, select (1) Back Up FROM path and (2) Back Up TO path, "
      "and then click button (3).";
  const std::string copied =
      "You are responsible for ensuring that the folder was successfully copied.";
  const struct {
    const char* way;
    std::deque<bool> answers;
    bool closes;
    std::vector<std::string> said;  // questions and messages, in order
  } cases[] = {
      {"Done, Yes", {true}, true, {"Did you just do a copy-and-paste?", copied}},
      {"Done, No, Yes",
       {false, true},
       true,
       {"Did you just do a copy-and-paste?", quit, "Leaving Backup -- data NOT backed up."}},
      {"Done, No, No", {false, false}, false, {"Did you just do a copy-and-paste?", quit, steps}},
      {"Esc, Yes", {true}, true, {quit}},
      {"Esc, No", {false}, false, {quit, steps}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    BackupDialog dialog = MakeDialog();
    dialog.FormCreate();
    ui.shown.clear();
    ui.answers = c.answers;
    const bool closes =
        std::string(c.way).rfind("Esc", 0) == 0 ? dialog.LeaveByEscape() : dialog.DoneButtonClick();
    EXPECT_EQ(closes, c.closes);
    std::vector<std::string> said;
    for (const auto& shown : ui.shown) said.push_back(shown.text);
    EXPECT_EQ(said, c.said);
    EXPECT_TRUE(ui.answers.empty());
  }
}

// Button 3 was clicked and the backup stopped: leaving, by Done or by Esc,
// asks nothing, as neither question would be true. The window's line says
// that nothing was written and, when there is one, that the older backup
// file is kept; the next backup clears the line, and leaving still asks
// nothing even when that one is refused before it starts.
TEST_F(BackupWindowLogic, AfterAStopLeavingAsksNothingAndTheLineSaysNothingWasWritten) {
  const fs::path usb = home / "usb", archive = usb / "ZEPHA.QLZ";
  const struct {
    const char* way;
    std::function<bool(BackupDialog&)> leave;
  } ways[] = {{"Done", [](BackupDialog& dialog) { return dialog.DoneButtonClick(); }},
              {"Esc", [](BackupDialog& dialog) { return dialog.LeaveByEscape(); }}};
  for (const auto& way : ways) {
    for (bool older : {false, true}) {
      SCOPED_TRACE(std::string(way.way) + (older ? ", an older backup file" : ", the first"));
      fs::remove(archive);
      if (older) WriteFile(archive, "the older one");
      BackupDialog dialog = MakeDialog();
      dialog.FormCreate();
      dialog.DestinationTreeChange(usb);
      ui.shown.clear();
      ui.answers = {true};  // overwrite the older one
      ui.cancel = [](int, int) { return true; };
      EXPECT_FALSE(dialog.BackUpButtonClick());
      ui.cancel = nullptr;
      EXPECT_TRUE(dialog.stopped);
      EXPECT_FALSE(dialog.backed_up);
      EXPECT_EQ(dialog.stopped_text,
                older ? "Backup stopped - nothing was written; the older ZEPHA.QLZ is kept as "
                        "it was."
                      : "Backup stopped - nothing was written.");
      EXPECT_EQ(dialog.written_text, "");
      if (older) {
        EXPECT_EQ(test::ReadFile(archive), "the older one");
        // Asked again, and refused before anything is written.
        ui.answers = {false};
        EXPECT_FALSE(dialog.BackUpButtonClick());
        EXPECT_EQ(ui.LastText(), "Backup operation canceled");
        EXPECT_EQ(dialog.stopped_text, "");
      }
      ui.shown.clear();
      EXPECT_TRUE(way.leave(dialog));
      EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    }
  }
}

}  // namespace
}  // namespace quillo
