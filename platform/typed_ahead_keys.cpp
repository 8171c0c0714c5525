#include "platform/typed_ahead_keys.h"

#include <QApplication>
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

#include "platform/window_helpers.h"

namespace quillo {
namespace {

struct TypedKey {
  int key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

bool TakesTyping(const QWidget* control) {
  return control && control->isVisible() && control->isEnabled() &&
         control->testAttribute(Qt::WA_InputMethodEnabled);
}

// A control of `window` itself (not of a window it owns) takes typing.
bool HasField(const QWidget* window) {
  const QList<QWidget*> controls = window->findChildren<QWidget*>();
  return std::any_of(controls.begin(), controls.end(), [window](const QWidget* control) {
    return control->window() == window && control->testAttribute(Qt::WA_InputMethodEnabled);
  });
}

// What a field takes as typed: letters, digits, the characters typed
// without Shift, Space, Backspace, Enter and Esc. (Characters typed with
// Shift other than capitals can't be told apart here from the key beneath
// them, so they are left to the window system.)
bool IsTyping(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
  if (letter) return true;
  if (modifiers & Qt::ShiftModifier) return false;
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return true;
  return key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter ||
         key == Qt::Key_Escape;
}

QList<QKeySequence> TypingKeys() {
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
  keys << QKeySequence(Qt::Key_Backspace) << QKeySequence(Qt::Key_Return)
       << QKeySequence(Qt::Key_Enter) << QKeySequence(Qt::Key_Escape);
  return keys;
}

// The character a key of TypingKeys() types.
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
    default:
      return {};
  }
}

class TypedAheadKeys : public QObject {
 public:
  static TypedAheadKeys& Instance() {
    static QPointer<TypedAheadKeys> instance;
    if (!instance) instance = new TypedAheadKeys;
    return *instance;
  }

