// The archiver's and restorer's windows and the backup front end's windows,
// driven offscreen. With QUILLO_SHOT_DIR set each window is also saved as a
// PNG there, to be looked at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/io/safe_replace.h"
#include "core/ui/wait_stages.h"
#include "exchange/backup_destination.h"
#include "exchange/restore_handover.h"
#include "exchange/windows/archive_viewer_window.h"
#include "exchange/windows/backup_commands.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/spawn_window.h"
#include "exchange/zip_archive.h"
#include "platform/folder_tree.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/escape_key.h"
#include "tests/support/meter_log.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/unzipper_window.h"
#include "tools/backup/zipper_window.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

void Shot(QWidget* window, const char* name) {
  window->show();
  QTest::qWait(50);
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR")) {
    window->grab().save(QString(folder) + "/" + name + ".png");
  }
}

class BackupWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = home.path();
    state.DataDir = home / "ZEPHA";
    state.DataSetName = "ZEPHA";
    for (const char* name : {"MASTER.QLO", "PLACES.QLO", "SIGHTING.DAT", "NOTES.TXT"}) {
      WriteFile(state.DataDir / name, std::string(5000, name[0]));
    }
    WriteFile(home / "BUH.QLO", "seen");
    WriteFile(home / "QLOBACKUP.INI", "[Archive Paths]\r\nDestination Path=None\r\n");
    // The backup's default destination is the home folder: the test's own.
    fs::create_directories(user_home);
    if (const char* before = std::getenv("HOME")) saved_home_ = before;
    setenv("HOME", user_home.c_str(), 1);
  }
  void TearDown() override { setenv("HOME", saved_home_.c_str(), 1); }
  // Every message shown, one after the other.
  std::string AllMessages() const {
    std::string all;
    for (const auto& shown : ui.shown) all += shown.text + "\n";
    return all;
  }
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir home;
  fs::path user_home = home / "ann";
  AppState state;
  // Keeps the stages the busy window names, too.
  test::MeterLog ui;

 private:
  std::string saved_home_;
};

TEST_F(BackupWindows, TheBackupWindowBacksUpAndShowsTheArchive) {
  TBackupForm form(state, ui);
  EXPECT_EQ(form.DataSetEdit->text().toStdString(), state.DataDir.string());
  // The archive goes outside the data set it backs up.
  EXPECT_EQ(form.DestinationEdit->text().toStdString(), user_home.string());
  EXPECT_TRUE(form.EntireBox->isChecked());
  EXPECT_FALSE(form.ViewArchiveBtn->isEnabled());
  bool type_caption = false;
  for (QLabel* label : form.findChildren<QLabel*>()) {
    type_caption = type_caption || label->text() == "Destination ( TO ) Type:";
  }
  EXPECT_TRUE(type_caption);
  Shot(&form, "backup_window");
  QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
  EXPECT_TRUE(form.Logic().backed_up) << ui.LastText();
  EXPECT_TRUE(form.ViewArchiveBtn->isEnabled());
  EXPECT_EQ(form.ArchiveProgress->value(), 100);
  EXPECT_TRUE(fs::exists(user_home / "ZEPHA.QLZ"));
  EXPECT_FALSE(fs::exists(state.DataDir / "ZEPHA.QLZ"));

  TViewArchiveForm viewer(ui, user_home / "ZEPHA.QLZ", state.DataDir);
  ASSERT_EQ(viewer.ListView->topLevelItemCount(), 4);
  EXPECT_EQ(viewer.ListView->topLevelItem(0)->text(0), "MASTER.QLO");
  EXPECT_EQ(viewer.ListView->topLevelItem(0)->text(2), "5,000");
  EXPECT_EQ(viewer.UnCompressedLabel->text(), "Data size = 20,000");
  EXPECT_TRUE(viewer.windowTitle().endsWith(
      " -- " + QString::fromStdString((user_home / "ZEPHA.QLZ").string())));
  Shot(&viewer, "archive_viewer");
  viewer.ListView->setCurrentItem(viewer.ListView->topLevelItem(0));
  viewer.ListViewClick();
  EXPECT_EQ(ui.Texts("info").size(), 1u);  // MASTER.QLO cannot be viewed

  THelpForm help;
  Shot(&help, "backup_help");
  EXPECT_NE(help.Memo1->toPlainText().indexOf("Utilities menu"), -1);
  EXPECT_EQ(help.Memo1->toPlainText().indexOf("BackUp menu"), -1);
}

// The in-program backup, with a file of the data set that cannot be read:
// the message names the file and the system's reason, and the older archive
// stays byte for byte, in both choices of the entire-folder box.
TEST_F(BackupWindows, AnUnreadableFileKeepsTheOlderBackup) {
  const std::string older = "the older backup, byte for byte";
  for (bool entire : {true, false}) {
    WriteFile(user_home / "ZEPHA.QLZ", older);
    ui.shown.clear();
    TBackupForm form(state, ui);
    if (!entire) QTest::mouseClick(form.EntireBox, Qt::LeftButton);
    ASSERT_EQ(form.EntireBox->isChecked(), entire);
    ui.answers = {true};  // overwrite the older backup
    {
      test::UnreadableFile unreadable(home.path(), state.DataDir / "SIGHTING.DAT");
      ASSERT_TRUE(unreadable.Active());
      QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
    }
    EXPECT_FALSE(form.Logic().backed_up);
    EXPECT_FALSE(form.ViewArchiveBtn->isEnabled());
    EXPECT_EQ(test::ReadFile(user_home / "ZEPHA.QLZ"), older);
    std::string messages = AllMessages();
    EXPECT_NE(messages.find("Cannot read " + (state.DataDir / "SIGHTING.DAT").string() +
                            ": Permission denied."),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("full?"), std::string::npos) << messages;
    EXPECT_EQ(test::Snapshot(user_home).size(), 1u);  // no work file left behind
  }
}

// Data files only, from a folder that holds none of them: nothing to back
// up is said as such, and the older archive of that name stays.
TEST_F(BackupWindows, NothingToBackUpKeepsTheOlderBackup) {
  WriteFile(home / "NOTES/notes.txt", "no data files here");
  WriteFile(user_home / "NOTES.QLZ", "the older backup");
  TBackupForm form(state, ui);
  form.DataSetTreeChange(QString::fromStdString((home / "NOTES").string()));
  QTest::mouseClick(form.EntireBox, Qt::LeftButton);
  ASSERT_FALSE(form.EntireBox->isChecked());
  ui.answers = {true, true};
  QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
  EXPECT_FALSE(form.Logic().backed_up);
  EXPECT_EQ(test::ReadFile(user_home / "NOTES.QLZ"), "the older backup");
  EXPECT_EQ(ui.LastText(), "Nothing to back up: " + (home / "NOTES").string() +
                               " holds none of the Quillo data files.\n\rNo backup was "
                               "written; the older backup file is kept as it was.");
  EXPECT_EQ(AllMessages().find("DRIVE PROBLEM"), std::string::npos);
}

// The data set reached through a symbolic link, backed up into its own real
// folder: refused as inside the data set, and the older archive there stays.
TEST_F(BackupWindows, ADestinationInsideTheDataSetUnderAnotherNameIsRefused) {
  fs::create_directory_symlink(state.DataDir, home / "LINKED");
  state.DataDir = home / "LINKED";
  WriteFile(home / "ZEPHA/LINKED.QLZ", "an older backup");
  TBackupForm form(state, ui);
  form.DestinationTreeChange(QString::fromStdString((home / "ZEPHA").string()));
  ui.answers = {true};
  QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
  EXPECT_FALSE(form.Logic().backed_up);
  EXPECT_EQ(AllMessages(), InsideDataSetText(home / "ZEPHA", home / "LINKED") + "\n");
  EXPECT_EQ(test::ReadFile(home / "ZEPHA/LINKED.QLZ"), "an older backup");
  EXPECT_FALSE(form.ViewArchiveBtn->isEnabled());
}

