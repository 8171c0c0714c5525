#include "platform/window_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "platform/after_work.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_system_focus.h"

namespace quillo {

QString DisplayText(const std::string& text) {
  QString shown = MessageQString(text);
  shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

QString ShownField(const std::string& stored) {
  return FromCp1252(OneLineText(stored));
}

QString WithFreeLetter(const QString& caption, QString& taken) {
  auto free = [&](qsizetype at) {
    const QChar c = caption[at];
    return c.isLetterOrNumber() && !taken.contains(c.toUpper());
  };
  qsizetype chosen = -1;
  for (qsizetype at = 0; at < caption.size() && chosen < 0; ++at)
    if (free(at) && (at == 0 || !caption[at - 1].isLetterOrNumber())) chosen = at;
  for (qsizetype at = 0; at < caption.size() && chosen < 0; ++at)
    if (free(at)) chosen = at;
  QString shown;
  for (qsizetype at = 0; at < caption.size(); ++at) {
    if (at == chosen) shown += QLatin1Char('&');
    shown += caption[at];
    if (caption[at] == QLatin1Char('&')) shown += QLatin1Char('&');
  }
  if (chosen >= 0) taken += caption[chosen].toUpper();
  return shown;
}

void ShowOnOneLine(QLabel* label, const QString& text) {
  label->setToolTip(text);
  label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
}

QFrame* MakeTextPanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  // An etched box: the style's panel loses its top and left lines when a
  // screen above 96 dots per inch draws the window at 1.25 times.
  panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  return panel;
}

void ApplyLargeFont(QWidget* window) {
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setBold(true);
  window->setFont(font);
}

void InstallFontSubstitutes() {
  const QStringList present = QFontDatabase::families();
  auto substitute = [&present](const QString& windows_name, QFontDatabase::SystemFont kind) {
    if (present.contains(windows_name, Qt::CaseInsensitive)) return;
    QFont::insertSubstitution(windows_name, QFontDatabase::systemFont(kind).family());
  };
  for (const char* name : {"Arial", "MS Sans Serif", "System", "Tahoma", "Verdana"})
    substitute(QString::fromLatin1(name), QFontDatabase::GeneralFont);
  substitute(QStringLiteral("Courier New"), QFontDatabase::FixedFont);
}

namespace {

class FixedDialogSizes : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      // The program's own dialogs; Qt's (a file chooser) stay as Qt makes them.
      if (widget->isWindow() && qobject_cast<QDialog*>(widget) &&
          QByteArray(widget->metaObject()->className()).startsWith("quillo::"))
        FixDialogSize(widget);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void FixDialogSize(QWidget* dialog) {
  if (dialog->property("sizeable").toBool() || dialog->isMaximized()) return;
  if (dialog->minimumSize() == dialog->maximumSize()) return;  // fixed already
  QLayout* layout = dialog->layout();
  if (layout && dialog->size() == dialog->sizeHint()) {
    // Sized by its content: it keeps following it (a longer message, a
    // refilled grid) without the user resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    dialog->setFixedSize(dialog->size());
  }
}

void KeepDialogsFixedSize() {
  if (QCoreApplication* app = QCoreApplication::instance())
    app->installEventFilter(new FixedDialogSizes(app));
}

namespace {
constexpr char kGivenKey[] = "givenKey";
}  // namespace

void GiveKey(QAbstractButton* button, const QKeySequence& key) {
  button->setProperty(kGivenKey, QVariant::fromValue(key));
  // The hint names the key, for whoever finds the button first.
  const QString name = key.toString(QKeySequence::NativeText);
  const QString hint = button->toolTip();
  if (!hint.contains(name)) button->setToolTip(hint.isEmpty() ? name : hint + " (" + name + ")");
}

QKeySequence GivenKey(const QAbstractButton* button) {
  return button->property(kGivenKey).value<QKeySequence>();
}

void PointAt(QAbstractButton* button) {
  // Once the window is laid out and shown, so the button's place is known.
  // The pointer stays where it is while the user works in another program.
  QTimer::singleShot(0, button, [button] {
    if (UserWithAnotherProgram()) return;
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
  });
}

namespace {

constexpr char kMainControl[] = "quilloMainControl";

bool CanTakeFocus(const QWidget* widget) {
  return widget && widget->isVisible() && widget->isEnabled() &&
         widget->focusPolicy() != Qt::NoFocus;
}

// Windows and dialogs; menus, tips and the like come and go without the keys.
bool TakesKeys(const QWidget* widget) {
  const Qt::WindowType type = widget->windowType();
  return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

class KeysBackOnClose : public QObject {
 public:
  explicit KeysBackOnClose(QWidget* main_window) : QObject(main_window), main_(main_window) {
    qApp->installEventFilter(this);
    current_ = this;
  }

  static KeysBackOnClose* Current() { return current_; }

  QWidget* HandBackNow(QWidget* closed) {
    closed_ = closed;
    owner_ = closed->parentWidget();
    pending_ = true;
    return HandBack();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!TakesKeys(widget)) return false;
    switch (event->type()) {
      case QEvent::WindowActivate:
        Remember(widget);
        break;
      case QEvent::Show:
        // A window shown in its place takes the keys itself; the window
        // system makes it the active one a moment later.
        if (widget->testAttribute(Qt::WA_ShowWithoutActivating)) break;
        pending_ = false;
        Remember(widget);
        break;
      case QEvent::Hide:
        // The window system hides a window when it is minimised: no close.
        if (event->spontaneous()) break;
        closed_ = widget;
        owner_ = widget->parentWidget();
        if (!pending_) {
          pending_ = true;
          QTimer::singleShot(0, this, [this] { static_cast<void>(HandBack()); });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Remember(QWidget* window) {
    std::erase_if(history_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    history_.push_back(window);
  }

  bool Candidate(const QWidget* window) const {
    return window && window != closed_ && StillUp(window) && TakesKeys(window) &&
           !BlockedByModal(window);
  }

  // The window in front as the keys keeper knows it, else the window that
  // had the keys last before it, else its owner (a window the window system
  // never made active), else the modal window, else the main window.
  QWidget* Beneath() const {
    if (QWidget* front = WindowInFront(); Candidate(front)) return front;
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
      if (Candidate(*it)) return *it;
    for (QWidget* w = owner_; w; w = w->parentWidget())
      if (Candidate(w->window())) return w->window();
    if (QWidget* modal = QApplication::activeModalWidget(); Candidate(modal)) return modal;
    if (Candidate(main_)) return main_;
    return nullptr;
  }

  QWidget* HandBack() {
    if (!pending_) return nullptr;
    pending_ = false;
    QWidget* target = Beneath();
    if (!target) return nullptr;
    // A window the program brought forward meanwhile keeps the keys.
    QWidget* active = QApplication::activeWindow();
    if (active && active != target && active->isVisible()) return nullptr;
    BringToFront(target);
    return target;
  }

  static inline QPointer<KeysBackOnClose> current_;

  QPointer<QWidget> main_;
  QPointer<QWidget> closed_;
  QPointer<QWidget> owner_;
  std::vector<QPointer<QWidget>> history_;
  bool pending_ = false;
};

}  // namespace

bool BlockedByModal(const QWidget* window) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return false;
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == modal) return false;
  return true;
}

bool BeingDestroyed(const QWidget* window) {
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (qt_qwidget_data(const_cast<QWidget*>(w))->in_destructor) return true;
  return false;
}

bool StillUp(const QWidget* window) {
  if (!window || !window->isVisible() || BeingDestroyed(window)) return false;
  const QWindow* handle = window->window()->windowHandle();
  return !handle || handle->isVisible();
}

void SetMainControl(QWidget* window, QWidget* control) {
  window->setProperty(kMainControl, QVariant::fromValue(static_cast<QObject*>(control)));
}

QWidget* MainControl(const QWidget* window) {
  return qobject_cast<QWidget*>(window->property(kMainControl).value<QObject*>());
}

void BringToFront(QWidget* window) {
  // The user went to another program's window: the keys stay there.
  if (!StillUp(window) || KeysWithAnotherProgram()) return;
  KeysFollowWindow(window);
  window->raise();
  window->activateWindow();
  QWidget* control = MainControl(window);
  if (!CanTakeFocus(control)) control = window->focusWidget();
  if (!CanTakeFocus(control)) {
    control = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
      if (w->window() == window && CanTakeFocus(w) && (w->focusPolicy() & Qt::TabFocus)) {
        control = w;
        break;
      }
  }
  if (control) control->setFocus(Qt::ActiveWindowFocusReason);
}

void HandKeysBackOnClose(QWidget* main_window) {
  new KeysBackOnClose(main_window);
}

QWidget* HandKeysBackNow(QWidget* closed) {
  KeysBackOnClose* keys_back = KeysBackOnClose::Current();
  return keys_back && closed ? keys_back->HandBackNow(closed) : nullptr;
}

void OpenAsMessage(QWidget* dialog) {
  DropKeysTypedSoFar();
  StandOverFront(dialog);
}

void StandOverFront(QWidget* dialog) {
  QWidget* front = WindowInFront();
  if (!front || front == dialog || !front->windowHandle()) return;
  // A window without an owner would belong to whichever window was active
  // as it opened, and the window manager would bring that one forward with
  // it, over the window the user was working in.
  dialog->winId();
  if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(front->windowHandle());
}

void PaintNow(QWidget* window) {
  // The longest the window system is waited for.
  constexpr int kExposeWaitMs = 300;
  QWindow* handle = window->windowHandle();
  if (handle && !handle->isExposed()) {
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait below should the window system send nothing.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(kExposeWaitMs);
    while (!handle->isExposed() && !waited.hasExpired(kExposeWaitMs))
      LetPendingEventsRun(QEventLoop::WaitForMoreEvents);
  }
  window->repaint();
  LetPendingEventsRun();
}

}  // namespace quillo