  void PassOn(const QKeyEvent& event, QWidget* from) {
    if (keys_.empty()) {
      for_ = nullptr;
      for_needs_field_ = false;
      only_for_ = false;
    }
    from_ = from;
    keys_.push_back({event.key(), event.modifiers(), event.text()});
    Deliver();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == catcher_ && event->type() == QEvent::Shortcut) {
      Caught(static_cast<QShortcutEvent*>(event)->key());
      return true;
    }
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::Show:
        if (widget->isWindow()) Shown(widget);
        break;
      case QEvent::Hide:
        if (widget->isWindow() && !event->spontaneous()) Hidden(widget);
        break;
      case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // While a window opens, typing that reaches any window as it
        // should is that window's, not the catcher's: the catcher only
        // takes what the window system sends to a blocked window.
        const bool typing_while_opening = catcher_ && IsTyping(key->key(), key->modifiers());
        // Behind kept keys, a key may work no shortcut before they are in.
        const bool behind_kept =
            !keys_.empty() && event->spontaneous() && widget->window() == Ready();
        if (typing_while_opening || behind_kept) {
          event->accept();
          return true;
        }
        break;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // A key the window system brings while kept keys wait for the same
        // window goes in behind them.
        if (!keys_.empty() && event->spontaneous() && widget->window() == Ready()) {
          if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            keys_.push_back({key->key(), key->modifiers(), key->text()});
            // Typed once the window had the keys: what follows an Enter that
            // closes it is for the window beneath.
            only_for_ = false;
            Deliver();
          }
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  TypedAheadKeys() : QObject(qApp) {
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      if (opening_ && focus && focus == opening_->windowHandle()) StopCatching();
      // After the window's own work on getting the keys (a field that selects
      // its text), so the kept keys come after it.
      if (!keys_.empty()) QTimer::singleShot(0, this, [this] { Deliver(); });
    });
  }

  // A window shows in front of the others: until it has the keys, what is
  // typed for the window beneath is caught for it.
  void Shown(QWidget* window) {
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return;
    if (window->testAttribute(Qt::WA_ShowWithoutActivating) || !window->isModal()) return;
    // Questions, messages and the busy window take no typing ahead.
    if (!HasField(window)) return;
    // Kept keys that opened it (Enter, "/") are typed for its field.
    if (!keys_.empty() && delivering_ > 0) {
      for_ = window;
      for_needs_field_ = true;
      only_for_ = false;
    }
    StopCatching();
    opening_ = window;
    // A shortcut of the opening window that holds for the whole program is
    // the one thing Qt still consults for a key sent to a window it blocks.
    catcher_ = new QShortcut(window);
    catcher_->setContext(Qt::ApplicationShortcut);
    catcher_->setKeys(TypingKeys());
  }

  void Hidden(QWidget* window) {
    if (window == opening_) StopCatching();
    if (window != for_) return;
    if (only_for_) {
      // Closed before its field had what was typed for it: those keys
      // mean nothing to any other window.
      keys_.clear();
    }
    // Else its field took what was typed for it (an Enter among the keys
    // closed it): the rest goes to the window that has the keys next.
    for_ = nullptr;
    for_needs_field_ = false;
    only_for_ = false;
  }

  void StopCatching() {
    delete catcher_;
    catcher_ = nullptr;
    opening_ = nullptr;
  }

  // A key the window system sent to a window blocked by `opening_`.
  void Caught(const QKeySequence& sequence) {
    if (!opening_ || sequence.isEmpty()) return;
    // A question or a list takes no typing ahead; the key is gone, as it
    // would be without this.
    if (!TakesTyping(opening_->focusWidget())) return;
    if (for_ != opening_) {
      only_for_ = keys_.empty();
      for_ = opening_;
      for_needs_field_ = true;
    }
    const int key = sequence[0].key();
    // The key event's own modifiers (Shift for a capital) are the
    // application's while the key is handled.
    const Qt::KeyboardModifiers modifiers =
        QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::KeypadModifier);
    keys_.push_back({key, modifiers, TextOf(key, modifiers)});
  }

  // The window to take the kept keys now, or null.
  QWidget* Ready() const {
    QWidget* window = for_ ? for_.data() : QApplication::activeWindow();
    if (!window || window == from_ || !window->isVisible() || !window->isEnabled()) return nullptr;
    if (QGuiApplication::focusWindow() != window->windowHandle() || BlockedByModal(window))
      return nullptr;
    // Keys passed on by the busy window wait while a question stands in
    // front of the window they were typed for.
    if (!for_ && window->isModal() && !TakesTyping(QApplication::focusWidget())) return nullptr;
    return window;
  }

  void Deliver() {
    while (!keys_.empty()) {
      QWidget* window = Ready();
      if (!window) return;
      QWidget* receiver = QApplication::focusWidget();
      if (!receiver || receiver->window() != window)
        receiver = window->focusWidget() ? window->focusWidget() : window;
      if (for_needs_field_ && !TakesTyping(receiver)) {
        // A window a kept key opened that has no field to type into (the
        // busy window, a question): the keys wait for the next window.
        if (only_for_) keys_.clear();
        for_ = nullptr;
        for_needs_field_ = false;
        only_for_ = false;
        continue;
      }
      const TypedKey typed = keys_.front();
      keys_.pop_front();
      QPointer<QWidget> alive(receiver);
      ++delivering_;
      QKeyEvent press(QEvent::KeyPress, typed.key, typed.modifiers, typed.text);
      QCoreApplication::sendEvent(receiver, &press);
      if (alive) {
        QKeyEvent release(QEvent::KeyRelease, typed.key, typed.modifiers, typed.text);
        QCoreApplication::sendEvent(alive, &release);
      }
      --delivering_;
    }
    for_ = nullptr;
    from_ = nullptr;
    for_needs_field_ = false;
    only_for_ = false;
  }

  std::deque<TypedKey> keys_;
  // The window the kept keys are for; null: the next window to have the
  // keys that is not `from_`.
  QPointer<QWidget> for_;
  // They go only into a field of `for_`.
  bool for_needs_field_ = false;
  // They were all typed while `for_` opened, so they are for it alone.
  bool only_for_ = false;
  QPointer<QWidget> from_;
  QPointer<QWidget> opening_;
  QPointer<QShortcut> catcher_;
  int delivering_ = 0;
};

}  // namespace

void KeepKeysTypedAhead() {
  TypedAheadKeys::Instance();
}

void PassOnTypedKey(const QKeyEvent& event, QWidget* from) {
  TypedAheadKeys::Instance().PassOn(event, from);
}

}  // namespace quillo
