#pragma once
// A typist at the keyboard: one key about every 30 ms, whatever the program
// is doing, handed to the program the way a desktop's window system does.
// Each key waits in the window system's queue while the program works (and
// lets only paints and timers run), and goes to the window that has the
// keys at the moment the program takes it, not at the moment it was typed.
// (QTest's key clicks go at once to a window named beforehand, which no
// desktop does.)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <initializer_list>
#include <vector>

namespace quillo::test {

// One key as typed: Qt's key, the modifiers held, the text it types.
struct Keystroke {
  int key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

// Keys by the names QKeySequence gives them ("Alt+F", "Down", "Return",
// "F9", "1", "/"); a letter without Shift types itself in lower case.
inline std::vector<Keystroke> Keys(std::initializer_list<const char*> names) {
  std::vector<Keystroke> keys;
  for (const char* name : names) {
    const QKeySequence sequence = QKeySequence::fromString(QString::fromLatin1(name));
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
      if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(modifiers & Qt::ShiftModifier ? key : key - Qt::Key_A + 'a');
      else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        text = QChar(key);
      else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
      else if (key == Qt::Key_Tab)
        text = QStringLiteral("\t");
      else if (key == Qt::Key_Escape)
        text = QChar(0x1b);
      else if (key == Qt::Key_Backspace)
        text = QStringLiteral("\b");
    }
    keys.push_back({key, modifiers, text});
  }
  return keys;
}

// Each character of `text` as typed, capitals with Shift.
inline std::vector<Keystroke> Text(const QString& text) {
  std::vector<Keystroke> keys;
  for (const QChar c : text) {
    const QChar upper = c.toUpper();
    if (upper >= QChar('A') && upper <= QChar('Z')) {
      keys.push_back({Qt::Key_A + (upper.unicode() - 'A'),
                      c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)});
    } else {
      keys.push_back({c.unicode(), Qt::NoModifier, QString(c)});
    }
  }
  return keys;
}

inline std::vector<Keystroke> operator+(std::vector<Keystroke> first,
                                        const std::vector<Keystroke>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

class Typist : public QObject {
 public:
  explicit Typist(int ms_per_key = 30) {
    pace_.setInterval(ms_per_key);
    QObject::connect(&pace_, &QTimer::timeout, this, [this] { Tick(); });
    pace_.start();
  }

  // Types `keys` after those still to type: the first now, the others one
  // a beat.
  void Type(const std::vector<Keystroke>& keys) {
    const bool idle = Typed();
    typing_.insert(typing_.end(), keys.begin(), keys.end());
    if (idle) Tick();
  }

  // Every key has been typed (not necessarily taken yet).
  bool Typed() const { return typing_.empty(); }

 private:
  // The window system's own entry for input from a keyboard: queued, for
  // the window with the keys when the program takes it. Not in Qt's public
  // headers; the offscreen platform delivers its input through it.
  using QueueKey = bool (*)(QWindow*, QEvent::Type, int, Qt::KeyboardModifiers, const QString&,
                            bool, ushort);
  static QueueKey Queue() {
    static const auto queue = reinterpret_cast<QueueKey>(
        dlsym(RTLD_DEFAULT,
              "_ZN22QWindowSystemInterface14handleKeyEventINS_20AsynchronousDeliveryEEEbP7QWindowN6"
              "QEvent4TypeEi6QFlagsIN2Qt16KeyboardModifierEERK7QStringbt"));
    return queue;
  }

  void Tick() {
    if (!typing_.empty()) {
      const Keystroke key = typing_.front();
      typing_.pop_front();
      QueueKey queue = Queue();
      EXPECT_NE(queue, nullptr) << "Qt's window-system key entry is missing";
      if (queue) {
        queue(nullptr, QEvent::KeyPress, key.key, key.modifiers, key.text, false, 1);
        queue(nullptr, QEvent::KeyRelease, key.key, key.modifiers, key.text, false, 1);
      }
    }
    // The window system notices input it still holds whenever the program
    // next waits, as a desktop's does: after work that let only paints run,
    // the queue is looked at again.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
      dispatcher->wakeUp();
  }

  QTimer pace_;
  std::deque<Keystroke> typing_;
};

}  // namespace quillo::test
