// Enter in the name field of a file or folder window chooses the path the
// field holds, whatever rows of the window's list are selected when it comes:
// Qt's list may still hold the row of a folder typed on past, which it only
// selected once it had read that folder.
#include "platform/typed_path.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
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
    ChooseTypedPathOnEnter();
    fs::create_directories(dir_ / "home");
    fs::create_directories(backups_);
    std::ofstream(backups_ / "SAMPLE.QLZ") << "backup";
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

}  // namespace
}  // namespace quillo