// The archiver, with a file that cannot be read: the older archive stays
// byte for byte in both choices, and the message names the file and the
// system's reason.
TEST_F(BackupWindows, TheArchiverKeepsTheOlderBackupWhenAFileCannotBeRead) {
  const std::string older = "the older backup, byte for byte";
  fs::create_directories(home / "usb");
  for (bool entire : {true, false}) {
    WriteFile(home / "usb/ZEPHA.QLZ", older);
    ui.shown.clear();
    TZipper zipper(ui, home.path(), state.DataDir.string());
    zipper.DestinationTree->SelectFolder(QString::fromStdString((home / "usb").string()));
    ASSERT_EQ(zipper.Logic().to_folder, (home / "usb").string());
    if (zipper.EntireBox->isChecked() != entire) {
      QTest::mouseClick(zipper.EntireBox, Qt::LeftButton);
    }
    ASSERT_EQ(zipper.EntireBox->isChecked(), entire);
    ui.answers = {true};  // erase the old copy
    {
      test::UnreadableFile unreadable(home.path(), state.DataDir / "SIGHTING.DAT");
      ASSERT_TRUE(unreadable.Active());
      QTest::mouseClick(zipper.BackUpBtn, Qt::LeftButton);
    }
    EXPECT_FALSE(zipper.Logic().backed_up);
    EXPECT_EQ(zipper.CloseBtn->text(), "&Quit");
    EXPECT_EQ(test::ReadFile(home / "usb/ZEPHA.QLZ"), older);
    EXPECT_EQ(test::Snapshot(home / "usb").size(), 1u);
    std::string messages = AllMessages();
    EXPECT_NE(messages.find("Cannot read " + (state.DataDir / "SIGHTING.DAT").string() +
                            ": Permission denied."),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("full?"), std::string::npos) << messages;
    EXPECT_EQ(messages.find(" backed up to "), std::string::npos) << messages;
  }
}

// "archiver ZEPHA" from the data sets' folder, backing up into the data set
// itself: refused, though the folder is spelled otherwise than the data set.
TEST_F(BackupWindows, TheArchiverGivenARelativeFolderRefusesADestinationInsideIt) {
  WriteFile(state.DataDir / "ZEPHA.QLZ", "an older backup");
  fs::path working = fs::current_path();
  fs::current_path(home.path());
  TZipper zipper(ui, home.path(), "ZEPHA");
  zipper.DestinationTreeFolderSelected(QString::fromStdString(state.DataDir.string()));
  ASSERT_EQ(zipper.Logic().to_folder, state.DataDir.string());
  ui.shown.clear();
  ui.answers = {true};
  QTest::mouseClick(zipper.BackUpBtn, Qt::LeftButton);
  fs::current_path(working);
  EXPECT_FALSE(zipper.Logic().backed_up);
  EXPECT_EQ(AllMessages(), InsideDataSetText(state.DataDir, "ZEPHA") + "\n");
  EXPECT_EQ(test::ReadFile(state.DataDir / "ZEPHA.QLZ"), "an older backup");
}

// "archiver <data set>" started alone, with no ARCHIVE.INI: the TO tree starts
// at the home folder, outside the data set, and button 3 backs up there.
TEST_F(BackupWindows, TheArchiverStartedAloneBacksUpOutsideTheDataSet) {
  TZipper zipper(ui, home.path(), state.DataDir.string());
  zipper.show();
  EXPECT_EQ(ui.Texts("mess").size(), 1u);  // no default destination yet
  EXPECT_EQ(zipper.DestinationLabel->text().toStdString(), user_home.string());
  EXPECT_EQ(zipper.DestinationTree->Places->currentText().toStdString(), "Default destination");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return zipper.DestinationTree->SelectedFolder().toStdString() == user_home.string(); },
      20000));
  Shot(&zipper, "archiver_window_alone");
  ui.shown.clear();
  QTest::mouseClick(zipper.BackUpBtn, Qt::LeftButton);
  ASSERT_TRUE(zipper.Logic().backed_up) << AllMessages();
  EXPECT_TRUE(fs::exists(user_home / "ZEPHA.QLZ"));
  EXPECT_FALSE(fs::exists(state.DataDir / "ZEPHA.QLZ"));
  EXPECT_NE(test::ReadFile(home / "ARCHIVE.INI").find("Destination Path=" + user_home.string()),
            std::string::npos);
}

