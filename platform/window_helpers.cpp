#include "platform/window_helpers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLayout>
#include <QTimer>
#include <QWidget>

#include "core/text/cp1252.h"

namespace quillo {

QString DisplayText(const std::string& text) {
  QString shown = FromCp1252(text);
  shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

void ApplyLargeFont(QWidget* window) {
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setBold(true);
  window->setFont(font);
}

void InstallFontSubstitutes() {
  const QStringList present = QFontDatabase::families();
  auto substitute = [&present](const QString& windows_name, QFontDatabase::SystemFont kind) {
    if (present.contains(windows_name, Qt::CaseInsensitive)) return;
    QFont::insertSubstitution(windows_name, QFontDatabase::systemFont(kind).family());
  };
  for (const char* name : {"Arial", "MS Sans Serif", "System", "Tahoma", "Verdana"})
    substitute(QString::fromLatin1(name), QFontDatabase::GeneralFont);
  substitute(QStringLiteral("Courier New"), QFontDatabase::FixedFont);
}

namespace {

class FixedDialogSizes : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      // The program's own dialogs; Qt's (a file chooser) stay as Qt makes them.
      if (widget->isWindow() && qobject_cast<QDialog*>(widget) &&
          QByteArray(widget->metaObject()->className()).startsWith("quillo::"))
        FixDialogSize(widget);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void FixDialogSize(QWidget* dialog) {
  if (dialog->property("sizeable").toBool() || dialog->isMaximized()) return;
  if (dialog->minimumSize() == dialog->maximumSize()) return;  // fixed already
  QLayout* layout = dialog->layout();
  if (layout && dialog->size() == dialog->sizeHint()) {
    // Sized by its content: it keeps following it (a longer message, a
    // refilled grid) without the user resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    dialog->setFixedSize(dialog->size());
  }
}

void KeepDialogsFixedSize() {
  if (QCoreApplication* app = QCoreApplication::instance())
    app->installEventFilter(new FixedDialogSizes(app));
}

void PointAt(QAbstractButton* button) {
  // Once the window is laid out and shown, so the button's place is known.
  QTimer::singleShot(0, button,
                     [button] { QCursor::setPos(button->mapToGlobal(button->rect().center())); });
}

}  // namespace quillo
