#pragma once
// A typist at the keyboard, handing keys to the program the way a desktop's
// window system does. Each key waits in the window system's queue while the
// program works (and lets only paints and timers run), and goes to the
// window that has the keys at the moment the program takes it, not at the
// moment it was typed. (QTest's key clicks go at once to a window named
// beforehand, which no desktop does.)
//
// The typist types the next key once the program has taken the one before
// from the queue; while the program works it takes none, and the typist
// types on, the keys waiting in the queue for the work to end. So however
// slow the machine, the keys come in the order and at the moments of the
// program's own work that the test means, never sooner or later.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <cstdint>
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

class Typist;

// The window system's queue of keys, as the typists fill it. A desktop
// always has a window for the keys; the tests' screen has none for a
// moment after the window with the keys goes, and Qt drops a key it takes
// then. Here such a key, and every key typed after it, waits until a window
// has the keys again, as on a desktop.
class KeyQueue {
 public:
  // Null when Qt lacks the entries the queue goes through.
  static KeyQueue* Instance() {
    static KeyQueue* queue = Make();
    return queue;
  }

  // `key` pressed and let go, queued for the window with the keys when
  // the program takes it.
  inline void Hand(Typist* by, const Keystroke& key);

  // A key waits for a window to have the keys.
  bool Holding() const { return !held_.empty(); }

  // A typist that goes leaves its keys in the queue, as typed.
  void Forget(const Typist* by) {
    for (std::deque<Queued>* keys : {&queued_, &held_})
      for (Queued& queued : *keys)
        if (queued.by == by) queued.by = nullptr;
  }

 private:
  // Qt's entries (not in its public headers): the window system's own
  // entry for a key from the keyboard, which the tests' screen delivers its
  // input through, and the handler each event the window system queued
  // passes on its way to the windows.
  using QueueKey = bool (*)(QWindow*, QEvent::Type, int, Qt::KeyboardModifiers, const QString&,
                            bool, ushort);
  using Process = void (*)(void*);
  using Install = void (*)(void*);

  // The start of each event Qt's window system queues: its kind, and
  // whether it came for no window in particular (typed, for the window
  // with the keys).
  struct EventHead {
    void* vtable;
    int type;
    int flags;
  };
  static constexpr int kKeyEvent = 0x100 | 0x0a;  // user input: a key
  static constexpr int kForNoWindow = 0x2;

  // Shaped as Qt's handler: a virtual destructor, then the call for each
  // event as it leaves the queue.
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual bool sendEvent(EventHead* event) {
      KeyQueue::Instance()->Take(event);
      return true;
    }
  };

  struct Queued {
    QPointer<Typist> by;
    Keystroke key;
    bool press;
  };

  static KeyQueue* Make() {
    auto entry = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
    auto queue_key = reinterpret_cast<QueueKey>(
        entry("_ZN22QWindowSystemInterface14handleKeyEventINS_20AsynchronousDeliveryEEEbP7QWindo"
              "wN6QEvent4TypeEi6QFlagsIN2Qt16KeyboardModifierEERK7QStringbt"));
    auto process = reinterpret_cast<Process>(
        entry("_ZN22QGuiApplicationPrivate24processWindowSystemEventEPN29QWindowSystemInterfaceP"
              "rivate17WindowSystemEventE"));
    auto install = reinterpret_cast<Install>(
        entry("_ZN29QWindowSystemInterfacePrivate31installWindowSystemEventHandlerEP25QWindowSy"
              "stemEventHandler"));
    if (!queue_key || !process || !install) return nullptr;
    // For the life of the program, as the application is.
    auto* made = new KeyQueue(queue_key, process);
    install(&made->handler_);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [made] { made->Release(); });
    return made;
  }

  KeyQueue(QueueKey queue_key, Process process) : queue_key_(queue_key), process_(process) {}

  void Queue(const Queued& queued) {
    queued_.push_back(queued);
    queue_key_(nullptr, queued.press ? QEvent::KeyPress : QEvent::KeyRelease, queued.key.key,
               queued.key.modifiers, queued.key.text, false, 1);
  }

  // The program takes the next event from the queue.
  inline void Take(EventHead* event);

  // The keys kept go back to the queue, in the order typed, once a window
  // has the keys and none of those typed after them is still in the queue.
  void Release() {
    if (held_.empty() || !queued_.empty() || !QGuiApplication::focusWindow()) return;
    std::deque<Queued> keys;
    keys.swap(held_);
    for (const Queued& queued : keys) Queue(queued);
  }

  QueueKey queue_key_;
  Process process_;
  Handler handler_;
  // In the window system's queue, in order; kept back from it.
  std::deque<Queued> queued_;
  std::deque<Queued> held_;
};