// A folder that will not take the archive, after an earlier backup of the
// same window succeeded: one message, and View is off and not where the
// keyboard is, for this backup wrote nothing to view. In both windows.
TEST_F(BackupWindows, AFailedWriteGivesOneMessageAndNothingToView) {
  fs::create_directories(home / "usb");
  WriteFile(home / "blocked/ZEPHA.QLZ/kept", "in the way");  // a folder of the archive's name
  struct Row {
    const char* name;
    std::function<QDialog*()> make;
    std::function<void(QDialog*, const fs::path&)> choose_to;
    std::function<QPushButton*(QDialog*)> back_up, view;
    std::string failure_start;
  };
  const std::vector<Row> rows = {
      {"backup window", [&] { return new TBackupForm(state, ui); },
       [](QDialog* d, const fs::path& to) {
         static_cast<TBackupForm*>(d)->DestinationTreeChange(QString::fromStdString(to.string()));
       },
       [](QDialog* d) { return static_cast<TBackupForm*>(d)->BackUpButton; },
       [](QDialog* d) { return static_cast<TBackupForm*>(d)->ViewArchiveBtn; },
       "BACKUP FAILED!  THE SYSTEM REPORTS A DISK PROBLEM\n\r"},
      {"archiver", [&] { return new TZipper(ui, home.path(), state.DataDir.string()); },
       [](QDialog* d, const fs::path& to) {
         static_cast<TZipper*>(d)->DestinationTreeFolderSelected(
             QString::fromStdString(to.string()));
       },
       [](QDialog* d) { return static_cast<TZipper*>(d)->BackUpBtn; },
       [](QDialog* d) { return static_cast<TZipper*>(d)->ViewArchiveBtn; },
       "Error closing archive: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(home / "usb/ZEPHA.QLZ");
    std::unique_ptr<QDialog> window(row.make());
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    row.choose_to(window.get(), home / "usb");
    QTest::mouseClick(row.back_up(window.get()), Qt::LeftButton);
    ASSERT_TRUE(row.view(window.get())->isEnabled()) << AllMessages();
    row.choose_to(window.get(), home / "blocked");
    ui.shown.clear();
    ui.answers = {true};  // replace the archive there
    QTest::mouseClick(row.back_up(window.get()), Qt::LeftButton);
    EXPECT_FALSE(row.view(window.get())->isEnabled());
    EXPECT_EQ(window->focusWidget(), row.back_up(window.get()));
    EXPECT_EQ(test::ReadFile(home / "blocked/ZEPHA.QLZ/kept"), "in the way");
    const std::vector<std::string> messages = ui.Texts("mess");
    EXPECT_EQ(messages.size(), 1u) << AllMessages();
    if (messages.empty()) continue;
    EXPECT_EQ(messages[0].rfind(row.failure_start, 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find((home / "blocked/ZEPHA.QLZ").string()), std::string::npos)
        << messages[0];
  }
}

// Backups cut short left their partial archives beside the older one: the
// next backup of that data set into the folder removes them, in both
// windows, and leaves every other file there, look-alikes included.
TEST_F(BackupWindows, ABackupRemovesThePartialArchivesAnEarlierOneLeft) {
  fs::create_directories(home / "usb");
  const std::vector<std::string> partial = {".ZEPHA-new.QLZ", ".ZEPHA-new.QLZ.w9rewq",
                                            ".ZEPHA-new.QLZ.AB12cd"};
  const std::vector<std::string> kept = {
      ".OTHER-new.QLZ.w9rewq",   // another data set's
      ".zepha-new.QLZ.w9rewq",   // another spelling is another data set
      ".ZEPHA-new.QLZ.w9rew",    // five letters: not the library's
      ".ZEPHA-new.QLZ.w9rewq7",  // seven
      ".ZEPHA-new.QLZ.w9-ewq",   // not letters and digits
      "ZEPHA-new.QLZ.w9rewq",    // not hidden
      ".ZEPHA-new.QLZ.bak",     "ZEPHA.QLZ.w9rewq", "notes.txt"};
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> back_up;
  };
  const std::vector<Row> rows = {
      {"backup window",
       [&](const fs::path& to) {
         TBackupForm form(state, ui);
         form.DestinationTreeChange(QString::fromStdString(to.string()));
         QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
         EXPECT_TRUE(form.Logic().backed_up) << AllMessages();
       }},
      {"archiver",
       [&](const fs::path& to) {
         TZipper zipper(ui, home.path(), state.DataDir.string());
         zipper.DestinationTreeFolderSelected(QString::fromStdString(to.string()));
         QTest::mouseClick(zipper.BackUpBtn, Qt::LeftButton);
         EXPECT_TRUE(zipper.Logic().backed_up) << AllMessages();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(home / "usb");
    for (const std::string& name : partial) WriteFile(home / "usb" / name, "cut short");
    for (const std::string& name : kept) WriteFile(home / "usb" / name, name);
    fs::create_directories(home / "usb/.ZEPHA-new.QLZ.folder");  // a folder is never removed
    ui.answers = {true, true};
    row.back_up(home / "usb");
    for (const std::string& name : partial) EXPECT_FALSE(fs::exists(home / "usb" / name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(test::ReadFile(home / "usb" / name), name);
    EXPECT_TRUE(fs::is_directory(home / "usb/.ZEPHA-new.QLZ.folder"));
    std::vector<ArchiveEntry> entries;
    EXPECT_TRUE(ReadArchiveEntries(home / "usb/ZEPHA.QLZ", entries, nullptr));
  }
}

// The program's saves on a disk with no room left: every file made or
// written fails as a full disk fails it, until `full` is cleared.
class NoRoomCalls : public ReplaceFileCalls {
 public:
  bool full = true;
  int Create(const fs::path& file) const override {
    if (!full) return ReplaceFileCalls::Create(file);
    errno = ENOSPC;
    return -1;
  }
  ssize_t Write(int fd, const char* data, size_t size) const override {
    if (!full) return ReplaceFileCalls::Write(fd, data, size);
    errno = ENOSPC;
    return -1;
  }
};

// Utilities > Back Up Data with the master checklist changed, on the first
// use (no settings, no help yet), on a full disk: one message before the
// window says what was not written, nothing is asked, and the window backs
// up to another drive. With room again, the next opening saves the master
// checklist, writes the settings and shows the help once.
TEST_F(BackupWindows, OnAFullDiskTheBackUpWindowSaysSoOnceAndStaysUsable) {
  fs::remove(home / "BUH.QLO");
  fs::remove(home / "QLOBACKUP.INI");
  fs::create_directories(home / "usb");
  NoRoomCalls calls;
  state.SaveFileCalls = &calls;
  state.MasterChanged = true;
  const std::string master = test::ReadFile(state.DataDir / "MASTER.QLO");
  const auto home_before = test::Snapshot(home.path());

  // Backs up through the window the command opens; what was said before
  // the Back Up button was clicked, and whether the backup was written.
  auto open_and_back_up = [&](std::vector<std::string>& said_first, bool& written) {
    bool seen = false;
    QTimer drive;
    drive.setInterval(10);
    QObject::connect(&drive, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* help = qobject_cast<THelpForm*>(modal)) {
        help->DoneBtn->click();
        return;
      }
      auto* form = qobject_cast<TBackupForm*>(modal);
      if (!form || !form->isVisible()) return;
      // One more turn: the window's first messages come once it is up.
      if (!seen) {
        seen = true;
        return;
      }
      drive.stop();
      for (const auto& shown : ui.shown) said_first.push_back(shown.kind + ": " + shown.text);
      form->DestinationTreeChange(QString::fromStdString((home / "usb").string()));
      ui.answers = {true};  // replace an older backup there
      QTest::mouseClick(form->BackUpButton, Qt::LeftButton);
      written = form->Logic().backed_up;
      QTest::mouseClick(form->DoneButton, Qt::LeftButton);
    });
    drive.start();
    ui.shown.clear();
    BackupDataCommand(state, ui);
    drive.stop();
  };

  std::vector<std::string> said;
  bool written = false;
  open_and_back_up(said, written);
  ASSERT_EQ(said.size(), 1u) << AllMessages();
  const std::string& text = said[0];
  EXPECT_EQ(text.rfind("mess: THE DISK IS FULL", 0), 0u) << text;
  for (const fs::path& file :
       {state.DataDir / "MASTER.QLO", home / "QLOBACKUP.INI", home / "BUH.QLO"})
    EXPECT_NE(text.find(file.string()), std::string::npos) << file << " in " << text;
  EXPECT_NE(text.find("The Backup window can be used"), std::string::npos) << text;
  EXPECT_TRUE(ui.Texts("retry").empty());
  EXPECT_TRUE(written) << AllMessages();
  EXPECT_TRUE(fs::exists(home / "usb/ZEPHA.QLZ"));
  EXPECT_EQ(test::ReadFile(state.DataDir / "MASTER.QLO"), master);
  EXPECT_TRUE(state.MasterChanged);  // saved at the next save, as before
  // Nothing was left in the program folder but the backup made there.
  auto home_after = test::Snapshot(home.path());
  home_after.erase("usb/ZEPHA.QLZ");
  EXPECT_EQ(home_after, home_before);

  calls.full = false;
  said.clear();
  open_and_back_up(said, written);
  EXPECT_TRUE(written) << AllMessages();
  EXPECT_NE(test::ReadFile(state.DataDir / "MASTER.QLO"), master);
  EXPECT_TRUE(fs::exists(home / "QLOBACKUP.INI"));
  EXPECT_TRUE(fs::exists(home / "BUH.QLO"));
  EXPECT_EQ(AllMessages().find("DISK IS FULL"), std::string::npos) << AllMessages();
  EXPECT_EQ(ui.Texts("info").size(), 1u) << AllMessages();  // the help's notice, once
}

// The restorer's file window for the backup opens where backups are: the
// default destination of quillo's Back Up, else the archiver's, else the
// home folder; once a backup is chosen, its folder. Never the data set.
TEST_F(BackupWindows, TheRestorersFileWindowOpensWhereTheBackupsAre) {
  fs::create_directories(home / "usb");
  fs::create_directories(home / "stick");
  WriteFile(home / "stick/ZEPHA.QLZ", "a backup");
  struct Case {
    const char* name;
    std::string backup_default, archiver_default, source;
    fs::path opens;
  };
  const std::vector<Case> cases = {
      {"the Back Up default", (home / "usb").string(), (home / "stick").string(), "", home / "usb"},
      {"the archiver's default", "None", (home / "stick").string(), "", home / "stick"},
      {"a default inside the data set", state.DataDir.string(), "None", "", user_home},
      {"no default", "None", "None", "", user_home},
      {"a backup chosen", (home / "usb").string(), "None", (home / "stick/ZEPHA.QLZ").string(),
       home / "stick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(home / "RESTORER.INI");
    WriteFile(home / "QLOBACKUP.INI",
              "[Archive Paths]\r\nDestination Path=" + c.backup_default + "\r\n");
    WriteFile(home / "ARCHIVE.INI",
              "[Archive Paths]\r\nDestination Path=" + c.archiver_default + "\r\n");
    TUnZipper unzipper(ui, home.path(), state.DataDir.string());
    unzipper.show();
    if (!c.source.empty()) unzipper.Logic().source = c.source;
    QString opened;
    test::WhenModalShows([&](QWidget* modal) {
      auto* files = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(files, nullptr) << modal->metaObject()->className();
      opened = files->directory().absolutePath();
      files->reject();
    });
    QTest::mouseClick(unzipper.SelectSourceBtn, Qt::LeftButton);
    EXPECT_EQ(opened.toStdString(), c.opens.string());
  }
}

// A folder that takes no new file, as a locked one does: no right to write
// in it, with the test not running as the superuser, who would be let in.
class LockedFolder {
 public:
  LockedFolder(const fs::path& root, const fs::path& folder) : folder_(folder) {
    if (::geteuid() == 0) {
      ::chmod(root.c_str(), 0777);
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink()) continue;
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
      }
    }
    ::chmod(folder.c_str(), 0555);
    if (::geteuid() == 0) switched_ = ::seteuid(kNobody) == 0;
    active_ = ::geteuid() != 0;
  }
  ~LockedFolder() {
    if (switched_ && ::seteuid(0) != 0) std::abort();
    ::chmod(folder_.c_str(), 0755);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  bool Active() const { return active_; }

 private:
  static constexpr uid_t kNobody = 65534;
  fs::path folder_;
  bool switched_ = false, active_ = false;
};

// A destination folder that refuses the backup file: the one message says
// that the folder refused it and names the folder, in both windows, and
// speaks of no disk problem.
TEST_F(BackupWindows, ALockedFolderIsSaidToHaveRefusedTheBackup) {
  fs::create_directories(home / "locked");
  WriteFile(home / "ARCHIVE.INI", "[Archive Paths]\r\nDestination Path=None\r\n");
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> back_up;
    std::string start;
  };
  const std::vector<Row> rows = {
      {"backup window",
       [&](const fs::path& to) {
         TBackupForm form(state, ui);
         form.DestinationTreeChange(QString::fromStdString(to.string()));
         QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
         EXPECT_FALSE(form.Logic().backed_up);
       },
       "BACKUP FAILED!  THE FOLDER REFUSED THE BACKUP FILE\n\r"},
      {"archiver",
       [&](const fs::path& to) {
         TZipper zipper(ui, home.path(), state.DataDir.string());
         zipper.DestinationTreeFolderSelected(QString::fromStdString(to.string()));
         QTest::mouseClick(zipper.BackUpBtn, Qt::LeftButton);
         EXPECT_FALSE(zipper.Logic().backed_up);
       },
       "Error closing archive: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui.shown.clear();
    {
      LockedFolder locked(home.path(), home / "locked");
      if (!locked.Active()) GTEST_SKIP() << "no user without the right to write everywhere";
      row.back_up(home / "locked");
    }
    const std::vector<std::string> messages = ui.Texts("mess");
    ASSERT_EQ(messages.size(), 1u) << AllMessages();
    EXPECT_EQ(messages[0].rfind(row.start + "The folder " + (home / "locked").string() +
                                    " refused the backup file ZEPHA.QLZ (Permission denied)",
                                0),
              0u)
        << messages[0];
    EXPECT_EQ(messages[0].find("DISK PROBLEM"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("temporary file"), std::string::npos) << messages[0];
    EXPECT_TRUE(fs::is_empty(home / "locked"));
  }
}

// An archive whose entry inflates far past the size it declares: the
// restore stops on it, says the archive is damaged, and changes nothing.
TEST_F(BackupWindows, TheRestorerRefusesAnEntryPastItsDeclaredSize) {
  ASSERT_TRUE(test::MakeArchive(home / "ZEPHA.QLZ", {{"MASTER.QLO", "restored"},
                                                     {"PLACES.QLO", "restored"},
                                                     {"SIGHTING.DAT", std::string(4 << 20, 0)}}));
  test::DeclareSize(home / "ZEPHA.QLZ", "SIGHTING.DAT", 4096);
  auto before = test::Snapshot(state.DataDir);
  TUnZipper unzipper(ui, home.path(), state.DataDir.string());
  unzipper.Logic().source = (home / "ZEPHA.QLZ").string();
  ui.answers = {true};
  QTest::mouseClick(unzipper.RestoreBtn, Qt::LeftButton);
  EXPECT_EQ(ui.LastText().rfind("RESTORE FAILED!\n\rERROR CRC error", 0), 0u) << ui.LastText();
  EXPECT_NE(ui.LastText().find("SIGHTING.DAT"), std::string::npos);
  EXPECT_EQ(test::Snapshot(state.DataDir), before);
}

// A backup of another data set is restored only after a plain question.
TEST_F(BackupWindows, TheRestorerAsksBeforeRestoringABackupOfAnotherName) {
  ASSERT_TRUE(
      test::MakeArchive(home / "OTHER.QLZ", {{"MASTER.QLO", "other"}, {"PLACES.QLO", "other"}}));
  const auto before = test::Snapshot(state.DataDir);
  TUnZipper unzipper(ui, home.path(), state.DataDir.string());
  unzipper.Logic().source = (home / "OTHER.QLZ").string();
  unzipper.show();
  ui.answers = {true, false};
  QTest::mouseClick(unzipper.RestoreBtn, Qt::LeftButton);
  ASSERT_FALSE(ui.Texts("confirm").empty());
  EXPECT_EQ(ui.Texts("confirm").back(),
            "WARNING -- you are about to restore the Quillo data set ZEPHA\n\rfrom a backup file "
            "named OTHER.\n\rThe names don't match. Is that what you intend to do?");
  EXPECT_EQ(ui.LastText(), "Quitting restore operation.");
  EXPECT_EQ(test::Snapshot(state.DataDir), before);
}

TEST_F(BackupWindows, TheRestorerStartsOnChoosingTheArchive) {
  TUnZipper unzipper(ui, home.path(), state.DataDir.string());
  unzipper.show();
  QApplication::setActiveWindow(&unzipper);
  QTest::qWait(20);
  EXPECT_EQ(unzipper.focusWidget(), unzipper.SelectSourceBtn);
  EXPECT_TRUE(unzipper.SelectSourceBtn->isDefault());
  EXPECT_FALSE(unzipper.RestoreBtn->isDefault());
}

TEST_F(BackupWindows, EscapeAsksOnceAndOnlyWithoutABackup) {
  for (bool leave : {false, true}) {
    TBackupForm form(state, ui);
    form.show();
    ui.shown.clear();
    ui.answers = {leave};
    QTest::keyClick(&form, Qt::Key_Escape);
    // Asked once; No is followed by the steps of a backup, as after Done.
    ASSERT_EQ(ui.shown.size(), leave ? 1u : 2u) << AllMessages();
    EXPECT_EQ(ui.shown[0].text,
              "You haven't clicked button 3 to back up your data. Do you want to QUIT backup "
              "anyway?");
    if (!leave) {
      EXPECT_EQ(ui.shown[1].text,
                "If you want to back up your data, select (1) Back Up FROM path and (2) Back Up "
                "TO path, and then click button (3).");
    }
    EXPECT_EQ(form.isVisible(), !leave);
  }
  TBackupForm form(state, ui);
  form.show();
  QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
  ASSERT_TRUE(form.Logic().backed_up);
  ui.shown.clear();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(form.isVisible());
}

// Where each button of `window` stands, laid out as it is now.
std::vector<std::string> ButtonPlaces(QWidget* window) {
  window->layout()->activate();
  std::vector<std::string> places;
  for (const QPushButton* button : window->findChildren<QPushButton*>()) {
    const QPoint at = button->mapTo(window, QPoint());
    places.push_back(button->objectName().toStdString() + " at " + std::to_string(at.x()) + "," +
                     std::to_string(at.y()) + " " + std::to_string(button->width()) + "x" +
                     std::to_string(button->height()));
  }
  return places;
}

// A backup stopped part way on the busy window (Cancel, Esc and Alt+C all
// press its Cancel), in quillo's Backup window and in the archiver's: the
// window's meter goes back to its start rather than standing part way, a
// line says that nothing was written and that the older backup file is
// kept, every button stays where it stood (a click aimed at it still lands),
// and Done (the archiver's Quit) leaves without a question.
TEST_F(BackupWindows, AfterAStopTheWindowSaysNothingWasWrittenAndLeavesWithoutAQuestion) {
  WriteFile(state.DataDir / "SIGHTING.DAT", test::Noise(1 << 20, 4242));
  const fs::path usb = home / "usb", archive = usb / "ZEPHA.QLZ";
  WriteFile(archive, "the older one");
  const std::string line =
      "Backup stopped - nothing was written; the older ZEPHA.QLZ is kept as it was.";
  // Stops once the files are a third packed, so that the meter has moved.
  auto stop_part_way = [this] {
    ui.cancel = [this](int, int) {
      return ui.stages.back() == "Writing the backup file" && ui.last_percent >= 30;
    };
  };
  {
    SCOPED_TRACE("quillo's Backup window");
    TBackupForm form(state, ui);
    Shot(&form, "backup_window");
    form.DestinationTreeChange(QString::fromStdString(usb.string()));
    int highest = 0;
    QObject::connect(form.ArchiveProgress, &QProgressBar::valueChanged,
                     [&highest](int value) { highest = std::max(highest, value); });
    ui.answers = {true};  // overwrite the older one
    stop_part_way();
    const std::vector<std::string> buttons = ButtonPlaces(&form);
    QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
    ui.cancel = nullptr;
    EXPECT_GT(highest, 0);
    EXPECT_EQ(form.ArchiveProgress->value(), 0);
    EXPECT_EQ(form.WrittenLabel->text().toStdString(), line);  // whole, not cut
    EXPECT_EQ(test::ReadFile(archive), "the older one");
    Shot(&form, "backup_window_stopped");
    EXPECT_EQ(ButtonPlaces(&form), buttons);
    ui.shown.clear();
    QTest::mouseClick(form.DoneButton, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty()) << AllMessages();
    EXPECT_FALSE(form.isVisible());
  }
  {
    SCOPED_TRACE("the archiver");
    TZipper zipper(ui, home.path(), state.DataDir.string());
    Shot(&zipper, "archiver_window");
    EXPECT_FALSE(zipper.StoppedLabel->isVisible());
    zipper.DestinationTreeFolderSelected(QString::fromStdString(usb.string()));
    int highest = 0;
    QObject::connect(zipper.OvcMeter1, &QProgressBar::valueChanged,
                     [&highest](int value) { highest = std::max(highest, value); });
    ui.answers = {true};  // erase the old copy
    stop_part_way();
    const std::vector<std::string> buttons = ButtonPlaces(&zipper);
    QTest::mouseClick(zipper.BackUpBtn, Qt::LeftButton);
    ui.cancel = nullptr;
    EXPECT_GT(highest, 0);
    EXPECT_EQ(zipper.OvcMeter1->value(), 0);
    EXPECT_TRUE(zipper.StoppedLabel->isVisible());
    EXPECT_EQ(zipper.StoppedLabel->text().toStdString(), line);
    EXPECT_EQ(test::ReadFile(archive), "the older one");
    Shot(&zipper, "archiver_window_stopped");
    EXPECT_EQ(ButtonPlaces(&zipper), buttons);
    ui.shown.clear();
    QTest::mouseClick(zipper.CloseBtn, Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty()) << AllMessages();
    EXPECT_FALSE(zipper.isVisible());
  }
}

TEST_F(BackupWindows, TheLauncherReportsAMissingRestorer) {
  TSpawnForm form(ui, home / "no-restorer", state.DataDir);
  EXPECT_EQ(
      form.SpawnLabel->text().toStdString(),
      "Quillo Data RESTORE Facility -- Ready to Restore - \"" + state.DataDir.string() + "\"");
  Shot(&form, "spawn_window");
  QTest::mouseClick(form.StartBtn, Qt::LeftButton);
  // The system's words, and what to do about them.
  EXPECT_EQ(ui.LastText(),
            "Error running restore program 2 No such file or directory\n\rThe restore program "
            "(restorer) was not found.\n\rPut the restorer program of this Quillo beside "
            "quillo (the build and the install put the four programs side by side), then choose "
            "Utilities > Restore Data again.");
  EXPECT_FALSE(form.StartBtn->isEnabled());
  EXPECT_TRUE(form.CancelBtn->isEnabled());
  EXPECT_FALSE(form.Finished());
}

// Utilities > Restore Data's launcher with a restorer found in neither
// folder: the message names the program and both folders, and Quit stays.
TEST_F(BackupWindows, TheLauncherNamesWhereTheRestorerWasLookedFor) {
  state.ProgramFileFolder = home / "bin";
  fs::create_directories(state.ProgramFileFolder);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TSpawnForm*>(QApplication::activeModalWidget());
    if (!form) return;
    shown = true;
    QTest::mouseClick(form->StartBtn, Qt::LeftButton);
    EXPECT_FALSE(form->StartBtn->isEnabled());
    EXPECT_EQ(form->CancelBtn->text(), "&Quit");
    form->CancelBtn->click();
  });
  EXPECT_FALSE(RunRestorer(state, ui));
  ASSERT_TRUE(shown);
  EXPECT_EQ(ui.LastText(),
            "Error running restore program 2 No such file or directory\n\rThe "
            "restore program (restorer) was looked for beside Quillo in " +
                (home / "bin").string() + " and in the program folder " + home.path().string() +
                ".\n\rPut the restorer program of this Quillo beside quillo in " +
                (home / "bin").string() +
                " (the build and the install put the four programs side by side), then choose "
                "Utilities > Restore Data again.");
}

// A restorer that is there but cannot be started is reported with the
// system's own error number and text.
TEST_F(BackupWindows, TheLauncherReportsTheRealStartError) {
  WriteFile(home / "bad-interpreter", "#!/no/such/shell\n");
  WriteFile(home / "not-a-program", std::string("\x7f"
                                                "ELF garbage",
                                                12));
  fs::create_directories(home / "a-folder");
  struct Case {
    const char* program;
    int error;
  } cases[] = {{"bad-interpreter", ENOENT}, {"not-a-program", ENOEXEC}, {"a-folder", EACCES}};
  for (const Case& c : cases) {
    fs::permissions(home / c.program, fs::perms::owner_all);
    TSpawnForm form(ui, home / c.program, state.DataDir);
    QTest::mouseClick(form.StartBtn, Qt::LeftButton);
    EXPECT_EQ(ui.LastText(), "Error running restore program " + std::to_string(c.error) + " " +
                                 std::strerror(c.error) + "\n\rThe restore program " +
                                 (home / c.program).string() +
                                 " could not be started.\n\rReplace " +
                                 (home / c.program).string() +
                                 " with the restorer program of this Quillo (the build and the "
                                 "install put it beside quillo), then choose Utilities > "
                                 "Restore Data again.")
        << c.program;
    EXPECT_FALSE(form.Running());
    EXPECT_FALSE(form.StartBtn->isEnabled());
    EXPECT_TRUE(form.CancelBtn->isEnabled());
    EXPECT_FALSE(form.Finished());
  }
}

TEST_F(BackupWindows, TheLauncherWaitsForTheRestorerAndCannotBeLeftMeanwhile) {
  WriteFile(home / "fake-restorer", "#!/bin/sh\necho \"$1\" > \"$1/argument.txt\"\nsleep 0.3\n");
  fs::permissions(home / "fake-restorer", fs::perms::owner_all);
  TSpawnForm form(ui, home / "fake-restorer", state.DataDir.string() + "/");
  form.show();
  QTest::mouseClick(form.StartBtn, Qt::LeftButton);
  EXPECT_FALSE(form.CancelBtn->isEnabled());
  QTest::keyClick(&form, Qt::Key_Escape);  // leaving while it runs
  EXPECT_TRUE(form.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Finished(); }, 20000));
  // It ended with 0, a restore's end: the data set is the restored one now.
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{RestorerEndText(RestorerEnd::kRestored, state.DataDir)});
  EXPECT_EQ(test::ReadFile(state.DataDir / "argument.txt"), state.DataDir.string() + "\n");
  // Only closing is offered, and Enter closes.
  EXPECT_FALSE(form.StartBtn->isEnabled());
  EXPECT_TRUE(form.CancelBtn->isEnabled());
  EXPECT_EQ(form.CancelBtn->text(), "&Close");
  EXPECT_EQ(form.WaitLabel->text(), "Quillo closes when this window is closed.");
  Shot(&form, "spawn_window_finished");
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Finished());
}

