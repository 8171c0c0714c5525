#include "platform/typed_ahead_keys.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/typed_letters.h"
#include "platform/typed_path.h"
#include "platform/window_helpers.h"
#include "platform/window_system_focus.h"
#include "platform/window_system_keys.h"
#include "platform/window_trace.h"

// Qt's own entry for a key the window system hands to a window (its test
// library types through it too): the key goes through the shortcuts, the
// open menu and the modal windows exactly as a typed one does.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorepeat = false,
                                    ushort count = 1);

namespace quillo {
namespace {

constexpr char kHoldsKeys[] = "quilloHoldsKeysWhileUp";
constexpr char kWatched[] = "quilloHidingWatched";

// How long kept keys wait for the window system to give the keys to the
// window in front before they are handed to it all the same.
constexpr int kFocusWaitMs = 300;

// How soon kept keys are tried again while the program still works.
constexpr int kRetryMs = 10;

// How long a key sent back to the program may take to reach a window
// before the next one goes all the same: a dead key, or a key that a
// window the program has just closed was to take, never reaches one.
constexpr int kDispatchWaitMs = 50;

// How long a key sent back through the X server may take to come back
// while the program waits for the user.
constexpr int kFlightWaitMs = 500;

// How long a message or question waits, after it comes up and after each key
// typed meanwhile, before it takes a key: a typist's run of keys goes on for
// a moment after it is up, and those keys were meant for what it broke off.
constexpr qint64 kQuietMs = kQuestionQuietMs;

// A button worked by its letter clicks this long after at the latest.
constexpr qint64 kClickMs = 1000;

// A window the window system makes active within this long of the program
// putting another in front is handing the keys back where they were (a
// desktop does so when a dialog closes just before a window opens); later,
// it is the user's own choice of window.
constexpr qint64 kSettleMs = 500;

// How often in that moment the window system's choice is put right.
constexpr int kPutRightTimes = 3;

struct TypedKey {
  int key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

// A key waiting for the window it is meant for: as the X server sent it,
// or, where there is no X server, as Qt told it.
struct KeptKey {
  std::optional<WindowSystemKey> sent;
  TypedKey told{};
  // Typed while the program worked, and passed on by the busy window for
  // the window in front once the work is done.
  bool typed_during_work = false;
  // The window that was in front when that work began.
  QPointer<QWidget> behind;
  // Typed while the busy window was up: it goes to the busy window first
  // (Esc and Alt+C stop the work). Keys typed before it came up wait for
  // what the work brings.
  bool for_busy = false;
};

// Where a key the busy window passed on waits: after the keys typed before
// it, before those typed after it on their way to the busy window.
bool OnItsWayToTheBusyWindow(const KeptKey& key) {
  return key.for_busy && !key.typed_during_work;
}

// The keys that press a window's focused or default button, or its Cancel.
bool IsButtonKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
         key == Qt::Key_Select || key == Qt::Key_Escape;
}

// Windows and dialogs; menus, tips and the like come and go without the keys.
bool TakesKeys(const QWidget* widget) {
  const Qt::WindowType type = widget->windowType();
  return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

bool HoldsKeys(const QWidget* window) {
  return window && window->property(kHoldsKeys).toBool();
}

QWidget* WidgetOf(const QWindow* window) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  const auto it = std::find_if(windows.begin(), windows.end(), [window](const QWidget* widget) {
    return widget->windowHandle() == window;
  });
  return it == windows.end() ? nullptr : *it;
}

// Besides the characters, the keys a field or a list takes.
constexpr Qt::Key kEditingKeys[] = {
    Qt::Key_Backspace, Qt::Key_Return,   Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Up,
    Qt::Key_Down,      Qt::Key_Left,     Qt::Key_Right, Qt::Key_Home,   Qt::Key_End,
    Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_Tab,   Qt::Key_Delete};

// The keys a modal window that opens in front of the one that had the keys
// may be sent before the window system gives it the keys: what a field takes
// as typed (letters, digits, the characters typed without Shift, Space), the
// editing keys, and Alt with a letter or digit. Ctrl and the function keys
// are left to the window system. (Characters typed with Shift other than
// capitals can't be told apart here from the key beneath them.)
QList<QKeySequence> CaughtKeys() {
  QList<QKeySequence> keys;
  for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) {
    if (key >= 'a' && key <= 'z') continue;  // no key codes of their own
    keys << QKeySequence(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) keys << QKeySequence(Qt::SHIFT | Qt::Key(key));
  }
  for (int key : {int(Qt::Key_0), int(Qt::Key_1), int(Qt::Key_2), int(Qt::Key_3), int(Qt::Key_4),
                  int(Qt::Key_5), int(Qt::Key_6), int(Qt::Key_7), int(Qt::Key_8), int(Qt::Key_9),
                  int(Qt::Key_Period), int(Qt::Key_Slash), int(Qt::Key_Minus), int(Qt::Key_Enter)})
    keys << QKeySequence(Qt::KeypadModifier | Qt::Key(key));
  for (Qt::Key key : kEditingKeys) keys << QKeySequence(key);
  keys << QKeySequence(Qt::SHIFT | Qt::Key_Backtab);
  // A button's or a field's letter: the window beneath is blocked, so its
  // own letters can't work meanwhile.
  for (int key = Qt::Key_0; key <= Qt::Key_9; ++key) keys << QKeySequence(Qt::ALT | Qt::Key(key));
  for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) keys << QKeySequence(Qt::ALT | Qt::Key(key));
  return keys;
}

