#include "platform/window_helpers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QFont>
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

void PointAt(QAbstractButton* button) {
  // Once the window is laid out and shown, so the button's place is known.
  QTimer::singleShot(0, button,
                     [button] { QCursor::setPos(button->mapToGlobal(button->rect().center())); });
}

}  // namespace quillo
