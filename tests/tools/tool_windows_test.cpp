// The archiver's and restorer's windows and the backup front end's windows,
// driven offscreen. With QUILLO_SHOT_DIR set each window is also saved as a
// PNG there, to be looked at.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "exchange/windows/archive_viewer_window.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/spawn_window.h"
#include "tests/exchange/archive_fixtures.h"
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
  }
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir home;
  AppState state;
  test::ScriptedUi ui;
};

TEST_F(BackupWindows, TheBackupWindowBacksUpAndShowsTheArchive) {
  TBackupForm form(state, ui);
  EXPECT_EQ(form.DataSetEdit->text().toStdString(), state.DataDir.string());
  EXPECT_TRUE(form.EntireBox->isChecked());
  EXPECT_FALSE(form.ViewArchiveBtn->isEnabled());
  Shot(&form, "backup_window");
  QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
  EXPECT_TRUE(form.Logic().backed_up) << ui.LastText();
  EXPECT_TRUE(form.ViewArchiveBtn->isEnabled());
  EXPECT_EQ(form.ArchiveProgress->value(), 100);
  EXPECT_TRUE(fs::exists(state.DataDir / "ZEPHA.QLZ"));

  TViewArchiveForm viewer(ui, state.DataDir / "ZEPHA.QLZ", state.DataDir);
  ASSERT_EQ(viewer.ListView->topLevelItemCount(), 4);
  EXPECT_EQ(viewer.ListView->topLevelItem(0)->text(0), "MASTER.QLO");
  EXPECT_EQ(viewer.ListView->topLevelItem(0)->text(2), "5,000");
  EXPECT_EQ(viewer.UnCompressedLabel->text(), "Data size = 20,000");
  EXPECT_TRUE(viewer.windowTitle().endsWith(
      " -- " + QString::fromStdString((state.DataDir / "ZEPHA.QLZ").string())));
  Shot(&viewer, "archive_viewer");
  viewer.ListView->setCurrentItem(viewer.ListView->topLevelItem(0));
  viewer.ListViewClick();
  EXPECT_EQ(ui.Texts("info").size(), 1u);  // MASTER.QLO cannot be viewed

  THelpForm help;
  Shot(&help, "backup_help");
}

TEST_F(BackupWindows, TheLauncherReportsAMissingRestorer) {
  TSpawnForm form(ui, home / "no-restorer", state.DataDir);
  EXPECT_EQ(
      form.SpawnLabel->text().toStdString(),
      "Quillo Data RESTORE Facility -- Ready to Restore - \"" + state.DataDir.string() + "\"");
  Shot(&form, "spawn_window");
  QTest::mouseClick(form.StartBtn, Qt::LeftButton);
  EXPECT_EQ(ui.LastText(), "Error running restore program 2 No such file or directory");
  EXPECT_FALSE(form.StartBtn->isEnabled());
  EXPECT_TRUE(form.CancelBtn->isEnabled());
  EXPECT_FALSE(form.Finished());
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
  for (int i = 0; i < 200 && !form.Finished(); ++i) QTest::qWait(20);
  ASSERT_TRUE(form.Finished());
  EXPECT_EQ(ui.LastText(), "Restore program finished.");
  EXPECT_EQ(test::ReadFile(state.DataDir / "argument.txt"), state.DataDir.string() + "\n");
  EXPECT_TRUE(form.CancelBtn->isEnabled());
}

TEST_F(BackupWindows, TheArchiverAndRestorerWindows) {
  TZipper zipper(ui, home.path(), state.DataDir.string());
  EXPECT_EQ(zipper.BackupLabel->text().toStdString(), state.DataDir.string());
  EXPECT_EQ(zipper.CloseBtn->text(), "Quit");
  Shot(&zipper, "archiver_window");

  ASSERT_TRUE(test::MakeArchive(home / "ZEPHA.QLZ", {{"MASTER.QLO", "restored"}}));
  TUnZipper unzipper(ui, home.path(), state.DataDir.string());
  EXPECT_EQ(unzipper.RestoreToLabel->text().toStdString(), state.DataDir.string());
  unzipper.Logic().source = (home / "ZEPHA.QLZ").string();
  Shot(&unzipper, "restorer_window");
  ui.answers = {true};
  QTest::mouseClick(unzipper.RestoreBtn, Qt::LeftButton);
  EXPECT_EQ(test::ReadFile(state.DataDir / "MASTER.QLO"), "restored");
  EXPECT_EQ(unzipper.OvcMeter1->value(), 100);
}

}  // namespace
}  // namespace quillo
