// What is typed into the name field of a file or folder window is what the
// window takes. Enter chooses the path the field holds, whatever rows of the
// window's list are selected when it comes: Qt's list may still hold the row
// of a folder typed on past, which it only selected once it had read that
// folder. What the input method composes (a dead key's accented letter)
// goes into the field while the list of names it offers is up, as into any
// field. A folder typed where a file is wanted and Enter leave no list of
// names over the window, and a save window offers its name again.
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
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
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

  // Enter as the window system hands it on: to the list while it is up.
  void Enter() {
    QWidget* to = Names()->isVisible() ? static_cast<QWidget*>(Names()) : field;
    QTest::keyClick(to, Qt::Key_Return);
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

}  // namespace
}  // namespace quillo
