#pragma once
// Answers the windows that come up modally while a test drives the program
// with the real shared dialogs: each window, once up, is handed to `answer`,
// which does what the user does (a key, a click). The answer runs from the
// event loop, never inside the timer's own call, so a window it opens in
// turn is answered as well. A window still up after its answer is handed
// over again; the busy window is left alone.
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quillo::test {

class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->inherits("quillo::TXWForm")) return;
    in_hand_.removeAll(QPointer<QWidget>());
    if (in_hand_.contains(modal)) return;  // its answer is still at work
    in_hand_.append(modal);
    QTimer::singleShot(0, modal, [this, modal] {
      answer_(modal);
      in_hand_.removeAll(modal);
    });
  }

  std::function<void(QWidget*)> answer_;
  QTimer timer_;
  QList<QPointer<QWidget>> in_hand_;
};

}  // namespace quillo::test
