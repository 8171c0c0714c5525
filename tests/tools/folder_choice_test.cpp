// Choosing a folder in the folder trees of the backup window, the archiver
// and the restorer, driven offscreen as a user would: the folder chosen
// stays chosen while the trees go on reading folders in the background, the
// backup lands where the window says, and Enter starts a backup only from
// the button. The trees read folders on their own threads, so every wait is
// for what they report, never for a fixed time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>

#include "exchange/windows/backup_window.h"
#include "platform/folder_tree.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/unzipper_window.h"
#include "tools/backup/zipper_window.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Generous: the folders are read on other threads of a machine that may be
// running many tests at once. A wait that succeeds ends at once.
constexpr int kReadingTime = 30000;

QString Text(const fs::path& path) {
  return QString::fromStdString(path.string());
}

// What the backup window says of the archive it wrote.
std::string WrittenText(const TBackupForm& form) {
  const auto* label = form.findChild<QLabel*>("WrittenLabel");
  return label ? label->text().toStdString() : "(no such words on the window)";
}

QFileSystemModel* FilesOf(FolderTree* tree) {
  return tree->findChild<QFileSystemModel*>();
}

// The tree's row for `folder`.
QModelIndex RowOf(FolderTree* tree, const fs::path& folder) {
  auto* shown = qobject_cast<QSortFilterProxyModel*>(tree->Tree->model());
  return shown->mapFromSource(FilesOf(tree)->index(Text(folder)));
}

std::string CurrentFolder(FolderTree* tree) {
  auto* shown = qobject_cast<QSortFilterProxyModel*>(tree->Tree->model());
  return FilesOf(tree)->filePath(shown->mapToSource(tree->Tree->currentIndex())).toStdString();
}

// Waits until the tree has read every folder of `parent`.
::testing::AssertionResult ParentRead(FolderTree* tree, const fs::path& parent) {
  size_t on_disk = 0;
  for (const auto& entry : fs::directory_iterator(parent))
    if (entry.is_directory()) ++on_disk;
  QFileSystemModel* files = FilesOf(tree);
  const QModelIndex index = files->index(Text(parent));
  if (QTest::qWaitFor([&] { return static_cast<size_t>(files->rowCount(index)) == on_disk; },
                      kReadingTime))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the tree never read " << parent << ": " << files->rowCount(index) << " of " << on_disk;
}

// Clicks `folder` in the tree, then opens it as the user does (Right) and
// waits until the tree has read the folders inside it. Where the tree is a
// list that does not open its folders, the folder is read all the same, as
// any folder is when the tree looks at it.
::testing::AssertionResult ChooseAndOpen(FolderTree* tree, const fs::path& folder) {
  if (auto read = ParentRead(tree, folder.parent_path()); !read) return read;
  const QModelIndex row = RowOf(tree, folder);
  if (!row.isValid()) return ::testing::AssertionFailure() << folder << " is not in the tree";
  tree->Tree->scrollTo(row);
  QTest::mouseClick(tree->Tree->viewport(), Qt::LeftButton, {},
                    tree->Tree->visualRect(row).center());
  if (CurrentFolder(tree) != folder.string())
    return ::testing::AssertionFailure() << "the click chose " << CurrentFolder(tree);
  QFileSystemModel* files = FilesOf(tree);
  QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
  if (tree->Tree->itemsExpandable() && tree->Tree->model()->hasChildren(row)) {
    QTest::keyClick(tree->Tree, Qt::Key_Right);
    if (!tree->Tree->isExpanded(row))
      return ::testing::AssertionFailure() << "Right did not open it";
  } else {
    files->fetchMore(files->index(Text(folder)));
  }
  auto read = [&] {
    for (const QList<QVariant>& arguments : loaded)
      if (QDir::cleanPath(arguments.at(0).toString()) == Text(folder)) return true;
    return false;
  };
  if (!QTest::qWaitFor(read, kReadingTime))
    return ::testing::AssertionFailure() << "the tree never read " << folder;
  QCoreApplication::processEvents();  // whatever the reading queued
  return ::testing::AssertionSuccess();
}

class FolderChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = home.path();
    state.DataDir = home / "ZEPHA";
    state.DataSetName = "ZEPHA";
    for (const char* data_set : {"ZEPHA", "OTHER"}) {
      for (const char* name : {"MASTER.QLO", "PLACES.QLO", "SIGHTING.DAT"})
        WriteFile(home / data_set / name, std::string(3000, name[0]));
    }
    fs::create_directories(home / "OTHER/PICTURES");
    // The user's home: the default destination among other folders, each
    // with folders of its own.
    for (const char* folder : {"backups/2023", "usb/old/2019", "usb/new", "photos/birds"})
      fs::create_directories(user_home / folder);
    WriteFile(home / "BUH.QLO", "seen");
    const std::string settings =
        "[Archive Paths]\r\nDestination Path=" + default_destination.string() + "\r\n";
    WriteFile(home / "QLOBACKUP.INI", settings);
    WriteFile(home / "ARCHIVE.INI", settings);
    if (const char* before = std::getenv("HOME")) saved_home_ = before;
    setenv("HOME", user_home.c_str(), 1);
  }
  void TearDown() override { setenv("HOME", saved_home_.c_str(), 1); }

  QApplication& app_ = test::EnsureQtApp();
  test::TempDir home;
  fs::path user_home = home / "ann";
  fs::path default_destination = user_home / "backups";
  AppState state;
  test::ScriptedUi ui;

 private:
  std::string saved_home_;
};

// Each tree starts at the folder asked for; a folder the user then chooses
// and opens stays chosen, in the tree and in the box below it, after the
// tree has read what the folder holds.
TEST_F(FolderChoice, AFolderChosenAndOpenedStaysChosen) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    std::function<FolderTree*(QDialog&)> tree;
    std::function<std::string(QDialog&)> shown;  // the folder the window names
    fs::path asked, chosen;
  };
  auto backup = [](QDialog& dialog) -> TBackupForm& { return static_cast<TBackupForm&>(dialog); };
  auto zipper = [](QDialog& dialog) -> TZipper& { return static_cast<TZipper&>(dialog); };
  auto unzipper = [](QDialog& dialog) -> TUnZipper& { return static_cast<TUnZipper&>(dialog); };
  const std::vector<Row> rows = {
      {"backup window, TO", [&] { return std::make_unique<TBackupForm>(state, ui); },
       [&](QDialog& d) { return backup(d).DestinationTree; },
       [&](QDialog& d) { return backup(d).DestinationEdit->text().toStdString(); },
       default_destination, user_home / "usb"},
      {"backup window, FROM", [&] { return std::make_unique<TBackupForm>(state, ui); },
       [&](QDialog& d) { return backup(d).DataSetTree; },
       [&](QDialog& d) { return backup(d).DataSetEdit->text().toStdString(); }, state.DataDir,
       home / "OTHER"},
      // No default set: the home folder, shown among its neighbours.
      {"backup window, TO, the home folder by default",
       [&] {
         WriteFile(home / "QLOBACKUP.INI", "[Archive Paths]\r\nDestination Path=None\r\n");
         return std::make_unique<TBackupForm>(state, ui);
       },
       [&](QDialog& d) { return backup(d).DestinationTree; },
       [&](QDialog& d) { return backup(d).DestinationEdit->text().toStdString(); }, user_home,
       user_home / "photos"},
      {"archiver, TO",
       [&] { return std::make_unique<TZipper>(ui, home.path(), state.DataDir.string()); },
       [&](QDialog& d) { return zipper(d).DestinationTree; },
       [&](QDialog& d) { return zipper(d).DestinationLabel->text().toStdString(); },
       default_destination, user_home / "usb"},
      {"archiver, FROM",
       [&] { return std::make_unique<TZipper>(ui, home.path(), state.DataDir.string()); },
       [&](QDialog& d) { return zipper(d).DataSetTree; },
       [&](QDialog& d) { return zipper(d).BackupLabel->text().toStdString(); }, state.DataDir,
       home / "OTHER"},
      {"restorer",
       [&] { return std::make_unique<TUnZipper>(ui, home.path(), state.DataDir.string()); },
       [&](QDialog& d) { return unzipper(d).DataSetTree; },
       [&](QDialog& d) { return unzipper(d).RestoreToLabel->text().toStdString(); }, state.DataDir,
       home / "OTHER"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<QDialog> window = row.make();
    window->show();
    FolderTree* tree = row.tree(*window);
    const ::testing::AssertionResult read = ParentRead(tree, row.asked.parent_path());
    EXPECT_TRUE(read);
    if (!read) continue;
    EXPECT_EQ(CurrentFolder(tree), row.asked.string());
    EXPECT_FALSE(tree->Tree->visualRect(tree->Tree->currentIndex()).isEmpty())
        << "the folder asked for is no row of the tree";
    EXPECT_EQ(row.shown(*window), row.asked.string());

    const ::testing::AssertionResult opened = ChooseAndOpen(tree, row.chosen);
    EXPECT_TRUE(opened);
    if (!opened) continue;
    EXPECT_EQ(CurrentFolder(tree), row.chosen.string());
    EXPECT_EQ(row.shown(*window), row.chosen.string());
  }
}

