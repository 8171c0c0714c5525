#pragma once
// Whether a question or message window shows its whole text: the label's
// word-wrapped text, at the label's width, fits in the label; the label lies
// inside the window and clear of its buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QWidget>
#include <functional>

#include "platform/window_helpers.h"

namespace quillo::test {

inline ::testing::AssertionResult ShowsWholeText(QWidget* window, QLabel* label) {
  const QString text = label->text().left(40);
  const int needed = label->heightForWidth(label->width());
  if (needed > label->height())
    return ::testing::AssertionFailure()
           << "\"" << text.toStdString() << "...\" needs " << needed << " pixels at width "
           << label->width() << ", the label has " << label->height();
  const QRect shown(label->mapTo(window, QPoint(0, 0)), label->size());
  if (!window->rect().contains(shown))
    return ::testing::AssertionFailure()
           << "\"" << text.toStdString() << "...\" lies outside its window: label at " << shown.y()
           << " + " << shown.height() << ", window " << window->height() << " high";
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
    if (at.intersects(shown))
      return ::testing::AssertionFailure()
             << "\"" << text.toStdString() << "...\" lies under the button "
             << button->text().toStdString();
  }
  return ::testing::AssertionSuccess();
}

// The programs keep their dialogs at the size they are shown at (the
// application-wide filter of KeepDialogsFixedSize); this does the same for
// the life of a test, and no longer.
class DialogsKeptFixed : public QObject {
 public:
  DialogsKeptFixed() { QCoreApplication::instance()->installEventFilter(this); }
  ~DialogsKeptFixed() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && qobject_cast<QDialog*>(widget) &&
          QByteArray(widget->metaObject()->className()).startsWith("quillo::"))
        FixDialogSize(widget);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace quillo::test
