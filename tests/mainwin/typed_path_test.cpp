// What is typed into the name field of a file or folder window is what the
// window takes. Enter chooses the path the field holds, whatever rows of the
// window's list are selected when it comes: Qt's list may still hold the row
// of a folder typed on past, which it only selected once it had read that
// folder. What the input method composes (a dead key's accented letter)
// goes into the field while the list of names it offers is up, as into any
// field. A folder typed where a file is wanted and Enter leave no list of
// names over the window, and a save window offers its name again. A name
// picked in the list of names shows its path in the field, the folder the
// window shows as well; Tab there completes and leaves the keys in the
// field; a path the window does not take is named whole in what it says.
#include "platform/typed_path.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

QString Text(const fs::path& path) {
  return QString::fromStdString(path.string());
}

// Paths one a line, as a failure shows them.
std::string Lines(const QStringList& paths) {
  return paths.join('\n').toStdString();
}

struct FileWindow {
  QFileDialog dialog;
  QLineEdit* field = nullptr;
  QAbstractItemView* list = nullptr;
  QFileSystemModel* model = nullptr;

  FileWindow(const fs::path& start, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
      : dialog(nullptr, "Files", Text(start)) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    field = dialog.findChild<QLineEdit*>("fileNameEdit");
    list = dialog.findChild<QAbstractItemView*>("listView");
    model = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
  }

  // The row of `path` selected, as Qt's list selects what is typed.
  void Select(const fs::path& path) {
    const QModelIndex row = model->index(Text(path));
    ASSERT_TRUE(row.isValid()) << path;
    list->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  // The list of names the field offers as one types.
  QAbstractItemView* Names() const { return field->completer()->popup(); }

  // `text` typed over what the field holds, key by key, and the list of
  // names it offers up once the window has read the folder.
  void TypeOfferingNames(const QString& text) {
    ShowWindow();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Names()->isVisible(); }, 10000))
        << "no list of names for " << text.toStdString();
  }

  // A key as the window system hands it on: to the list while it is up.
  void Key(Qt::Key key) {
    QWidget* to = Names()->isVisible() ? static_cast<QWidget*>(Names()) : field;
    QTest::keyClick(to, key);
  }

  void Enter() { Key(Qt::Key_Return); }

  // `text` typed on, where the keys go; a letter no key of its own types
  // comes as the keyboard's input gives it, with its text.
  void TypeOn(const QString& text) {
    for (const QChar letter : text) {
      QWidget* to = Names()->isVisible() ? static_cast<QWidget*>(Names()) : field;
      if (letter.unicode() < 0x80) {
        QTest::keyClick(to, char(letter.unicode()));
      } else {
        QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(letter), Qt::NoModifier);
      }
    }
  }

  // The list of names up, offering `count` names once the window has read
  // their folder.
  void WaitForNames(int count) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Names()->isVisible() && Names()->model()->rowCount() == count; }, 10000))
        << Names()->model()->rowCount() << " names offered";
  }

  void ShowWindow() {
    if (dialog.isVisible()) return;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }

  QStringList Selected() const {
    QStringList paths;
    for (const QModelIndex& row : list->selectionModel()->selectedRows())
      paths << row.data(QFileSystemModel::FilePathRole).toString();
    return paths;
  }
};

// What the window said while `act` ran: the text of each message that came
// up, answered with OK.
QStringList SaidWhile(const std::function<void()>& act) {
  QStringList said;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&said] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    said << box->text();
    box->accept();
  });
  answer.start(10);
  act();
  QTest::qWait(50);
  return said;
}

TEST(PickedPathText, APickedPathShowsWholeUnlessItIsANameInTheFolderShown) {
  const struct {
    const char* picked;
    const char* shown;
    const char* typed;
    const char* text;
  } cases[] = {
      // The folder the window shows, picked from the folder above it.
      {"/d/home/SAMPLE", "/d/home/SAMPLE", "/d/home/SA", "/d/home/SAMPLE"},
      {"/d/home/SAMPLE", "/d/home/SAMPLE", "../SA", "/d/home/SAMPLE"},
      // A folder whose name begins with the shown folder's name.
      {"/d/home/SAMPLES", "/d/home/SAMPLE", "/d/home/SA", "/d/home/SAMPLES"},
      {"/d/home/SAMPLES", "/d/home/SAMPLE", "../SA", "/d/home/SAMPLES"},
      {"/d/home/SAMPLE2/Birds", "/d/home/SAMPLE", "../SAMPLE2/B", "/d/home/SAMPLE2/Birds"},
      // A name in the folder shown stays one; a path typed whole stays whole.
      {"/d/home/SAMPLE/Birds", "/d/home/SAMPLE", "Bi", "Birds"},
      {"/d/home/SAMPLE/Birds/2024", "/d/home/SAMPLE", "Birds/2", "Birds/2024"},
      {"/d/home/SAMPLE/Birds", "/d/home/SAMPLE", "/d/home/SAMPLE/Bi", "/d/home/SAMPLE/Birds"},
      {"/u/Documents", "/u", "~/Do", "/u/Documents"},
      {"/home", "/", "ho", "home"},
      {"/", "/", "/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picked) + " in " + c.shown + " for " + c.typed);
    EXPECT_EQ(PickedPathText(c.picked, c.shown, c.typed).toStdString(), c.text);
  }
}

class TypedPath : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQtApp();
    WatchFileWindows();
    fs::create_directories(dir_ / "home");
    fs::create_directories(backups_);
    std::ofstream(backups_ / "SAMPLE.QLZ") << "backup";
    std::ofstream(backups_ / "\xc3\x89T\xc3\x89.QLZ") << "backup";  // ÉTÉ.QLZ
  }

  test::TempDir dir_;
  const fs::path backups_ = dir_ / "elsewhere" / "backups";
};

