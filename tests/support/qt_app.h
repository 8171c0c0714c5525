#pragma once
// One QApplication for the window tests of a test program (offscreen).
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

namespace quillo::test {

// How long a window test waits for the state it needs before it gives up:
// long enough for the slowest, busiest machine the suite runs on, so that
// slowness only makes a test slower. Only a test that fails waits it out.
inline constexpr int kPatienceMs = 60000;

inline QApplication& EnsureQtApp() {
  static int argc = 1;
  static char name[] = "quillo-tests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: tearing Qt down in the exit handlers crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs `step` once the next modal window is up (the caller then opens it).
inline void WhenModalShows(std::function<void(QWidget*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(modal);
  });
  timer->start();
}

// Types `text` key by key; letters outside ASCII (which QTest's key table
// lacks) come as key events carrying their text, as a keyboard sends them.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128)
      QTest::keyClick(widget, static_cast<char>(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

}  // namespace quillo::test