class Typist : public QObject {
 public:
  Typist() {
    EXPECT_NE(KeyQueue::Instance(), nullptr) << "Qt's window-system entries are missing";
    // The fastest the typist types; the keys go as the program takes them.
    pace_.setInterval(kFastestMs);
    QObject::connect(&pace_, &QTimer::timeout, this, [this] {
      ++turns_;
      Tick();
    });
    pace_.start();
  }
  ~Typist() override {
    if (KeyQueue* queue = KeyQueue::Instance()) queue->Forget(this);
  }

  // Types `keys` after those still to type: the first at once when the
  // program has taken the keys before, the others as it takes them.
  void Type(const std::vector<Keystroke>& keys) {
    typing_.insert(typing_.end(), keys.begin(), keys.end());
    Tick();
  }

  // Every key has been typed (not necessarily taken yet).
  bool Typed() const { return typing_.empty(); }

  // Every key typed has been taken from the window system's queue by the
  // program (and gone to a window, or to the program's keeper of keys).
  bool Taken() const { return Typed() && waiting_ == 0; }

 private:
  friend class KeyQueue;
  static constexpr int kFastestMs = 30;

  // A press or a release of the typist's has left the queue.
  void Took(bool press) {
    --waiting_;
    if (!press) return;
    // Whether the program takes no input is seen afresh from here.
    if (--presses_waiting_ > 0) waiting_since_ = turns_;
  }

  // Whether the next key may go now. Not while no window has the keys (the
  // queue holds them then); else once the program has taken the keys
  // before, or when a key has waited in the queue through a whole turn of
  // the program's event loop: the program takes no input, it is at work,
  // and the typist types on.
  bool MayTypeOn() const {
    KeyQueue* queue = KeyQueue::Instance();
    if (!queue || queue->Holding() || !QGuiApplication::focusWindow()) return false;
    return presses_waiting_ == 0 || turns_ - waiting_since_ >= 2;
  }

  void Tick() {
    if (!typing_.empty() && MayTypeOn()) {
      const Keystroke key = typing_.front();
      typing_.pop_front();
      if (presses_waiting_++ == 0) waiting_since_ = turns_;
      waiting_ += 2;
      KeyQueue::Instance()->Hand(this, key);
    }
    // The window system notices input it still holds whenever the program
    // next waits, as a desktop's does: after work that let only paints run,
    // the queue is looked at again.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
      dispatcher->wakeUp();
  }

  QTimer pace_;
  std::deque<Keystroke> typing_;
  // Turns of the program's event loop the typist has seen, and the one
  // since which a press has waited in the queue.
  int64_t turns_ = 0;
  int64_t waiting_since_ = 0;
  // How many of the typist's presses, and presses and releases, are in the
  // queue or kept back from it.
  int presses_waiting_ = 0;
  int waiting_ = 0;
};

inline void KeyQueue::Hand(Typist* by, const Keystroke& key) {
  Queue({by, key, true});
  Queue({by, key, false});
}

inline void KeyQueue::Take(EventHead* event) {
  if (event->type != kKeyEvent || !(event->flags & kForNoWindow) || queued_.empty()) {
    process_(event);
    return;
  }
  const Queued queued = queued_.front();
  queued_.pop_front();
  if (!held_.empty() || !QGuiApplication::focusWindow()) {
    // Qt would drop it: it waits for a window to have the keys.
    held_.push_back(queued);
    Release();
    return;
  }
  // Taken before the program acts on it: the key may start work that lets
  // the typist type on meanwhile.
  if (queued.by) queued.by->Took(queued.press);
  process_(event);
}

}  // namespace quillo::test
