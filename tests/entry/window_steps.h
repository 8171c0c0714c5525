#pragma once
// Helpers for driving the entry dialogs offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/support/qt_app.h"

namespace quillo::test {

// Key presses and focus changes reach a window only once it is active.
inline void Activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QCoreApplication::processEvents();  // what the window does once it has the focus
}

// Runs `step` once a modal window other than `opener` is up: the dialog a
// button of `opener` is about to open.
inline void WhenModalShows(std::function<void(QWidget*)> step, QWidget* opener) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step, opener]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == opener || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(modal);
  });
  timer->start();
}

}  // namespace quillo::test
