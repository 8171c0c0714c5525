#pragma once
// The mouse wheel turned over a widget as the window system delivers it: the
// event reaches the top-level window, which gives it to the widget under the
// pointer and lets it travel up to the parents that want it. A window that a
// modal window blocks does not get it.
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace quillo::test {

// `notches` > 0 turns the wheel towards the user (down the page), < 0 away.
inline void TurnWheel(QWidget* over, int notches,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* top = over->window();
  const QPointF local = over->mapTo(top, over->rect().center());
  QWheelEvent event(local, top->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches),
                    Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  // Handed over as the window system does (sendEvent would make it a
  // programmatic event, which Qt does not pass on to the parents).
  QSpontaneKeyEvent::setSpontaneous(&event);
  QCoreApplication::instance()->notify(top->windowHandle(), &event);
}

}  // namespace quillo::test