bool IsCaughtKey(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return true;
  if (key == Qt::Key_Backtab) return true;
  if (modifiers & Qt::ShiftModifier) return false;
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return true;
  return std::find(std::begin(kEditingKeys), std::end(kEditingKeys), key) != std::end(kEditingKeys);
}

// The character a caught key types.
QString TextOf(int key, Qt::KeyboardModifiers modifiers) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return QString(QChar(modifiers & Qt::ShiftModifier ? key : key - Qt::Key_A + 'a'));
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return QString(QChar(key));
  switch (key) {
    case Qt::Key_Backspace:
      return QStringLiteral("\b");
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("\r");
    case Qt::Key_Escape:
      return QString(QChar(0x1b));
    case Qt::Key_Tab:
      return QStringLiteral("\t");
    default:
      return {};
  }
}

class KeyKeeper : public QObject {
 public:
  static KeyKeeper* Current() { return instance_; }

  static KeyKeeper& Instance() {
    if (!instance_) instance_ = new KeyKeeper;
    return *instance_;
  }

  void Keep(KeptKey key) {
    keys_.push_back(std::move(key));
    Deliver();
  }

  // A key the busy window does not take: it waits, in the order typed, for
  // the window in front once the work is done.
  void PassOn(const QKeyEvent& event) {
    KeptKey kept;
    kept.typed_during_work = true;
    kept.behind = behind_;
    if (x_ && current_ && current_->keycode == event.nativeScanCode()) {
      kept.sent = *current_;
      // Its release waits with it.
      const uint8_t keycode = current_->keycode;
      const auto release = std::find_if(keys_.begin(), keys_.end(), [keycode](const KeptKey& k) {
        return OnItsWayToTheBusyWindow(k) && k.sent && !k.sent->press && k.sent->keycode == keycode;
      });
      if (release != keys_.end())
        release->typed_during_work = true, release->behind = behind_;
      else
        held_keycodes_.insert(keycode);
    } else {
      kept.told = {event.key(), event.modifiers(), event.text()};
    }
    keys_.insert(std::find_if(keys_.begin(), keys_.end(), OnItsWayToTheBusyWindow),
                 std::move(kept));
  }

  void Follow(QWidget* window) {
    if (!window || !TakesKeys(window) || HoldsKeys(window)) return;
    if (history_.empty() || history_.back() != window) TraceWindowEvent("FRONT", TraceName(window));
    Remember(window);
    changed_front_.start();
  }

  // The window the keys are for: the one put in front last that is still
  // up and not blocked by a modal window.
  QWidget* Front() const {
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
      if (StillUp(*it) && !BlockedByModal(*it)) return *it;
    return nullptr;
  }

  void DropPending() {
    keys_.clear();
    held_keycodes_.clear();
    // Keys on their way back from the X server go when they come.
    discard_ = in_flight_;
    EndDispatch();
    // The next modal window to show, at once, is the message or question.
    question_pending_.start();
    if (draining_) return;
    draining_ = true;
    // The window system hands over what it holds (the input typed while
    // the work ran, and what it has not yet passed on), and it is dropped.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
      dispatcher->wakeUp();
    QGuiApplication::sync();
    draining_ = false;
    keys_.clear();
  }

