#pragma once
// Helpers for driving the entry dialogs offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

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

// A step for WhenModalShows: types each of `texts` over the line edit named
// `edit_name` and presses Enter, noting in `open_after` whether the window
// stayed open; Escape closes it when it is open at the end.
inline std::function<void(QWidget*)> TypeEachWithEnter(const char* edit_name,
                                                       std::vector<std::string> texts,
                                                       std::vector<bool>& open_after) {
  return [edit_name, texts, &open_after](QWidget* window) {
    Activate(window);
    auto* edit = window->findChild<QLineEdit*>(edit_name);
    ASSERT_NE(edit, nullptr);
    for (const std::string& typed : texts) {
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromStdString(typed));
      QTest::keyClick(edit, Qt::Key_Return);
      open_after.push_back(window->isVisible());
    }
    if (window->isVisible()) QTest::keyClick(edit, Qt::Key_Escape);
  };
}

}  // namespace quillo::test