// Utilities > Restore Data's launcher: its two lines say what is true at
// each moment, and the restorer's end is said in one message. Nothing
// restored lets quillo go on (Start again, or Quit); a restore or a failed
// one leave only closing, and quillo closes. An end without a word (killed)
// is judged by what it left in the data set.
TEST_F(BackupWindows, TheLauncherSaysWhatTheRestorerDidInOneMessage) {
  const std::string folder = state.DataDir.string();
  struct Case {
    const char* ending;  // the fake restorer's last line
    bool changed;        // quillo must close
    const char* heading;
    const char* status;
    std::string message;
  } cases[] = {
      // Its report, asked for in arguments 2 to 4, says that nothing was
      // restored elsewhere either.
      {"printf 'QUILLO RESTORER REPORT\\r\\nRUN %s\\r\\n' \"$4\" > \"$3\"; exit 3", false,
       "Ready to Restore", "Nothing was restored: the data set is as it was.",
       "The restore program ended without restoring: nothing was restored.\n\rThe data set " +
           folder + " is as it was, and Quillo goes on with it."},
      {"exit 0", true, "Restored", "Quillo closes when this window is closed.",
       "The data set " + folder +
           " was restored from a backup.\n\rQuillo closes when you close this window, so that "
           "it goes on with no file that the restore may have replaced. The next time you open "
           "the data set, its sighting file indexes are rebuilt."},
      {"exit 4", true, "Restore failed", "Quillo closes when this window is closed.",
       "The restore into " + folder +
           " did not succeed; the restore program said why.\n\rQuillo closes when you close "
           "this window, so that it goes on with no file that the restore may have replaced."},
      // Stopped without a word and without leaving anything in the data
      // set: quillo looks, finds it as it was, and goes on with it.
      {"kill -KILL $$", false, "Ready to Restore",
       "Nothing was restored: the data set is as it was.",
       "The restore program was stopped before it finished.\n\rIt had restored nothing into "
       "the data set " +
           folder + ": it is as it was, and Quillo goes on with it."},
  };
  state.ProgramFileFolder = home / "bin";  // no restorer there: the program folder's
  fs::create_directories(state.ProgramFileFolder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    fs::remove(state.DataDir / "go");
    WriteFile(home / "restorer", std::string("#!/bin/sh\nwhile [ ! -e \"$1/go\" ]; do sleep "
                                             "0.01; done\n") +
                                     c.ending + "\n");
    fs::permissions(home / "restorer", fs::perms::owner_all);
    ui.shown.clear();
    ui.stages.clear();
    ui.busy_history.clear();
    std::vector<std::string> ready, running, ended;  // heading and status at each step
    bool start_enabled = false, close_default = false;
    std::string close_caption;
    int step = 0;
    QTimer drive;
    drive.setInterval(20);
    QObject::connect(&drive, &QTimer::timeout, [&] {
      auto* form = qobject_cast<TSpawnForm*>(QApplication::activeModalWidget());
      if (!form) return;
      auto lines = [form] {
        return std::vector<std::string>{form->SpawnLabel->text().toStdString(),
                                        form->WaitLabel->text().toStdString()};
      };
      if (step == 0) {
        step = 1;
        ready = lines();
        QTest::mouseClick(form->StartBtn, Qt::LeftButton);
        running = lines();
        if (!c.changed) Shot(form, "spawn_window_running");
        WriteFile(state.DataDir / "go", "");
      } else if (!form->Running()) {
        drive.stop();
        ended = lines();
        start_enabled = form->StartBtn->isEnabled();
        close_caption = form->CancelBtn->text().toStdString();
        close_default = form->CancelBtn->isDefault();
        if (!c.changed) Shot(form, "spawn_window_nothing_restored");
        QTest::keyClick(form, Qt::Key_Return);
        if (form->isVisible()) form->CancelBtn->click();  // Enter did not close it
      }
    });
    drive.start();
    EXPECT_EQ(RunRestorer(state, ui), c.changed);
    const std::string quoted = " - \"" + folder + "\"";
    EXPECT_EQ(ready, (std::vector<std::string>{
                         "Quillo Data RESTORE Facility -- Ready to Restore" + quoted, ""}));
    EXPECT_EQ(running,
              (std::vector<std::string>{
                  "Quillo Data RESTORE Facility -- Restore program running" + quoted,
                  "The restore program is open: restore in its window, then click its Done."}));
    EXPECT_EQ(ended,
              (std::vector<std::string>{
                  std::string("Quillo Data RESTORE Facility -- ") + c.heading + quoted, c.status}));
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{c.message});
    ASSERT_EQ(ui.shown.size(), 1u);
    // F1 in it opens the guide's section on restoring, whichever window is
    // in front as the restore program closes.
    EXPECT_EQ(ui.shown[0].work, "restore");
    // Putting right what a restorer stopped without a word left is named
    // while it runs, under the busy window, and is over before the message.
    const bool settled = std::string(c.ending).rfind("kill", 0) == 0;
    const std::vector<std::string> stages =
        settled ? std::vector<std::string>{wait_stages::kSettleStoppedRestore}
                : std::vector<std::string>();
    const std::vector<bool> busy = settled ? std::vector<bool>{true, false} : std::vector<bool>();
    EXPECT_EQ(ui.NamedStages(), stages);
    EXPECT_EQ(ui.busy_history, busy);
    EXPECT_EQ(start_enabled, !c.changed);
    EXPECT_EQ(close_caption, c.changed ? "&Close" : "&Quit");
    EXPECT_TRUE(close_default);
  }
}