  // Work lets events run: nothing kept is handed on meanwhile.
  void Pump(QEventLoop::ProcessEventsFlags more) {
    ++pumping_;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | more);
    --pumping_;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Shortcut:
        if (watched == catcher_) {
          Caught(static_cast<QShortcutEvent*>(event)->key());
          return true;
        }
        // A key sent back worked a shortcut: it is done.
        if (awaiting_) ReachedWindow();
        if (guard_buttons_ && qobject_cast<QAbstractButton*>(watched)) {
          TraceWindowEvent("KEY", "typed during the work, kept from a button of " +
                                      TraceName(static_cast<QWidget*>(watched)->window()));
          return true;
        }
        // A key handed on here worked a shortcut: the keys that come
        // from now on are the window system's.
        injecting_.reset();
        // A button worked by its letter goes down and clicks a moment
        // later: what it opens takes the keys typed meanwhile.
        if (auto* button = qobject_cast<QAbstractButton*>(watched);
            button && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
          clicking_ = button;
          clicking_since_.start();
        }
        return false;
      case QEvent::Show:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
          Shown(static_cast<QWidget*>(watched));
        return false;
      case QEvent::Hide:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            !event->spontaneous())
          Hidden(static_cast<QWidget*>(watched));
        return false;
      case QEvent::WindowActivate:
        if (watched->isWidgetType() && event->spontaneous())
          Activated(static_cast<QWidget*>(watched));
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        if (!watched->isWindowType() || !event->spontaneous()) return false;
        // A click made before a message came up is as stale as a key.
        if (draining_) return true;
        if (ClickTooSoon(event->type())) return true;
        // The window the user clicks is the one the keys are for.
        if (event->type() == QEvent::MouseButtonPress)
          if (QWidget* window = WidgetOf(static_cast<QWindow*>(watched)); Candidate(window))
            Follow(window);
        return false;
      case QEvent::InputMethod:
        // A key sent back made a letter with the keys before it (a dead key).
        if (awaiting_) ReachedWindow();
        return false;
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (KeptFromAButton(watched, static_cast<QKeyEvent*>(event))) return true;
        if (x_) return KeyReachingWidget(watched, static_cast<QKeyEvent*>(event));
        if (watched->isWindowType() && event->spontaneous())
          return KeyAtWindow(static_cast<QWindow*>(watched), static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::ShortcutOverride && catcher_) {
          // A key sent straight to a control of a window that is not
          // blocked is that control's: the catcher takes only what the
          // window system sends to a blocked window.
          auto* key = static_cast<QKeyEvent*>(event);
          if (IsCaughtKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
          }
        }
        return false;
      default:
        return false;
    }
  }

 private:
  enum class Route { kPass, kKeep, kDrop };

  KeyKeeper() : QObject(qApp) {
    qApp->installEventFilter(this);
    changed_front_.start();
    x_ =
        WatchWindowSystemKeys([this](const WindowSystemKey& key) { return FromWindowSystem(key); });
    if (x_) {
      relay_ = new QWindow;
      relay_->create();
    }
    flight_wait_.setSingleShot(true);
    connect(&flight_wait_, &QTimer::timeout, this, [this] {
      // Work holds the input back: the key is still on its way.
      if (pumping_ > 0 || BusyUp()) {
        if (in_flight_ > 0) flight_wait_.start(kFlightWaitMs);
        return;
      }
      if (in_flight_ == 0) return;
      TraceWindowEvent("KEY", QStringLiteral("%1 sent back never came").arg(in_flight_));
      in_flight_ = 0;
      discard_ = 0;
      Deliver();
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      if (catching_ && focus && focus == catching_->windowHandle()) StopCatching();
      if (!keys_.empty()) retry_.start(0);
    });
    focus_wait_.setSingleShot(true);
    connect(&focus_wait_, &QTimer::timeout, this, [this] {
      waited_out_ = true;
      retry_.start(0);
    });
    // Kept keys go when the program is back waiting for the user; a timer
    // that fires while work lets events run tries again a moment later.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { Deliver(); });
    dispatch_wait_.setSingleShot(true);
    connect(&dispatch_wait_, &QTimer::timeout, this, [this] {
      EndDispatch();
      Deliver();
    });
  }

  // The window in front once `going` is gone (which the program has hidden
  // and the window system not yet): the one put in front last that the
  // modal window on top then, if any, does not block.
  QWidget* FrontWithout(const QWindow* going) const {
    auto up = [going](const QWidget* w) {
      return StillUp(w) && (!going || w->windowHandle() != going);
    };
    const QWidget* modal = nullptr;
    for (auto it = history_.rbegin(); it != history_.rend() && !modal; ++it)
      if (up(*it) && (*it)->isModal()) modal = *it;
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
      if (!up(*it)) continue;
      const QWidget* w = *it;
      while (modal && w && w != modal) w = w->parentWidget();
      if (!modal || w) return *it;
    }
    return nullptr;
  }

  bool Candidate(const QWidget* window) const {
    return StillUp(window) && TakesKeys(window) && !HoldsKeys(window) && !BlockedByModal(window);
  }

  bool BusyUp() const { return busy_ && busy_->isVisible(); }

  // The program is at work: the busy window is up, or work lets events
  // run.
  bool Working() const { return BusyUp() || pumping_ > 0; }

  // A button worked by its letter has gone down and not yet clicked.
  bool Clicking() const {
    return clicking_ && clicking_->isDown() && clicking_since_.elapsed() < kClickMs;
  }

  // A message or question is up.
  bool Asking() const { return question_ && question_->isVisible(); }

  // A message or question takes no click until the user could have read
  // it: the second click of a double click on Cancel comes a moment after
  // the first has stopped the work, and would close the stop message unread.
  // The release of a click kept from it goes with it.
  bool ClickTooSoon(QEvent::Type type) {
    if (type == QEvent::MouseButtonRelease) return std::exchange(click_dropped_, false);
    if (!Asking() || question_up_.elapsed() >= kQuietMs) return false;
    if (type != QEvent::Wheel) click_dropped_ = true;
    TraceWindowEvent("MOUSE", "click before it could be read, kept from " + TraceName(question_));
    return true;
  }

  // Whether the message or question up takes a key of this kind now. It
  // takes none until no key has come for a moment since it came up: the
  // typist's keys up to then were meant for what it broke off (a Y or an N
  // among them would answer it), and they are dropped. From the first key
  // it takes, it takes them all.
  bool QuestionTakes(QEvent::Type type) {
    if (!Asking() || listening_) return true;
    const bool quiet = quiet_.elapsed() >= kQuietMs;
    if (type == QEvent::KeyPress) {
      if (quiet)
        listening_ = true;
      else
        quiet_.start();
    }
    return type != QEvent::KeyRelease && quiet;
  }

  void Remember(QWidget* window) {
    std::erase_if(history_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    history_.push_back(window);
  }

  void Shown(QWidget* window) {
    WatchHiding(window);
    if (HoldsKeys(window)) {
      // The keys typed while it is up that it does not take are for the
      // window that comes after the work; the window in front now is the
      // one the work was started from.
      behind_ = Front();
      busy_ = window;
      // Started by a button of that window worked by its letter: the keys
      // kept since (typed while the button went down) were typed before the
      // user could see what the work would bring, and press no button of
      // that window either.
      if (clicking_ && clicking_->window() == behind_ && clicking_since_.elapsed() < kClickMs)
        for (KeptKey& key : keys_)
          if (!key.for_busy) key.behind = behind_;
      return;
    }
    if (!TakesKeys(window) || window->testAttribute(Qt::WA_ShowWithoutActivating)) return;
    Follow(window);
    StopCatching();
    if (window->isModal()) {
      if (!x_) StartCatching(window);
      if (question_pending_.isValid() && question_pending_.elapsed() < kSettleMs) {
        question_pending_.invalidate();
        question_ = window;
        listening_ = false;
        quiet_.start();
        question_up_.start();
      }
    }
  }

  // The window system is told of a hidden window after the program has
  // dropped it: `window` is followed from then on. What follows its hiding
  // waits until the hiding is over: a window may hide while the dialog it
  // belongs to is being destroyed, and nothing may be made active then.
  void WatchHiding(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || handle->property(kWatched).toBool()) return;
    handle->setProperty(kWatched, true);
    connect(handle, &QWindow::visibleChanged, this,
            [this, handle, widget = QPointer<QWidget>(window)](bool visible) {
              if (visible) return;
              const QWindow* focus = QGuiApplication::focusWindow();
              if (focus && focus != handle) return;
              // A window closed as the dialog it belongs to is destroyed:
              // nothing is made active until that is over.
              if (BeingDestroyed(widget)) {
                QMetaObject::invokeMethod(
                    this, [this, going = QPointer<QWindow>(handle)] { Hiding(going); },
                    Qt::QueuedConnection);
                return;
              }
              Hiding(handle);
            });
  }

  // A window that had the keys has gone, and the window system may not yet
  // know. The window beneath takes them: the window system would otherwise
  // send the keys typed until it has chosen one itself to no window of the
  // program. `going` is null once the window is destroyed.
  void Hiding(const QWindow* going) {
    const QWindow* focus = QGuiApplication::focusWindow();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
    // Another window has the keys by now.
    if (focus && focus != going && focus->isVisible()) return;
    // An open menu has the keys; a window made active now would shut it.
    if (QApplication::activePopupWidget()) return;
    QWidget* beneath = FrontWithout(going);
    if (!StillUp(beneath)) return;
    QApplication::setActiveWindow(beneath);
    beneath->activateWindow();
    HoldWindowSystemFocus(beneath);
  }

  void Hidden(QWidget* window) {
    if (window == catching_) StopCatching();
    if (window == question_) question_ = nullptr;
    // Shown again, it is waited for afresh.
    if (window == asked_) {
      asked_ = nullptr;
      waited_out_ = false;
      focus_wait_.stop();
    }
    if (window == busy_) {
      // Back from the work: what was typed meanwhile goes on.
      retry_.start(0);
    }
    // The window system now chooses a window to give the keys to, and may
    // choose another than the one the closed window was opened from: for a
    // moment its choice is put right, not followed.
    if (TakesKeys(window)) {
      changed_front_.start();
      put_right_ = 0;
    }
    // Nothing left up to take them.
    if (!Front() && !BusyUp()) keys_.clear();
  }

  void Activated(QWidget* window) {
    QWidget* front = Front();
    if (window == front || !Candidate(window)) return;
    if (changed_front_.elapsed() < kSettleMs) {
      // Just after the program opened or closed a window, the window
      // system gave the keys to a window of its own choosing (the one it
      // last gave them to, or the owner it knows of): they go back to the
      // window in front, which the user sees and types for. A few times
      // at most, should the window system insist; never while a menu is
      // open, which that would shut.
      if (QApplication::activePopupWidget()) return;
      TraceWindowEvent("PUT-RIGHT", TraceName(window) + " -> " + TraceName(front));
      if (front && put_right_++ < kPutRightTimes) BringToFront(front);
      return;
    }
    Follow(window);
  }

  // Without an X server to take the keys from (the tests' screen): keys
  // typed before a modal window opening in front has the keys go to the
  // window that had them, which the modal window blocks: the window system
  // then drops them. A shortcut of the opening window that holds for the
  // whole program is the one thing that still sees them.
  void StartCatching(QWidget* window) {
    catching_ = window;
    catcher_ = new QShortcut(window);
    catcher_->setContext(Qt::ApplicationShortcut);
    catcher_->setKeys(CaughtKeys());
  }

  void StopCatching() {
    delete catcher_;
    catcher_ = nullptr;
    catching_ = nullptr;
  }

  void Caught(const QKeySequence& sequence) {
    // A key handed on here is on its way to its window: kept again, it
    // would be handed on again without end.
    if (!catching_ || sequence.isEmpty() || draining_ || injecting_) return;
    const int key = sequence[0].key();
    const Qt::KeyboardModifiers modifiers =
        sequence[0].keyboardModifiers() &
        (Qt::ShiftModifier | Qt::KeypadModifier | Qt::AltModifier);
    if (!QuestionTakes(QEvent::KeyPress)) return;
    TraceKey(key, modifiers, "caught for", catching_);
    KeptKey kept;
    kept.told = {key, modifiers, modifiers & Qt::AltModifier ? QString() : TextOf(key, modifiers)};
    Keep(std::move(kept));
  }

  Route RouteOf(QWidget* target) const {
    if (draining_) return Route::kDrop;
    // An open menu takes the keys itself, after those kept.
    if (QApplication::activePopupWidget()) return keys_.empty() ? Route::kPass : Route::kKeep;
    if (BusyUp()) return target == busy_ ? Route::kPass : Route::kKeep;
    if (!keys_.empty() || Clicking()) return Route::kKeep;
    QWidget* front = Front();
    if (!front) return Route::kPass;
    // A window the program has turned off while it works on it takes its
    // keys once it is on again.
    if (target != front || !front->isEnabled()) return Route::kKeep;
    // Just put in front, it has not yet been given the keys: they wait for
    // it, so its own letters and keys work on them.
    if (QGuiApplication::focusWindow() != front->windowHandle() &&
        changed_front_.elapsed() < kSettleMs)
      return Route::kKeep;
    return Route::kPass;
  }

  // The window the next key is for: the busy window while the work runs,
  // else the window in front.
  QWidget* Target() const { return BusyUp() ? busy_.data() : Front(); }

  // Whether a key the X server brings may go to Qt as it is: nothing waits
  // before it, and the window it is for has the keys (Qt sends a key to
  // the window that has them, whatever window the server sent it to).
  bool PassesNow() const {
    if (!keys_.empty() || in_flight_ > 0 || awaiting_) return false;
    if (QApplication::activePopupWidget()) return true;
    QWidget* target = Target();
    if (!target) return true;
    if (target != busy_ && (pumping_ > 0 || Clicking() || !target->isEnabled())) return false;
    return QGuiApplication::focusWindow() == target->windowHandle();
  }

  // Every key the X server sends comes here first. A key goes to Qt at
  // once when nothing waits before it and its window has the keys;
  // otherwise it waits, in the order typed, until the window it is for
  // can take it, and is sent back to the program then (Deliver). So no
  // key overtakes another, and Qt tells each as the keyboard made it.
  bool FromWindowSystem(const WindowSystemKey& key) {
    if (key.sent_back) {
      if (in_flight_ > 0) --in_flight_;
      if (in_flight_ == 0) flight_wait_.stop();
      if (discard_ > 0) {
        --discard_;
        return true;
      }
      current_ = key;
      awaiting_ = true;
      guard_buttons_ = guard_next_;
      dispatch_wait_.start(kDispatchWaitMs);
      return false;
    }
    if (!key.press) {
      // The release of a key dropped is dropped; that of a key held over
      // the work is held with it.
      if (dropped_keycodes_.erase(key.keycode)) return true;
      if (held_keycodes_.erase(key.keycode)) {
        KeptKey kept;
        kept.sent = key;
        kept.typed_during_work = true;
        kept.behind = behind_;
        keys_.insert(std::find_if(keys_.begin(), keys_.end(), OnItsWayToTheBusyWindow),
                     std::move(kept));
        return true;
      }
    }
    if (draining_ || (key.press && !QuestionTakes(QEvent::KeyPress))) {
      if (key.press) dropped_keycodes_.insert(key.keycode);
      TraceSent(key, "dropped", Target());
      return true;
    }
    if (PassesNow()) {
      // Until it has done its work at its window (it may open the next),
      // the keys typed after it wait.
      current_ = key;
      awaiting_ = true;
      guard_buttons_ = false;
      dispatch_wait_.start(kDispatchWaitMs);
      return false;
    }
    TraceSent(key, "kept for", Target());
    KeptKey kept;
    kept.sent = key;
    // Should the work end before it reaches the busy window, it is a key
    // typed during the work all the same.
    if (BusyUp()) {
      kept.behind = behind_;
      kept.for_busy = true;
    }
    Keep(std::move(kept));
    return true;
  }

  // A key that reached a control, with an X server: it came the one way,
  // through FromWindowSystem. The key that Deliver sent back has reached
  // its window; once it has done its work there, the next one goes.
  // Typed while the work ran, a key that would press a button of the
  // window the work was started from: the user could not see what it would
  // do, and it is dropped.
  bool KeptFromAButton(QObject* watched, QKeyEvent* key) {
    if (!guard_buttons_ || key->type() == QEvent::ShortcutOverride || !IsButtonKey(key->key()) ||
        !(qobject_cast<QAbstractButton*>(watched) || qobject_cast<QDialog*>(watched)))
      return false;
    TraceWindowEvent("KEY", "typed during the work, kept from a button of " +
                                TraceName(static_cast<QWidget*>(watched)->window()));
    key->accept();
    return true;
  }

  bool KeyReachingWidget(QObject* watched, QKeyEvent* key) {
    if (awaiting_ && current_ && key->nativeScanCode() == current_->keycode) ReachedWindow();
    return false;
  }

  // The key sent back is at its window: the next goes once this one's
  // work there is done (or from within a window it opens).
  void ReachedWindow() { dispatch_wait_.start(0); }

  void EndDispatch() {
    awaiting_ = false;
    guard_buttons_ = false;
    dispatch_wait_.stop();
  }

  bool KeyAtWindow(QWindow* window, QKeyEvent* key) {
    if (injecting_ && key->key() == injecting_->second) {
      // A key handed on here.
      if (key->type() == injecting_->first) injecting_.reset();
      return false;
    }
    // While a message or question is up, the keys of the typing that ran
    // into it are dropped, wherever they were sent.
    if (!QuestionTakes(key->type())) {
      if (key->type() == QEvent::KeyPress)
        TraceKey(key->key(), key->modifiers(), "dropped at", WidgetOf(window));
      key->accept();
      return true;
    }
    const Route route = RouteOf(WidgetOf(window));
    if (key->type() == QEvent::KeyPress)
      TraceKey(key->key(), key->modifiers(),
               route == Route::kPass   ? "taken at"
               : route == Route::kKeep ? "kept at"
                                       : "dropped at",
               WidgetOf(window));
    switch (key->type()) {
      case QEvent::ShortcutOverride:
        // A key kept works no shortcut now; nor does one that the catcher
        // would take from the window it was sent to.
        if (route != Route::kPass || (catcher_ && IsCaughtKey(key->key(), key->modifiers()))) {
          key->accept();
          return true;
        }
        return false;
      case QEvent::KeyPress:
        if (route == Route::kKeep) {
          KeptKey kept;
          kept.told = {key->key(), key->modifiers(), key->text()};
          Keep(std::move(kept));
        }
        return route != Route::kPass;
      default:
        // Releases are sent with the keys handed on.
        return route != Route::kPass;
    }
  }

  // The next key that may go now: while the work runs, the first typed
  // for the busy window; else the first.
  std::deque<KeptKey>::iterator NextKey() {
    if (!BusyUp()) return keys_.begin();
    return std::find_if(keys_.begin(), keys_.end(), OnItsWayToTheBusyWindow);
  }

  void Deliver() {
    while (!keys_.empty()) {
      if (draining_ || in_flight_ > 0 || awaiting_) return;
      if (pumping_ > 0 && !BusyUp()) {
        retry_.start(kRetryMs);
        return;
      }
      const auto next = NextKey();
      if (next == keys_.end()) return;  // held for after the work
      QWindow* to = nullptr;
      QWidget* target = nullptr;
      if (QWidget* menu = QApplication::activePopupWidget(); menu && !BusyUp()) {
        to = menu->windowHandle();
      } else {
        target = Target();
        if (!target) return;
        // A button its letter pressed clicks a moment later: what it opens
        // takes the keys that follow.
        if (target != busy_ && (!target->isEnabled() || Clicking())) {
          retry_.start(kRetryMs);
          return;
        }
        // After the window's own work on getting the keys (a field that
        // selects its text), so the kept keys come after it. A wait given
        // up was for the window asked then, never for one that came since.
        const bool waited_out = waited_out_ && asked_ == target;
        if (QGuiApplication::focusWindow() != target->windowHandle() && !waited_out) {
          if (asked_ != target) {
            asked_ = target;
            waited_out_ = false;
            focus_wait_.start(kFocusWaitMs);
            if (target == busy_)
              HoldWindowSystemFocus(target);
            else
              BringToFront(target);
          }
          return;
        }
        if (waited_out && QGuiApplication::focusWindow() != target->windowHandle())
          HoldWindowSystemFocus(target);
        to = target->windowHandle();
      }
      KeptKey kept = std::move(*next);
      keys_.erase(next);
      // Typed while work ran, for the window the work was started from: it
      // types there, but presses none of its buttons.
      const bool guard = kept.behind && target && target == kept.behind;
      if (kept.sent && kept.sent->press && !KeyMeansNowWhatItMeant(*kept.sent)) {
        // The keyboard's mapping gave its key code another meaning while
        // it waited (a program typing letters the keyboard lacks maps each
        // onto a spare key for a moment): it goes on as the keyboard
        // library read it when it came, and its release with it.
        const KeyAsRead read = ReadingOf(*kept.sent);
        TraceSent(*kept.sent, "remapped since it was typed, handed on for",
                  target ? target : WidgetOf(to));
        read_keycodes_.insert(kept.sent->keycode);
        kept.told = {read.key, read.modifiers, read.text};
        kept.sent.reset();
      } else if (kept.sent && !kept.sent->press && read_keycodes_.erase(kept.sent->keycode)) {
        continue;
      }
      if (kept.sent) {
        TraceSent(*kept.sent, "sent back for", target ? target : WidgetOf(to));
        // Addressed to a window of the keeper's own, which lives as long
        // as the program: one that closes meanwhile would lose the key.
        // Qt hands it to the window that has the keys, `to`'s by now.
        if (SendKeyBack(*kept.sent, relay_)) {
          ++in_flight_;
          guard_next_ = guard;
          flight_wait_.start(kFlightWaitMs);
          return;
        }
        continue;
      }
      QPointer<QWindow> receiver(to);
      guard_buttons_ = guard;
      HandOn(to, kept.told);
      guard_buttons_ = false;
      if (!receiver || !receiver->isVisible()) {
        // The key closed its window. The program carries on from there (a
        // dialog's caller, work that opens the next window) once this
        // returns: the next key waits for it.
        retry_.start(0);
        return;
      }
    }
    asked_ = nullptr;
    waited_out_ = false;
    focus_wait_.stop();
  }

  // What became of a key, and at or for which window, for the window trace.
  static void TraceKey(int key, Qt::KeyboardModifiers modifiers, const char* what,
                       const QWidget* window) {
    if (!TracingWindows()) return;
    TraceWindowEvent("KEY", QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString() +
                                ' ' + what + ' ' + TraceName(window));
  }

  // The same for a key as the X server sent it, by its key code.
  static void TraceSent(const WindowSystemKey& key, const char* what, const QWidget* window) {
    if (!TracingWindows()) return;
    TraceWindowEvent(
        "KEY",
        QStringLiteral("code %1 %2 %3 %4%5")
            .arg(key.keycode)
            .arg(key.press ? "press" : "release", what, TraceName(window),
                 key.press ? QStringLiteral(" (read as 0x%1)").arg(key.keysym, 0, 16) : QString()));
  }

  void HandOn(QWindow* to, const TypedKey& typed) {
    TraceKey(typed.key, typed.modifiers, "handed to", WidgetOf(to));
    QPointer<QWindow> window(to);
    injecting_ = std::pair{QEvent::KeyPress, typed.key};
    qt_handleKeyEvent(window, QEvent::KeyPress, typed.key, typed.modifiers, typed.text);
    injecting_.reset();
    if (!window) return;
    injecting_ = std::pair{QEvent::KeyRelease, typed.key};
    qt_handleKeyEvent(window, QEvent::KeyRelease, typed.key, typed.modifiers, typed.text);
    injecting_.reset();
  }

  static inline QPointer<KeyKeeper> instance_;

  // Keys come from the X server, before Qt reads them.
  bool x_ = false;
  std::deque<KeptKey> keys_;
  // Keys sent back to the program and not yet come back; of those, how
  // many to drop when they come (a message opened meanwhile).
  int in_flight_ = 0;
  int discard_ = 0;
  // A key sent back has come to Qt and not yet done its work at its
  // window; whether it may press a button there.
  bool awaiting_ = false;
  bool guard_next_ = false;
  bool guard_buttons_ = false;
  // The X server's key that went to Qt last: the busy window passes it on.
  std::optional<WindowSystemKey> current_;
  // Key codes whose press was dropped, or held over the work, until their
  // release comes.
  std::set<uint8_t> dropped_keycodes_;
  // Key codes whose press was handed on as it was read when it came,
  // until their release comes.
  std::set<uint8_t> read_keycodes_;
  std::set<uint8_t> held_keycodes_;
  // Windows in the order the program (or the user's click) put them in
  // front; the last one still up takes the keys.
  std::vector<QPointer<QWidget>> history_;
  QElapsedTimer changed_front_;
  // How often the window system's own choice of window was put right since
  // a window closed.
  int put_right_ = 0;
  QPointer<QWidget> busy_;
  // The window in front when the busy window came up.
  QPointer<QWidget> behind_;
  int pumping_ = 0;
  // A message or question is about to open: what comes is dropped.
  bool draining_ = false;
  QPointer<QWidget> catching_;
  QPointer<QShortcut> catcher_;
  // The key being handed on, so it is not kept again.
  std::optional<std::pair<QEvent::Type, int>> injecting_;
  QPointer<QWidget> asked_;
  // The button worked by its letter, and since when.
  QPointer<QAbstractButton> clicking_;
  QElapsedTimer clicking_since_;
  // A message or question is about to open, or is up; whether it takes
  // keys yet, and since when none came.
  QElapsedTimer question_pending_;
  QPointer<QWidget> question_;
  bool listening_ = false;
  QElapsedTimer quiet_;
  // Since the message or question came up; whether a click's press was kept
  // from it.
  QElapsedTimer question_up_;
  bool click_dropped_ = false;
  QTimer focus_wait_;
  QTimer retry_;
  QTimer dispatch_wait_;
  QTimer flight_wait_;
  // The window keys sent back are addressed to.
  QWindow* relay_ = nullptr;
  bool waited_out_ = false;
};

}  // namespace

