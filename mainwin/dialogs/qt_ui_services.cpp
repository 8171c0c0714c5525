/*
 * Carries out the UI services with Qt windows. Each Present call turns the core's text through
 * DisplayText, logs it with TraceWindowEvent and hands it to a window. The five owned windows are
 * built once and reused; the info, retry and attention windows are built on the stack for each
 * call, over the active window. A flag records whether the wait cursor has been pushed, so it is
 * pushed at most once and popped on hide or on destruction. PollCancel lets events run and then
 * reports the busy window's Cancel.
 */
#include "mainwin/dialogs/qt_ui_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "mainwin/dialogs/action_window.h"
#include "mainwin/dialogs/attention_window.h"
#include "mainwin/dialogs/busy_window.h"
#include "mainwin/dialogs/choice_window.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/fit_to_content.h"
#include "mainwin/dialogs/message_window.h"
#include "platform/after_work.h"
#include "platform/context_help.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"

namespace quillo {

// The busy window comes first, as every later window may be shown under it.
QtUiServices::QtUiServices()
    : busy_(std::make_unique<TXWForm>()),
      message_(std::make_unique<TQloMess>()),
      confirm_(std::make_unique<TConfirmMess>()),
      action_(std::make_unique<TActionMess>()),
      choice_(std::make_unique<TChoiceForm>()) {
  // A message that ends work the user turned away from stays behind; one
  // that a program just started puts up comes in front.
  NoteWhenTheProgramHasTheKeys();
}

QtUiServices::~QtUiServices() {
  // Pops the wait cursor if PresentBusy left it set, so it does not outlive the service.
  if (cursor_overridden_) QApplication::restoreOverrideCursor();
}

void QtUiServices::PresentMessage(const std::string& text) {
  const QString shown = DisplayText(text);
  TraceWindowEvent("MESSAGE", shown);
  message_->Show(shown, LargeFonts);
}

void QtUiServices::PresentInfo(const std::string& text) {
  const QString shown = DisplayText(text);
  TraceWindowEvent("MESSAGE", shown);
  // Built for each call and parented to whatever window is active now, which may be none.
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quillo"), shown,
                  QMessageBox::Ok, QApplication::activeWindow());
  // Before the box is shown, as KeepOnScreen needs: a text too tall for the screen goes into a
  // scrolling area.
  KeepOnScreen(&box);
  OpenAsMessage(&box);
  ExecAfterWork(&box);
}

bool QtUiServices::PresentConfirm(const std::string& text, bool no_is_default) {
  const QString shown = DisplayText(text);
  TraceWindowEvent("QUESTION", shown);
  return confirm_->Ask(shown, no_is_default, LargeFonts);
}

YesNoCancel QtUiServices::PresentConfirmCancel(const std::string& text) {
  const QString shown = DisplayText(text);
  TraceWindowEvent("QUESTION", shown);
  return confirm_->AskWithCancel(shown, LargeFonts);
}

int QtUiServices::PresentAction(const std::string& text, const std::vector<std::string>& buttons) {
  const QString shown = DisplayText(text);
  TraceWindowEvent("QUESTION", shown);
  std::vector<QString> captions;
  // The button captions are turned the same way as the text.
  for (const std::string& caption : buttons) captions.push_back(DisplayText(caption));
  return action_->Ask(shown, captions, LargeFonts);
}

void QtUiServices::PresentAttention(const std::string& text) {
  const QString shown = DisplayText(text);
  TraceWindowEvent("MESSAGE", shown);
  TAttention attention(QApplication::activeWindow());
  attention.Show(shown, LargeFonts);
}

int QtUiServices::PresentChoice(ChoiceSetup& setup) {
  return choice_->Choose(setup, LargeFonts);
}

bool QtUiServices::PresentRetry(const std::string& text) {
  const QString shown = DisplayText(text);
  TraceWindowEvent("QUESTION", shown);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillo"), shown,
                  QMessageBox::Retry | QMessageBox::Cancel, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Retry);
  KeepOnScreen(&box);
  OpenAsMessage(&box);
  // Any answer other than Retry gives false.
  return ExecAfterWork(&box) == QMessageBox::Retry;
}

void QtUiServices::PresentGuideWork(const std::string& anchor, bool begins) {
  if (begins)
    BeginGuideWork(QString::fromStdString(anchor));
  else
    EndGuideWork();
}

void QtUiServices::PresentBusy(bool shown) {
  TraceWindowEvent("BUSY", shown ? QStringLiteral("up") : QStringLiteral("down"));
  if (shown) {
    // The flag keeps the override one deep: a second PresentBusy(true) only shows the busy window
    // again.
    if (!cursor_overridden_) QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_overridden_ = true;
    busy_->ShowBusy();
  } else {
    // A second hide pops nothing.
    if (cursor_overridden_) QApplication::restoreOverrideCursor();
    cursor_overridden_ = false;
    busy_->HideBusy();
  }
}

void QtUiServices::PresentMeter(bool visible, int percent) {
  // The number is formatted only while windows are traced.
  if (visible && TracingWindows()) TraceWindowEvent("METER", QString::number(percent));
  busy_->SetMeter(visible, percent);
}

void QtUiServices::PresentStage(const std::string& name) {
  const QString shown = DisplayText(name);
  TraceWindowEvent("STAGE", shown);
  busy_->SetStage(shown);
}

void QtUiServices::PumpEvents() {
  LetPendingEventsRun();
}

void QtUiServices::PresentCancel(bool offered) {
  TraceWindowEvent("CANCEL", offered ? QStringLiteral("offered") : QStringLiteral("withdrawn"));
  busy_->SetCancel(offered);
}

void QtUiServices::PresentCannotStop(bool said) {
  TraceWindowEvent("NOSTOP", said ? QStringLiteral("said") : QStringLiteral("withdrawn"));
  busy_->SetCannotStop(said);
}

// The busy window is modal: while it shows, the input taken here can reach
// only its Cancel button. Hidden (a message is up), no input is taken.
bool QtUiServices::PollCancel() {
  // Either way, events run before Cancel is read, so a click just made is counted.
  if (busy_->isVisible())
    LetInputRun();
  else
    LetPendingEventsRun();
  return busy_->CancelPressed();
}

}  // namespace quillo