TEST_F(TypedPath, EnterChoosesThePathTypedOverAFolderRowLeftSelected) {
  struct Case {
    const char* window;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
    fs::path typed;
  };
  const Case cases[] = {
      {"open", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, backups_ / "SAMPLE.QLZ"},
      {"save", QFileDialog::AnyFile, QFileDialog::AcceptSave, backups_ / "NEW.QLZ"},
      {"folder", QFileDialog::Directory, QFileDialog::AcceptOpen, backups_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    FileWindow window(dir_ / "home", c.mode, c.accept);
    ASSERT_NE(window.field, nullptr);
    ASSERT_NE(window.model, nullptr);
    window.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.dialog));
    window.field->setFocus();
    window.field->setText(Text(c.typed));
    // A folder of the path, as Qt's list selects it once it has read it.
    window.Select(dir_ / "elsewhere");
    ASSERT_TRUE(window.Selected().contains(Text(dir_ / "elsewhere")));
    QTest::keyClick(window.field, Qt::Key_Return);
    EXPECT_EQ(window.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(window.dialog.isVisible());
    EXPECT_EQ(Lines(window.dialog.selectedFiles()), c.typed.string());
  }
}

TEST_F(TypedPath, TheRowTheFieldNamesStaysSelected) {
  FileWindow window(backups_, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
  ASSERT_NE(window.model, nullptr);
  window.dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.dialog));
  const fs::path file = backups_ / "SAMPLE.QLZ";
  window.field->setText("SAMPLE.QLZ");
  window.Select(file);
  window.Select(dir_ / "elsewhere");
  LeaveSelectedWhatIsTyped(&window.dialog);
  EXPECT_EQ(Lines(window.Selected()), file.string());
  // An empty field leaves the list as it is: what is selected there is
  // what the user chose.
  window.field->clear();
  window.Select(dir_ / "elsewhere");
  LeaveSelectedWhatIsTyped(&window.dialog);
  EXPECT_EQ(window.Selected().size(), 2);
}

