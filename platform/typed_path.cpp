#include "platform/typed_path.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

#include "platform/window_helpers.h"
#include "platform/window_trace.h"

namespace quillo {
namespace {

// The names Qt gives the parts of its file window.
constexpr char kNameField[] = "fileNameEdit";
constexpr char kList[] = "listView";

// The name a save window offered when it opened.
constexpr char kOfferedName[] = "quilloOfferedName";

// The selection of the list of names whose picks are watched.
constexpr char kPicksWatched[] = "quilloPicksWatched";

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

// A row picked in the list of names: Qt has just put its own text for it
// into the field; the field shows the path as `PickedPathText` writes it.
void ShowPicked(QLineEdit* field, const QModelIndex& row) {
  auto* dialog = qobject_cast<QFileDialog*>(field->window());
  if (!row.isValid() || !dialog || !field->completer()) return;
  const QString text =
      PickedPathText(row.data(QFileSystemModel::FilePathRole).toString(),
                     dialog->directory().absolutePath(), field->completer()->completionPrefix());
  if (field->text() != text) field->setText(text);
}

// The list of names of a file window's field comes up. Its own handlers,
// which put Qt's text into the field, were connected when the list was
// made, so these run after them. A list given a new model gets a new
// selection, watched again.
void WatchPicks(QLineEdit* field, QAbstractItemView* names) {
  QItemSelectionModel* selection = names->selectionModel();
  if (!selection || names->property(kPicksWatched).value<QObject*>() == selection) return;
  names->setProperty(kPicksWatched, QVariant::fromValue<QObject*>(selection));
  QObject::connect(selection, &QItemSelectionModel::selectionChanged, field,
                   [field](const QItemSelection& selected) {
                     if (!selected.isEmpty()) ShowPicked(field, selected.indexes().constFirst());
                   });
  QObject::connect(names, &QAbstractItemView::clicked, field,
                   [field](const QModelIndex& row) { ShowPicked(field, row); });
}

// Tab in the list of names: the field holds what it completes to, and
// keeps the keys.
void TabInNames(QFileDialog* dialog, QLineEdit* field) {
  const TabCompletion completion = CompleteAtTab(dialog);
  QCompleter* completer = field->completer();
  if (completion.list_goes) completer->popup()->hide();
  if (completion.text == field->text()) return;
  field->setText(completion.text);
  if (!completion.list_goes) {
    // The list offers what the longer text begins.
    completer->setCompletionPrefix(completion.text);
    completer->complete();
  }
}

// Enter on a path the window would not take: the window says why, naming
// the path whole, and stays up with the path as typed.
bool RefusedAtEnter(QFileDialog* dialog) {
  const QString why = WhyNotTaken(dialog);
  if (why.isEmpty()) return false;
  if (auto* field = dialog->findChild<QLineEdit*>(kNameField))
    if (QCompleter* completer = field->completer(); completer && completer->popup()->isVisible())
      completer->popup()->hide();
  TraceWindowEvent("MESSAGE", why);
  QMessageBox box(QMessageBox::Warning, dialog->windowTitle(), why, QMessageBox::Ok, dialog);
  OpenAsMessage(&box);
  box.exec();
  return true;
}

// The longest beginning `a` and `b` share.
QString SharedBeginning(const QString& a, const QString& b) {
  qsizetype length = 0;
  while (length < a.size() && length < b.size() && a[length] == b[length]) ++length;
  return a.left(length);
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
        if (QLineEdit* field = FieldOfNameList(watched); field && FileWindowTyping(watched))
          WatchPicks(field, static_cast<QAbstractItemView*>(watched));
        return false;
      case QEvent::KeyPress: {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        if (key == Qt::Key_Tab && !(press->modifiers() & ~Qt::KeypadModifier)) {
          // Only in the list of names: Tab in the field alone moves on.
          QLineEdit* field = FieldOfNameList(watched);
          QFileDialog* dialog = field ? FileWindowTyping(watched) : nullptr;
          if (!dialog || !static_cast<QWidget*>(watched)->isVisible()) return false;
          TabInNames(dialog, field);
          return true;
        }
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (QFileDialog* dialog = FileWindowTyping(watched)) {
          LeaveSelectedWhatIsTyped(dialog);
          if (RefusedAtEnter(dialog)) return true;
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

QString PickedPathText(const QString& picked, const QString& shown_folder, const QString& typed) {
  if (typed.startsWith(QLatin1Char('/')) || typed.startsWith(QLatin1Char('~'))) return picked;
  const QString inside =
      shown_folder.endsWith(QLatin1Char('/')) ? shown_folder : shown_folder + QLatin1Char('/');
  if (picked.size() > inside.size() && picked.startsWith(inside)) return picked.mid(inside.size());
  return picked;
}

TabCompletion CompleteAtTab(const QFileDialog* dialog) {
  TabCompletion completion;
  const auto* field = dialog->findChild<QLineEdit*>(kNameField);
  if (!field) return completion;
  completion.text = field->text();
  QCompleter* completer = field->completer();
  if (!completer) return completion;
  // A row picked there (Down, Up) is taken, as Enter would take it.
  QAbstractItemView* names = completer->popup();
  const QModelIndex picked = names->isVisible() ? names->currentIndex() : QModelIndex();
  if (picked.isValid() && names->selectionModel()->isSelected(picked)) {
    completion.text =
        PickedPathText(picked.data(QFileSystemModel::FilePathRole).toString(),
                       dialog->directory().absolutePath(), completer->completionPrefix());
    completion.list_goes = true;
    return completion;
  }
  // Else as far as every name offered agrees, as a shell completes; the
  // only name offered is completed whole.
  const QAbstractItemModel* offered = completer->completionModel();
  const int rows = offered->rowCount();
  if (rows == 0) return completion;
  QString shared;
  for (int row = 0; row < rows; ++row) {
    const QString name = offered->index(row, 0).data(QFileSystemModel::FileNameRole).toString();
    shared = row == 0 ? name : SharedBeginning(shared, name);
  }
  const qsizetype last = completion.text.lastIndexOf(QLatin1Char('/')) + 1;
  const QString begun = completion.text.mid(last);
  if (shared.size() > begun.size() && shared.startsWith(begun))
    completion.text = completion.text.left(last) + shared;
  completion.list_goes = rows == 1;
  return completion;
}

QString WhyNotTaken(const QFileDialog* dialog) {
  const auto* field = dialog->findChild<QLineEdit*>(kNameField);
  if (!field) return {};
  const QString typed = field->text();
  // ".." goes up a folder; a save window takes a new name.
  if (typed.isEmpty() || typed == QLatin1String("..")) return {};
  const QFileDialog::FileMode mode = dialog->fileMode();
  if (mode == QFileDialog::AnyFile) return {};
  for (const QString& path : dialog->selectedFiles()) {
    const QFileInfo file(path);
    const QString named = QDir::toNativeSeparators(path);
    if (mode == QFileDialog::Directory) {
      if (!file.exists())
        return named + QStringLiteral(
                           "\nFolder not found.\nPlease verify the correct folder name "
                           "was given.");
      if (!file.isDir())
        return named + QStringLiteral("\nis a file, not a folder: this window takes a folder.\n") +
               QStringLiteral("The folder that holds it is ") +
               QDir::toNativeSeparators(file.absolutePath()) + QLatin1Char('.');
      return {};
    }
    if (!file.exists())
      return named + QStringLiteral(
                         "\nFile not found.\nPlease verify the correct folder and file "
                         "name were given.");
  }
  return {};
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