// The restorer reports every folder it restored into, in a file quillo
// names on its command line with the run. Only the report of this run
// counts: one of another run, or one left from before the start, is never
// taken for it, and the file is gone once read. A report that another data
// set of the program folder was restored has the launcher ask whether to
// open it: No leaves the launcher ready, Yes closes it with that data set
// to open.
TEST_F(BackupWindows, TheLauncherTakesOnlyTheReportOfItsOwnRun) {
  const fs::path report = home / "RESTORER.END";
  const fs::path sample = home / "SAMPLE";
  WriteFile(sample / "MASTER.QLO", "m");
  WriteFile(sample / "PLACES.QLO", "p");
  const std::string folder = state.DataDir.string();
  const std::string question =
      "The data set " + sample.string() + " was restored from a backup.\n\rThe data set " + folder +
      ", open here, is as it was.\n\rOpen SAMPLE now? Its sighting file indexes are "
      "rebuilt as it opens.";
  const std::string no_report = "The restore program ended without restoring into the data set " +
                                folder + ": it is as it was, and Quillo goes on with it.";
  // The fake restorer's report: $3 is the file, $4 the run.
  const std::string writes = "printf 'QUILLO RESTORER REPORT\\r\\nRUN %s\\r\\nRESTORED %s\\r\\n' ";
  const struct {
    const char* name;
    std::string script;  // after its arguments were checked
    bool left_before;    // a report of an earlier run is there at the start
    std::deque<bool> answers;
    std::string said;
    std::string to_open;
  } cases[] = {
      {"its own run, not opened",
       writes + "\"$4\" \"" + sample.string() + "\" > \"$3\"",
       false,
       {false},
       question,
       ""},
      {"its own run, opened",
       writes + "\"$4\" \"" + sample.string() + "\" > \"$3\"",
       false,
       {true},
       question,
       "SAMPLE"},
      {"another run",
       writes + "other-run \"" + sample.string() + "\" > \"$3\"",
       false,
       {},
       no_report,
       ""},
      {"left from before", "true", true, {}, no_report, ""},
  };
  state.ProgramFileFolder = home / "bin";  // no restorer there: the program folder's
  fs::create_directories(state.ProgramFileFolder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(home / "restorer", "#!/bin/sh\n[ \"$1\" = \"" + folder +
                                     "\" ] && [ \"$2\" = --report ] && [ \"$3\" = \"" +
                                     report.string() + "\" ] && [ -n \"$4\" ] || exit 9\n" +
                                     c.script + "\nexit 3\n");
    fs::permissions(home / "restorer", fs::perms::owner_all);
    if (c.left_before) {
      WriteFile(report,
                "QUILLO RESTORER REPORT\r\nRUN earlier\r\nRESTORED " + sample.string() + "\r\n");
    }
    ui.shown.clear();
    ui.answers = c.answers;
    bool asked_again = false, start_enabled = false;
    std::string status;
    QTimer drive;
    drive.setInterval(20);
    QObject::connect(&drive, &QTimer::timeout, [&] {
      auto* form = qobject_cast<TSpawnForm*>(QApplication::activeModalWidget());
      if (!form) return;
      if (!form->Finished()) {
        if (form->StartBtn->isEnabled()) QTest::mouseClick(form->StartBtn, Qt::LeftButton);
        return;
      }
      drive.stop();
      asked_again = true;
      start_enabled = form->StartBtn->isEnabled();
      status = form->WaitLabel->text().toStdString();
      if (!c.answers.empty()) Shot(form, "spawn_window_other_restored");
      form->CancelBtn->click();
    });
    drive.start();
    std::string to_open = "unset";
    EXPECT_FALSE(RunRestorer(state, ui, nullptr, &to_open));
    drive.stop();
    ASSERT_EQ(ui.shown.size(), 1u) << AllMessages();
    EXPECT_EQ(ui.shown[0].text, c.said);
    EXPECT_EQ(ui.shown[0].kind, c.answers.empty() ? "mess" : "confirm");
    EXPECT_EQ(to_open, c.to_open);
    // Yes left the launcher at once; otherwise it waited, ready again.
    EXPECT_EQ(asked_again, c.to_open.empty());
    if (asked_again) {
      EXPECT_TRUE(start_enabled);
      EXPECT_EQ(status, c.said == question ? "Another data set was restored; this one is as it was."
                                           : "Nothing was restored: the data set is as it was.");
    }
    EXPECT_FALSE(fs::exists(report));
  }
}