TEST_F(TypedPath, WhatTheInputMethodComposesGoesIntoTheFieldWhileItsListOfNamesIsUp) {
  const QString folder = Text(backups_) + "/";
  const struct {
    const char* window;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
  } cases[] = {
      {"open", QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
      {"save", QFileDialog::AnyFile, QFileDialog::AcceptSave},
      {"folder", QFileDialog::Directory, QFileDialog::AcceptOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    FileWindow window(dir_ / "home", c.mode, c.accept);
    ASSERT_NE(window.field, nullptr);
    window.TypeOfferingNames(folder);
    QAbstractItemView* names = window.Names();
    // The list has the keys: asked whether it takes text, it answers as the
    // field does, so the input method composes a dead key with the letter
    // after it instead of passing it on bare.
    for (QObject* asked : {static_cast<QObject*>(names), QGuiApplication::focusObject()}) {
      if (!asked) continue;
      QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
      QCoreApplication::sendEvent(asked, &query);
      EXPECT_TRUE(query.value(Qt::ImEnabled).toBool()) << asked->metaObject()->className();
      EXPECT_EQ(query.value(Qt::ImHints).toInt(), int(window.field->inputMethodHints()));
    }
    // What it composed goes into the field once, as typed; the list does not
    // take it for a search of its own and put one of its names in instead.
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("\xc3\x89"));  // É
    QCoreApplication::sendEvent(names, &composed);
    EXPECT_EQ(window.field->text().toStdString(),
              (folder + QString::fromUtf8("\xc3\x89")).toStdString());
    window.dialog.reject();
  }
}

TEST_F(TypedPath, AFolderTypedWhereAFileIsWantedLeavesNoListOfNamesOverTheWindow) {
  const struct {
    const char* window;
    QFileDialog::AcceptMode accept;
    const char* offered;
  } cases[] = {
      {"open", QFileDialog::AcceptOpen, ""},
      {"save offering a name", QFileDialog::AcceptSave, "report.htm"},
      {"save offering none", QFileDialog::AcceptSave, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    FileWindow window(
        dir_ / "home",
        c.accept == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile,
        c.accept);
    ASSERT_NE(window.field, nullptr);
    if (*c.offered) window.dialog.selectFile(c.offered);
    window.TypeOfferingNames(Text(backups_));
    window.Enter();
    // The window opens the folder and stays up, with its list of names gone:
    // the next Esc closes the window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.dialog.directory().absolutePath() == Text(backups_); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Names()->isVisible(); }, 5000))
        << "the list of names stays over the window";
    EXPECT_TRUE(window.dialog.isVisible());
    // The field no longer names the folder: it offers the window's name
    // again, or says what it wants.
    EXPECT_EQ(window.field->text().toStdString(), std::string(c.offered));
    EXPECT_EQ(window.field->placeholderText().toStdString(), std::string(kNameFieldHint));
    if (c.accept == QFileDialog::AcceptSave) {
      auto* buttons = window.dialog.findChild<QDialogButtonBox*>("buttonBox");
      ASSERT_NE(buttons, nullptr);
      EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->isEnabled(), *c.offered != '\0');
    }
    if (*c.offered) {
      // The next Enter saves the offered name in that folder.
      window.Enter();
      EXPECT_EQ(window.dialog.result(), QDialog::Accepted);
      EXPECT_EQ(Lines(window.dialog.selectedFiles()), (backups_ / c.offered).string());
    } else {
      QTest::keyClick(window.field, Qt::Key_Escape);
      EXPECT_FALSE(window.dialog.isVisible());
    }
  }
}

// The list of names offers the folders of `.../home` beginning "SA" while
// the window shows one of them, SAMPLE: picking it (or its neighbour
// SAMPLES) shows its path, and what is typed next goes on from there.
class PickedNames : public TypedPath {
 protected:
  void SetUp() override {
    TypedPath::SetUp();
    fs::create_directories(shown_);
    fs::create_directories(neighbour_);
    std::ofstream(shown_ / "No\xc3\xabl.STR") << "stream";  // Noël.STR
  }

  const fs::path home_ = dir_ / "home";
  const fs::path shown_ = home_ / "SAMPLE";
  const fs::path neighbour_ = home_ / "SAMPLES";
};

TEST_F(PickedNames, DownOnTheFolderShownKeepsItsPathAndWhatIsTypedNextGoesOnFromIt) {
  const struct {
    const char* window;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
    const char* then;  // typed after the folder picked, UTF-8
  } cases[] = {
      {"open", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "No\xc3\xabl.STR"},
      {"save", QFileDialog::AnyFile, QFileDialog::AcceptSave, "No\xc3\xabl 2024.STR"},
      {"folder", QFileDialog::Directory, QFileDialog::AcceptOpen, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    FileWindow window(shown_, c.mode, c.accept);
    ASSERT_NE(window.field, nullptr);
    window.TypeOfferingNames(Text(home_) + "/SA");
    window.WaitForNames(2);
    window.Key(Qt::Key_Down);
    EXPECT_EQ(window.field->text().toStdString(), shown_.string());
    window.Key(Qt::Key_Down);
    EXPECT_EQ(window.field->text().toStdString(), neighbour_.string());
    window.Key(Qt::Key_Up);
    EXPECT_EQ(window.field->text().toStdString(), shown_.string());
    if (*c.then) window.TypeOn("/" + QString::fromUtf8(c.then));
    window.Enter();
    EXPECT_EQ(window.dialog.result(), QDialog::Accepted);
    const fs::path chosen = *c.then ? shown_ / c.then : shown_;
    EXPECT_EQ(Lines(window.dialog.selectedFiles()), chosen.string());
  }
}

TEST_F(PickedNames, ANameClickedInTheListShowsItsPath) {
  FileWindow window(shown_, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
  ASSERT_NE(window.field, nullptr);
  window.TypeOfferingNames(Text(home_) + "/SA");
  QAbstractItemView* names = window.Names();
  ASSERT_GE(names->model()->rowCount(), 1);
  const QModelIndex first = names->model()->index(0, 0);
  QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualRect(first).center());
  EXPECT_EQ(window.field->text().toStdString(), shown_.string());
  window.dialog.reject();
}

TEST_F(PickedNames, TabInTheListOfNamesCompletesAndTheKeysStayInTheField) {
  FileWindow window(shown_, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
  ASSERT_NE(window.field, nullptr);
  // No name picked: as far as SAMPLE and SAMPLES agree; the list stays.
  window.TypeOfferingNames(Text(home_) + "/SA");
  window.WaitForNames(2);
  window.Key(Qt::Key_Tab);
  EXPECT_EQ(window.field->text().toStdString(), shown_.string());
  EXPECT_EQ(QApplication::focusWidget(), window.field);
  EXPECT_TRUE(window.Names()->isVisible());
  // A name picked: Tab takes it, and the list goes.
  window.Key(Qt::Key_Down);
  window.Key(Qt::Key_Down);
  window.Key(Qt::Key_Tab);
  EXPECT_EQ(window.field->text().toStdString(), neighbour_.string());
  EXPECT_EQ(QApplication::focusWidget(), window.field);
  EXPECT_FALSE(window.Names()->isVisible());
  // What is typed next goes on in the field.
  window.TypeOn("/x");
  EXPECT_EQ(window.field->text().toStdString(), (neighbour_ / "x").string());
  // The only name offered is completed whole, and the list goes.
  window.field->clear();
  window.TypeOfferingNames(Text(dir_ / "elsewhere") + "/ba");
  window.Key(Qt::Key_Tab);
  EXPECT_EQ(window.field->text().toStdString(), backups_.string());
  EXPECT_EQ(QApplication::focusWidget(), window.field);
  EXPECT_FALSE(window.Names()->isVisible());
  // With no list up, Tab moves on as in any window.
  window.Key(Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), window.field);
  window.dialog.reject();
}

TEST_F(TypedPath, APathNotTakenIsNamedWholeInWhatTheWindowSays) {
  const fs::path missing_folder = dir_ / "nowhere";
  const struct {
    const char* what;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
    std::string typed;
    std::string said;  // empty: taken
  } cases[] = {
      {"a file missing from the folder shown", QFileDialog::ExistingFile, QFileDialog::AcceptOpen,
       "MISSING.QLZ",
       (backups_ / "MISSING.QLZ").string() +
           "\nFile not found.\nPlease verify the correct folder and file name were given."},
      {"a file in a folder that is not there", QFileDialog::ExistingFile, QFileDialog::AcceptOpen,
       (missing_folder / "SAMPLE.QLZ").string(),
       (missing_folder / "SAMPLE.QLZ").string() +
           "\nFile not found.\nPlease verify the correct folder and file name were given."},
      {"a file where a folder is wanted", QFileDialog::Directory, QFileDialog::AcceptOpen,
       "SAMPLE.QLZ",
       (backups_ / "SAMPLE.QLZ").string() +
           "\nis a file, not a folder: this window takes a folder.\nThe folder that holds it is " +
           backups_.string() + "."},
      {"a folder that is not there", QFileDialog::Directory, QFileDialog::AcceptOpen,
       missing_folder.string(),
       missing_folder.string() +
           "\nFolder not found.\nPlease verify the correct folder name was given."},
      {"a file there", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "SAMPLE.QLZ", ""},
      {"a folder there", QFileDialog::Directory, QFileDialog::AcceptOpen, backups_.string(), ""},
      {"a new file's name", QFileDialog::AnyFile, QFileDialog::AcceptSave, "NEW.QLZ", ""},
      {"the folder above", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "..", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileWindow window(backups_, c.mode, c.accept);
    ASSERT_NE(window.field, nullptr);
    window.field->setText(QString::fromStdString(c.typed));
    EXPECT_EQ(WhyNotTaken(&window.dialog).toStdString(), c.said);
  }
}

TEST_F(TypedPath, EnterOnAPathNotTakenSaysWhyAndTheWindowStaysUpWithThePath) {
  const struct {
    const char* window;
    QFileDialog::FileMode mode;
    fs::path typed;
    const char* said;
  } cases[] = {
      {"open", QFileDialog::ExistingFile, backups_ / "MISSING.QLZ", "File not found."},
      {"folder", QFileDialog::Directory, backups_ / "SAMPLE.QLZ", "is a file, not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    FileWindow window(dir_ / "home", c.mode, QFileDialog::AcceptOpen);
    ASSERT_NE(window.field, nullptr);
    window.ShowWindow();
    window.field->setFocus();
    window.field->setText(Text(c.typed));
    const QStringList said = SaidWhile([&] { QTest::keyClick(window.field, Qt::Key_Return); });
    // Said once, in our words only: Qt's own message would follow ours.
    ASSERT_EQ(said.size(), 1) << Lines(said);
    EXPECT_TRUE(said[0].startsWith(Text(c.typed) + "\n")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(c.said)) << said[0].toStdString();
    EXPECT_TRUE(window.dialog.isVisible());
    EXPECT_EQ(window.field->text().toStdString(), c.typed.string());
    window.dialog.reject();
  }
}

}  // namespace
}  // namespace quillo
