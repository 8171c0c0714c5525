#include "platform/typed_path.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace quillo {
namespace {

// The names Qt gives the parts of its file window.
constexpr char kNameField[] = "fileNameEdit";
constexpr char kList[] = "listView";

// The name a save window offered when it opened.
constexpr char kOfferedName[] = "quilloOfferedName";

// The file window whose name field `watched` is, or whose list of names
// offered as one types: that list takes the keys while it is open and hands
// them on to the field itself.
QFileDialog* FileWindowTyping(QObject* watched) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (!field) field = FieldOfNameList(watched);
  if (!field || field->objectName() != QLatin1String(kNameField)) return nullptr;
  return qobject_cast<QFileDialog*>(field->window());
}

bool WantsAFile(const QFileDialog* dialog) {
  return dialog->fileMode() != QFileDialog::Directory;
}

// A file window comes up: a save window keeps the name it offers, and a
// field that wants a file says so while it is empty.
void Opened(QFileDialog* dialog) {
  auto* field = dialog->findChild<QLineEdit*>(kNameField);
  if (!field || !WantsAFile(dialog)) return;
  field->setPlaceholderText(QString::fromLatin1(kNameFieldHint));
  if (dialog->acceptMode() == QFileDialog::AcceptSave)
    dialog->setProperty(kOfferedName, field->text());
}

// After an Enter that opened the folder typed (`typed`) and left the window
// up: the list of names offered for what had been typed goes, since it
// would stand over the window, empty, and take the next Esc. In a window
// that wants a file the field no longer names that folder (an open window
// empties it, a save window kept it and greyed Save); a save window offers
// its name again, so that Save saves it in that folder. A field typed into
// since is left as it is.
void AfterEnter(QFileDialog* dialog, const QString& typed, const QString& folder_before) {
  auto* field = dialog->findChild<QLineEdit*>(kNameField);
  if (!field || !dialog->isVisible() || dialog->directory().absolutePath() == folder_before) return;
  if (!field->text().isEmpty() && field->text() != typed) return;
  if (QCompleter* completer = field->completer(); completer && completer->popup()->isVisible())
    completer->popup()->hide();
  if (!WantsAFile(dialog)) return;
  const QString offered = dialog->property(kOfferedName).toString();
  field->setText(offered);
  field->selectAll();
}

class FileWindowFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::InputMethodQuery:
      case QEvent::InputMethod:
        // The list hands the field its keys; the input method's questions
        // and what it composes are the field's as well. Only a file window's
        // list, and only while it is up: other fields' lists are left as Qt
        // makes them.
        if (auto* names = qobject_cast<QWidget*>(watched); names && names->isVisible())
          if (QLineEdit* field = FieldOfNameList(watched); field && FileWindowTyping(watched)) {
            QCoreApplication::sendEvent(field, event);
            return true;
          }
        return false;
      case QEvent::Show:
        if (auto* dialog = qobject_cast<QFileDialog*>(watched)) Opened(dialog);
        return false;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (QFileDialog* dialog = FileWindowTyping(watched)) {
          LeaveSelectedWhatIsTyped(dialog);
          // Once the window has taken the Enter.
          const auto* field = dialog->findChild<QLineEdit*>(kNameField);
          QMetaObject::invokeMethod(
              dialog,
              [dialog = QPointer<QFileDialog>(dialog), typed = field ? field->text() : QString(),
               before = dialog->directory().absolutePath()] {
                if (dialog) AfterEnter(dialog, typed, before);
              },
              Qt::QueuedConnection);
        }
        return false;
      }
      default:
        return false;
    }
  }
};

}  // namespace

void WatchFileWindows() {
  static QPointer<FileWindowFilter> filter;
  if (filter || !qApp) return;
  filter = new FileWindowFilter(qApp);
  qApp->installEventFilter(filter);
}

QLineEdit* FieldOfNameList(const QObject* list) {
  auto* popup = qobject_cast<const QAbstractItemView*>(list);
  if (!popup || !popup->isWindow()) return nullptr;
  auto* field = qobject_cast<QLineEdit*>(popup->focusProxy());
  if (!field || !field->completer() || field->completer()->popup() != popup) return nullptr;
  return field;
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