// The folders a tree's place shows once the file system model has read
// them, sorted.
QStringList ShownFolders(FolderTree* tree, int expected) {
  QAbstractItemModel* model = tree->Tree->model();
  auto names = [&] {
    QStringList shown;
    const QModelIndex root = tree->Tree->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
      shown << model->index(row, 0, root).data().toString();
    shown.sort();
    return shown;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return names().size() >= expected; }, 5000));
  QTest::qWait(100);  // anything more the model might still add
  return names();
}

// Beside the data sets lie other folders of the installation. The
// archiver's FROM tree and the restorer's "Data sets" offer the data sets,
// as the main program's data-set menu finds them, and the folder they were
// started on; the restorer also an empty folder, where a restore makes a new
// data set. The archiver's TO tree shows every folder.
TEST_F(BackupWindows, TheToolsOfferTheDataSetsBesideTheirDataSet) {
  for (const char* name : {"BIRDS/MASTER.QLO", "BIRDS/places.qlo", "PALM/PALMDAT.QLO",
                           "QUILLO6_files/picture.png", "HALF/MASTER.QLO", "ann/notes.txt"})
    WriteFile(home / name, "x");
  fs::create_directories(home / "EMPTY");
  fs::create_directories(home / "NEW");
  const fs::path zepha = state.DataDir;
  struct Case {
    const char* tool;
    fs::path started_on;
    QStringList from;
  } cases[] = {
      {"archiver", zepha, {"BIRDS", "ZEPHA"}},
      {"restorer", zepha, {"BIRDS", "EMPTY", "NEW", "ZEPHA"}},
      {"archiver", home / "HALF", {"BIRDS", "HALF", "ZEPHA"}},
      {"restorer", home / "HALF/", {"BIRDS", "EMPTY", "HALF", "NEW", "ZEPHA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " on " + c.started_on.string());
    const bool archiver = std::string(c.tool) == "archiver";
    std::unique_ptr<QDialog> window;
    FolderTree* tree = nullptr;
    if (archiver) {
      auto* zipper = new TZipper(ui, home.path(), c.started_on.string());
      tree = zipper->DataSetTree;
      window.reset(zipper);
    } else {
      auto* unzipper = new TUnZipper(ui, home.path(), c.started_on.string());
      tree = unzipper->DataSetTree;
      window.reset(unzipper);
    }
    window->show();
    ASSERT_EQ(tree->Places->currentText(), "Data sets");
    EXPECT_EQ(ShownFolders(tree, c.from.size()), c.from);
    if (archiver) {
      FolderTree* to = static_cast<TZipper*>(window.get())->DestinationTree;
      to->Places->setCurrentIndex(to->Places->findText("Data sets"));
      EXPECT_TRUE(ShownFolders(to, 7).contains("QUILLO6_files"));
    }
  }
}

TEST_F(BackupWindows, TheArchiverAndRestorerWindows) {
  TZipper zipper(ui, home.path(), state.DataDir.string());
  EXPECT_EQ(zipper.BackupLabel->text().toStdString(), state.DataDir.string());
  EXPECT_EQ(zipper.CloseBtn->text(), "&Quit");
  Shot(&zipper, "archiver_window");

  ASSERT_TRUE(test::MakeArchive(home / "ZEPHA.QLZ",
                                {{"MASTER.QLO", "restored"}, {"PLACES.QLO", "restored"}}));
  TUnZipper unzipper(ui, home.path(), state.DataDir.string());
  EXPECT_EQ(unzipper.RestoreToLabel->text().toStdString(), state.DataDir.string());
  unzipper.Logic().source = (home / "ZEPHA.QLZ").string();
  Shot(&unzipper, "restorer_window");
  ui.answers = {true};
  QTest::mouseClick(unzipper.RestoreBtn, Qt::LeftButton);
  EXPECT_EQ(test::ReadFile(state.DataDir / "MASTER.QLO"), "restored");
  EXPECT_EQ(unzipper.OvcMeter1->value(), 100);
}

// Every text a window shows: captions, labels, buttons, boxes, hints and
// instructions.
std::string WindowTexts(QWidget* window) {
  std::string all = window->windowTitle().toStdString() + "\n";
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    all += widget->toolTip().toStdString() + "\n";
    if (auto* label = qobject_cast<QLabel*>(widget)) all += label->text().toStdString() + "\n";
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      all += button->text().toStdString() + "\n";
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
      all += memo->toPlainText().toStdString() + "\n";
  }
  return all;
}

// The backup and restore windows speak of this system's folders and disks,
// and of "a Quillo" file or data set.
TEST_F(BackupWindows, TheBackupAndRestoreWindowsSpeakOfFoldersAndDisks) {
  fs::remove(home / "QLOBACKUP.INI");  // first use: the no-default message too
  fs::create_directories(home / "usb");
  std::string texts;
  {
    TBackupForm form(state, ui);
    form.DestinationTreeChange(QString::fromStdString((home / "usb").string()));
    texts += WindowTexts(&form);
    EXPECT_EQ(form.DestinationTypelabel->text().toStdString(), "Hard Disk");
    THelpForm help;
    texts += WindowTexts(&help);
  }
  {
    TZipper zipper(ui, home.path(), state.DataDir.string());
    zipper.DestinationTreeFolderSelected(QString::fromStdString((home / "usb").string()));
    texts += WindowTexts(&zipper);
    EXPECT_EQ(zipper.DestinationCaption->text().toStdString(),
              "Selected Destination  (TO) -- Hard Disk");
    zipper.DataSetTreeFolderSelected(QString::fromStdString((home / "usb").string()));
    ui.answers = {true};  // choose another folder
    zipper.BackUpBtnClick();
  }
  {
    TUnZipper unzipper(ui, home.path(), state.DataDir.string());
    texts += WindowTexts(&unzipper);
    bool again = false;
    unzipper.Logic().SourceChosen(home / "notes.txt", again);
  }
  {
    TSpawnForm form(ui, home / "no-restorer", state.DataDir);
    texts += WindowTexts(&form);
  }
  texts += AllMessages();
  EXPECT_NE(texts.find("You must choose a Quillo backup file"), std::string::npos);
  EXPECT_NE(texts.find("This does not look like a Quillo Data set."), std::string::npos);
  EXPECT_NE(texts.find("Selected Destination (TO) Folder"), std::string::npos);
  for (const char* word : {"drive or folder", "Drive or Folder", "Hard Drive", "hard drive",
                           "DRIVE PROBLEM", "an Quillo", "BackUp menu"})
    EXPECT_EQ(texts.find(word), std::string::npos) << word << " in:\n" << texts;
}

// A destination only looked at, with "Make This the New Default Destination"
// ticked, never becomes the default when the archiver is left by Escape or
// its close box: its settings file keeps every byte. Quit stores it, as
// the window's own button for leaving.
TEST_F(BackupWindows, LeavingTheArchiverByEscapeOrItsCloseBoxStoresNoDefault) {
  fs::create_directories(home / "usb");
  WriteFile(home / "ARCHIVE.INI",
            "[Archive Paths]\r\nDestination Path=" + user_home.string() + "\r\n");
  const std::string settings = test::ReadFile(home / "ARCHIVE.INI");
  const std::vector<std::pair<const char*, std::function<void(TZipper&)>>> ways = {
      {"Escape", [](TZipper& zipper) { QTest::keyClick(&zipper, Qt::Key_Escape); }},
      {"close box", [](TZipper& zipper) { zipper.close(); }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    ui.shown.clear();
    TZipper zipper(ui, home.path(), state.DataDir.string());
    zipper.show();
    zipper.DestinationTree->SelectFolder(QString::fromStdString((home / "usb").string()));
    ASSERT_EQ(zipper.Logic().to_folder, (home / "usb").string());
    if (!zipper.NewDefaultBox->isChecked()) QTest::mouseClick(zipper.NewDefaultBox, Qt::LeftButton);
    ASSERT_TRUE(zipper.Logic().new_default);
    leave(zipper);
    EXPECT_FALSE(zipper.isVisible());
    EXPECT_EQ(test::ReadFile(home / "ARCHIVE.INI"), settings);
    EXPECT_EQ(ui.unanswered, 0);
  }
  EXPECT_FALSE(fs::exists(home / "usb/ZEPHA.QLZ"));
}

// Escape in the archiver's and the restorer's windows closes them as Close
// does: no backup, no restore. Close of an archiver that backed nothing up
// asks whether the user is done; Escape asks nothing, it simply closes.
TEST_F(BackupWindows, EscapeInTheToolWindowsClosesAsCloseAndStartsNothing) {
  struct Row {
    const char* name;
    std::function<test::DialogUnderTest()> make;
    std::string cancel;
    bool same_result;          // false: the program never reads how the window closed
    std::deque<bool> answers;  // for Close
    bool escape_says_nothing;  // what Close asks, Escape does not
  };
  auto owned = [](QDialog* dialog) {
    test::DialogUnderTest made;
    made.owned.reset(dialog);
    return made;
  };
  const auto before = test::Snapshot(state.DataDir);
  const std::vector<Row> rows = {
      // Leaving without a backup: not a drag-and-drop, quit anyway.
      {"TZipper",
       [&] { return owned(new TZipper(ui, home.path(), state.DataDir.string())); },
       "CloseBtn",
       true,
       {false, true},
       true},
      {"TUnZipper",
       [&] { return owned(new TUnZipper(ui, home.path(), state.DataDir.string())); },
       "CloseBtn",
       false,
       {},
       false},
      {"TViewArchiveForm",
       [&] { return owned(new TViewArchiveForm(ui, home / "NONE.QLZ", state.DataDir, true)); },
       "BitBtn1",
       false,
       {},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui.answers = row.escape_says_nothing ? std::deque<bool>{} : row.answers;
    const test::DialogClosing escape = test::CloseDialog(row.make(), ui, row.cancel, true);
    const int unanswered = ui.unanswered;
    ui.answers = row.answers;
    const test::DialogClosing cancel = test::CloseDialog(row.make(), ui, row.cancel, false);
    ASSERT_TRUE(escape.shown);
    EXPECT_TRUE(escape.active);
    EXPECT_TRUE(escape.closed);
    EXPECT_TRUE(cancel.closed);
    EXPECT_FALSE(escape.default_button.empty());
    if (escape.default_button != row.cancel) {
      EXPECT_EQ(escape.default_presses, 0);
    }
    if (row.same_result) {
      EXPECT_EQ(escape.result, cancel.result);
    }
    if (row.escape_says_nothing) {
      EXPECT_EQ(escape.said, std::vector<std::string>{});
      EXPECT_FALSE(cancel.said.empty());
    } else {
      EXPECT_EQ(escape.said, cancel.said);
    }
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(escape.others, std::vector<std::string>{});
  }
  EXPECT_EQ(test::Snapshot(state.DataDir), before);
  EXPECT_FALSE(fs::exists(user_home / "ZEPHA.QLZ"));
}

}  // namespace
}  // namespace quillo