// The backup goes into the folder chosen and opened; afterwards the box
// still names it, the window says where the archive went, and the folder is
// the one made the new default.
TEST_F(FolderChoice, TheBackupLandsInTheChosenFolderAndTheWindowSaysSo) {
  TBackupForm form(state, ui);
  form.show();
  EXPECT_EQ(WrittenText(form), "");
  const fs::path chosen = user_home / "usb/old";
  ASSERT_TRUE(ChooseAndOpen(form.DestinationTree, user_home / "usb"));
  ASSERT_TRUE(ChooseAndOpen(form.DestinationTree, chosen));
  QTest::mouseClick(form.NewDefaultBox, Qt::LeftButton);
  ASSERT_TRUE(form.NewDefaultBox->isChecked());
  QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
  ASSERT_TRUE(form.Logic().backed_up) << ui.LastText();
  EXPECT_TRUE(fs::exists(chosen / "ZEPHA.QLZ"));
  EXPECT_FALSE(fs::exists(default_destination / "ZEPHA.QLZ"));
  EXPECT_FALSE(fs::exists(user_home / "ZEPHA.QLZ"));
  EXPECT_EQ(form.DestinationEdit->text().toStdString(), chosen.string());
  EXPECT_EQ(CurrentFolder(form.DestinationTree), chosen.string());
  const std::string written = "ZEPHA.QLZ written in " + chosen.string();
  EXPECT_EQ(WrittenText(form), written);
  EXPECT_NE(ReadFile(home / "QLOBACKUP.INI").find("Destination Path=" + chosen.string()),
            std::string::npos)
      << ReadFile(home / "QLOBACKUP.INI");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();  // said on the window, not in a message
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    form.grab().save(QString(folder) + "/backup_written.png");

  // A backup that fails takes the words back: they never name an archive
  // that this backup did not write.
  ui.answers = {false};  // do not overwrite the backup just made
  QTest::mouseClick(form.BackUpButton, Qt::LeftButton);
  EXPECT_EQ(ui.LastText(), "Backup operation canceled");
  EXPECT_EQ(WrittenText(form), "");
}

// Whether `folder` holds a folder a tree shows (hidden ones are not shown).
bool HoldsAFolder(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_directory() && entry.path().filename().string()[0] != '.') return true;
  return false;
}

