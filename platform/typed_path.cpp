#include "platform/typed_path.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace quillo {
namespace {

// The names Qt gives the parts of its file window.
constexpr char kNameField[] = "fileNameEdit";
constexpr char kList[] = "listView";

// The file window whose name field `watched` is, or whose list of names
// offered as one types: that list takes the keys while it is open and hands
// them on to the field itself.
QFileDialog* FileWindowTyping(QObject* watched) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (!field) {
    field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field || !field->completer() || field->completer()->popup() != watched) return nullptr;
  }
  if (field->objectName() != QLatin1String(kNameField)) return nullptr;
  return qobject_cast<QFileDialog*>(field->window());
}

class EnterFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (QFileDialog* dialog = FileWindowTyping(watched)) LeaveSelectedWhatIsTyped(dialog);
    return false;
  }
};

}  // namespace

void ChooseTypedPathOnEnter() {
  static QPointer<EnterFilter> filter;
  if (filter || !qApp) return;
  filter = new EnterFilter(qApp);
  qApp->installEventFilter(filter);
}

void LeaveSelectedWhatIsTyped(QFileDialog* dialog) {
  auto* field = dialog->findChild<QLineEdit*>(kNameField);
  auto* list = dialog->findChild<QAbstractItemView*>(kList);
  if (!field || !list || !list->selectionModel()) return;
  const QString text = field->text();
  // Several names in quotes are read by Qt alone.
  if (text.isEmpty() || text.contains(QLatin1Char('"'))) return;
  const QString named = QDir::cleanPath(dialog->directory().absoluteFilePath(text));
  QItemSelectionModel* selection = list->selectionModel();
  for (const QModelIndex& row : selection->selectedRows()) {
    const QString path = row.data(QFileSystemModel::FilePathRole).toString();
    if (QDir::cleanPath(path) != named)
      selection->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  }
}

}  // namespace quillo
