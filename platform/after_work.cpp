#include "platform/after_work.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "platform/window_system_focus.h"
#include "platform/window_trace.h"

namespace quillo {

namespace {

bool had_the_keys = false;
bool noting = false;
std::function<bool()>& AwayForTesting() {
  static std::function<bool()> away;
  return away;
}

class HasHadTheKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      had_the_keys = true;
      // Noted once for the program's life: nothing more to watch.
      qApp->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};

// Whether `widget` is `dialog` or lies in it, its pop-ups (a list dropped
// down) too.
bool Within(const QWidget* widget, const QWidget* dialog) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w == dialog) return true;
  return false;
}

// Keeps the program's other windows from input while `dialog` waits behind
// another program's window, and ends the wait when the user comes back to
// one of the program's windows (the window system made it active) or the
// dialog is closed by the program meanwhile.
class WaitForTheUser : public QObject {
 public:
  explicit WaitForTheUser(QDialog* dialog) : dialog_(dialog) {
    qApp->installEventFilter(this);
    connect(dialog, &QDialog::finished, this, [this] {
      finished_ = true;
      loop_.quit();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, &loop_, &QEventLoop::quit);
  }
  ~WaitForTheUser() override { qApp->removeEventFilter(this); }

  // Returns whether the dialog was closed while it waited.
  bool Run() {
    waiting_ = true;
    loop_.exec();
    waiting_ = false;
    return finished_;
  }

  bool Waiting() const { return waiting_; }
  const QDialog* Dialog() const { return dialog_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || !dialog_) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Once the dialog is up modal, its modality keeps the others out.
    if (!waiting_ && dialog_->isVisible() && dialog_->isModal()) return false;
    const bool own = Within(widget, dialog_);
    switch (event->type()) {
      case QEvent::WindowActivate:
        if (waiting_ && widget->isWindow() && TheUserCameBack()) loop_.quit();
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ContextMenu:
        // The click or key that brought the user back belongs to no window
        // beneath: the dialog opens in front to be answered first.
        return !own;
      case QEvent::ShortcutOverride:
        if (own) return false;
        // Taken here, so that no short cut of another window runs either.
        event->accept();
        return true;
      case QEvent::Close:
        if (own || !widget->isWindow()) return false;
        event->ignore();
        return true;
      default:
        return false;
    }
  }

 private:
  static bool TheUserCameBack() {
    const std::function<bool()>& away = AwayForTesting();
    return !away || !away();
  }

  QPointer<QDialog> dialog_;
  QEventLoop loop_;
  bool waiting_ = false;
  bool finished_ = false;
};

// The dialog that waits behind another program's window now, if any.
QPointer<WaitForTheUser>& CurrentWait() {
  static QPointer<WaitForTheUser> wait;
  return wait;
}

}  // namespace

void NoteWhenTheProgramHasTheKeys() {
  if (noting || !qApp) return;
  noting = true;
  if (QApplication::activeWindow()) {
    had_the_keys = true;
    return;
  }
  qApp->installEventFilter(new HasHadTheKeys(qApp));
}

bool UserWithAnotherProgram() {
  if (const std::function<bool()>& away = AwayForTesting()) return away();
  return had_the_keys && KeysWithAnotherProgram();
}

void SetUserAwayForTesting(std::function<bool()> away) {
  AwayForTesting() = std::move(away);
}

bool ShowAfterWork(QWidget* window) {
  if (UserWithAnotherProgram()) {
    // Shown as it is, with no raise and no request for the keys: the window
    // manager keeps a window whose relatives do not have the keys behind
    // the window the user is in.
    window->show();
    TraceWindowEvent("BEHIND", TraceName(window));
    return false;
  }
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

int ExecAfterWork(QDialog* dialog) {
  // A modal window asks the window system for the keys as it comes up,
  // whatever the user is doing: behind another program's window the dialog
  // waits shown but not modal, the program's other windows shut meanwhile.
  if (CurrentWait() || !UserWithAnotherProgram()) return dialog->exec();
  const Qt::WindowModality modality = dialog->windowModality();
  {
    WaitForTheUser wait(dialog);
    CurrentWait() = &wait;
    dialog->setWindowModality(Qt::NonModal);
    dialog->setResult(0);
    dialog->show();
    TraceWindowEvent("BEHIND", TraceName(dialog));
    const bool finished = wait.Run();
    CurrentWait() = nullptr;
    dialog->setWindowModality(modality);
    if (finished) return dialog->result();
    // Brought up again, modal: the window system puts it in front now.
    dialog->hide();
  }
  return dialog->exec();
}

bool WaitingForTheUser(const QDialog* dialog) {
  const QPointer<WaitForTheUser>& wait = CurrentWait();
  return wait && wait->Waiting() && wait->Dialog() == dialog;
}

}  // namespace quillo