// The rows of `tree` that stand for the folders of `parent`, once read, and
// whether each has an arrow to open it: only a folder that holds a folder
// does, and in a list of offered folders none.
::testing::AssertionResult ArrowsOnlyWhereThereIsAFolderToOpen(FolderTree* tree,
                                                               const fs::path& parent,
                                                               bool list = false) {
  if (auto read = ParentRead(tree, parent); !read) return read;
  QAbstractItemModel* shown = tree->Tree->model();
  const QModelIndex parent_row = RowOf(tree, parent);
  const QModelIndex under = parent_row.isValid() ? parent_row : tree->Tree->rootIndex();
  if (shown->rowCount(under) == 0) return ::testing::AssertionFailure() << "no rows";
  std::string wrong;
  for (int row = 0; row < shown->rowCount(under); ++row) {
    const QModelIndex index = shown->index(row, 0, under);
    const fs::path folder = parent / index.data().toString().toStdString();
    const bool expected = !list && HoldsAFolder(folder);
    if (shown->hasChildren(index) != expected)
      wrong += folder.string() + (expected ? " has no arrow\n" : " has an arrow\n");
  }
  if (wrong.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong;
}

// The trees show an arrow to open a folder only where there is a folder
// inside: not on the last folder of a chain, an empty folder, a folder of
// files or of hidden folders only, nor on the data sets the archiver's and
// restorer's lists offer.
TEST_F(FolderChoice, AnArrowOnlyWhereThereIsAFolderToOpen) {
  fs::create_directories(user_home / "empty");
  WriteFile(user_home / "files/notes.txt", "no folder here");
  fs::create_directories(user_home / "hidden/.cache/more");
  {
    TBackupForm form(state, ui);
    form.show();
    SCOPED_TRACE("backup window");
    EXPECT_TRUE(ArrowsOnlyWhereThereIsAFolderToOpen(form.DestinationTree, user_home));
    ASSERT_TRUE(ChooseAndOpen(form.DestinationTree, user_home / "usb"));
    EXPECT_TRUE(ArrowsOnlyWhereThereIsAFolderToOpen(form.DestinationTree, user_home / "usb"));
    ASSERT_TRUE(ChooseAndOpen(form.DestinationTree, user_home / "usb/new"));  // nothing inside
    EXPECT_TRUE(ArrowsOnlyWhereThereIsAFolderToOpen(form.DestinationTree, user_home / "usb"));
    FolderTree* to = form.DestinationTree;
    to->Places->setCurrentIndex(to->Places->findText("Data sets"));
    EXPECT_TRUE(ArrowsOnlyWhereThereIsAFolderToOpen(to, home.path()));
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      form.grab().save(QString(folder) + "/backup_tree_arrows.png");
  }
  {
    TZipper zipper(ui, home.path(), state.DataDir.string());
    zipper.show();
    SCOPED_TRACE("archiver");
    EXPECT_TRUE(ArrowsOnlyWhereThereIsAFolderToOpen(zipper.DestinationTree, user_home));
    EXPECT_TRUE(ArrowsOnlyWhereThereIsAFolderToOpen(zipper.DataSetTree, home.path(), true));
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      zipper.grab().save(QString(folder) + "/archiver_tree_arrows.png");
  }
  {
    TUnZipper unzipper(ui, home.path(), state.DataDir.string());
    unzipper.show();
    SCOPED_TRACE("restorer");
    EXPECT_TRUE(ArrowsOnlyWhereThereIsAFolderToOpen(unzipper.DataSetTree, home.path(), true));
  }
}

// Enter in a tree or a folder box starts nothing; on button 3, which has
// the focus when the window opens, it backs up.
TEST_F(FolderChoice, EnterStartsABackupOnlyFromTheButton) {
  struct Row {
    const char* name;
    std::function<QWidget*(TBackupForm&)> target;
    bool backs_up;
  };
  const std::vector<Row> rows = {
      {"the destination box", [](TBackupForm& f) -> QWidget* { return f.DestinationEdit; }, false},
      {"the data set box", [](TBackupForm& f) -> QWidget* { return f.DataSetEdit; }, false},
      {"the TO tree", [](TBackupForm& f) -> QWidget* { return f.DestinationTree->Tree; }, false},
      {"the FROM tree", [](TBackupForm& f) -> QWidget* { return f.DataSetTree->Tree; }, false},
      {"the TO places", [](TBackupForm& f) -> QWidget* { return f.DestinationTree->Places; },
       false},
      {"button 3", [](TBackupForm& f) -> QWidget* { return f.BackUpButton; }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(default_destination / "ZEPHA.QLZ");
    ui.shown.clear();
    TBackupForm form(state, ui);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.focusWidget(), form.BackUpButton);
    QWidget* target = row.target(form);
    target->setFocus();
    ASSERT_TRUE(target->hasFocus());
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter);  // the keypad's
    EXPECT_EQ(form.Logic().backed_up, row.backs_up);
    EXPECT_EQ(fs::exists(default_destination / "ZEPHA.QLZ"), row.backs_up);
    EXPECT_TRUE(form.isVisible());
    if (!row.backs_up) {
      EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    }
    ui.answers = {false, true};  // no copy and paste; leave without a backup
    form.DoneButtonClick();
  }
}

}  // namespace
}  // namespace quillo