void KeepKeysTypedAhead() {
  // A letter made with a dead key reaches a list as any letter does. Put
  // in place before the keeper, whose filter then sees what the input
  // method composes before it is turned into those letters' keys.
  LettersReachLists();
  KeyKeeper::Instance();
  // What is typed into a file window, ahead or not, is what it takes: the
  // path chosen whole by the Enter after it, its dead keys composed.
  WatchFileWindows();
}

void HoldKeysWhileUp(QWidget* window) {
  window->setProperty(kHoldsKeys, true);
}

void DropKeysTypedSoFar() {
  if (KeyKeeper* keeper = KeyKeeper::Current()) keeper->DropPending();
}

void LetPendingEventsRun(QEventLoop::ProcessEventsFlags more) {
  if (KeyKeeper* keeper = KeyKeeper::Current())
    keeper->Pump(more);
  else
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | more);
}

void LetInputRun() {
  // Input set aside while events ran without it waits in the window
  // system's queue, and the event loop looks there only when told that
  // something new came: without the wake-up a press of Cancel, or Esc,
  // would wait for the next event of the window system, perhaps until the
  // work is done.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TakeInputTypedDuringWork() {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
  // What the X server sent up to now is read as well, not left in the
  // socket for after.
  QGuiApplication::sync();
}

void PassOnTypedKey(const QKeyEvent& event) {
  KeyKeeper::Instance().PassOn(event);
}

void KeysFollowWindow(QWidget* window) {
  if (KeyKeeper* keeper = KeyKeeper::Current()) keeper->Follow(window);
}

QWidget* WindowInFront() {
  if (KeyKeeper* keeper = KeyKeeper::Current())
    if (QWidget* front = keeper->Front()) return front;
  return QApplication::activeWindow();
}

}  // namespace quillo
