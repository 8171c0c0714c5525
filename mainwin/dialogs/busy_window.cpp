#include "mainwin/dialogs/busy_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/after_work.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"

namespace quillo {

TXWForm::TXWForm(QWidget* parent) : QDialog(parent) {
  setObjectName("XWForm");
  // Above the program's own windows, as a modal window of the program is,
  // and never above another program's: a message of a program started
  // meanwhile comes up in front of it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowModality(Qt::ApplicationModal);
  HoldKeysWhileUp(this);
  setFixedSize(521, 98);
  Label1 = new QLabel("Working for you  ::::  Please stand by...", this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(19);
  font.setBold(true);
  Label1->setFont(font);
  WMeter = new QProgressBar(this);
  WMeter->setObjectName("WMeter");
  WMeter->setFixedSize(481, 18);
  WMeter->setRange(0, 100);
  WMeter->setTextVisible(false);
  // Drawn whole by the style sheet: the desktop style's meter costs many
  // times as much to paint, and long work repaints it as it moves.
  WMeter->setStyleSheet(
      "QProgressBar { border: 1px solid #8f8f8f; background-color: #f4f4f4; }"
      "QProgressBar::chunk { background-color: red; }");
  WMeter->hide();
  StageLabel = new QLabel(this);
  StageLabel->setObjectName("StageLabel");
  StageLabel->setAlignment(Qt::AlignCenter);
  // A long stage with its count takes a second line rather than being cut.
  StageLabel->setWordWrap(true);
  StageLabel->hide();
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setToolTip("Stop the work (Esc); what it did so far is undone");
  // Keys typed while the work runs are for the window that comes after it:
  // a Space or an Enter among them must not press Cancel. Esc, Alt+C and
  // the mouse do.
  CancelBtn->setFocusPolicy(Qt::NoFocus);
  CancelBtn->hide();
  connect(CancelBtn, &QPushButton::clicked, this, [this] { PressCancel(); });
  // Esc and Alt+C stop the work whichever window has the keys. The window
  // system may leave them with a window that this one blocks, which takes
  // no key; a shortcut of the whole program still sees them. Alt+C is this
  // shortcut's, not the button's: its click would come a moment later,
  // perhaps once the work is done.
  CancelBtn->setShortcut(QKeySequence());
  StopKeys = new QShortcut(this);
  StopKeys->setKeys({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_C)});
  StopKeys->setContext(Qt::ApplicationShortcut);
  StopKeys->setEnabled(false);
  connect(StopKeys, &QShortcut::activated, this, [this] {
    if (CancelBtn->isVisible()) PressCancel();
  });
  NoStopLabel =
      new QLabel("This changes your data set: once under way it cannot be stopped.", this);
  NoStopLabel->setObjectName("NoStopLabel");
  NoStopLabel->setAlignment(Qt::AlignCenter);
  NoStopLabel->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(WMeter, 0, Qt::AlignHCenter);
  layout->addWidget(StageLabel);
  layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
  layout->addWidget(NoStopLabel);
}

void TXWForm::ShowBusy() {
  setWindowTitle(QString());
  Label1->setText("Working for you  ::::  Please stand by...");
  show();
  // Over the program's windows; not over the window of another program the
  // user went to.
  if (!UserWithAnotherProgram()) raise();
  // The work that follows lets no events run for a while: the text would
  // not show until it ended.
  PaintNow(this);
}

void TXWForm::HideBusy() {
  const bool shown = isVisible();
  // Work that cannot be stopped let no input run: what was typed or
  // clicked meanwhile meets this window while it is still up.
  if (shown) TakeInputTypedDuringWork();
  hide();
  // The window beneath takes the keys at once: the desktop may leave them
  // with no window at all, or with this hidden one.
  if (shown) HandKeysBackNow(this);
}

void TXWForm::SetMeter(bool visible, int percent) {
  WMeter->setVisible(visible);
  WMeter->setValue(std::clamp(percent, 0, 100));
  WMeter->repaint();
  // The work runs on this thread: an expose or paint the window system asked
  // for meanwhile (the window put up late, uncovered) is done now, at most
  // once for every percent the meter moves. Input waits for the work's end.
  LetPendingEventsRun();
}

void TXWForm::SetCancel(bool offered) {
  cancel_pressed_ = false;
  CancelBtn->setVisible(offered);
  StopKeys->setEnabled(offered);
  FitHeight();
  ShowNow();
}

void TXWForm::SetCannotStop(bool said) {
  if (NoStopLabel->isHidden() != said) return;
  NoStopLabel->setVisible(said);
  FitHeight();
  ShowNow();
}

// What changed below the meter shows before the work goes on.
void TXWForm::ShowNow() {
  if (!isVisible()) return;
  if (layout()) layout()->activate();
  repaint();
  LetPendingEventsRun();
}

void TXWForm::SetStage(const QString& name) {
  if (name == StageLabel->text() && StageLabel->isHidden() == name.isEmpty()) return;
  StageLabel->setText(name);
  StageLabel->setVisible(!name.isEmpty());
  FitHeight();
  if (!isVisible()) return;
  StageLabel->repaint();
  LetPendingEventsRun();
}

void TXWForm::FitHeight() {
  int height = 98;
  if (!StageLabel->isHidden()) {
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    height += StageLabel->heightForWidth(521 - margins.left() - margins.right()) + 6;
  }
  if (!CancelBtn->isHidden()) height += CancelBtn->sizeHint().height() + 6;
  if (!NoStopLabel->isHidden()) height += NoStopLabel->sizeHint().height() + 6;
  setFixedSize(521, height);
  TraceCancelPlace();
}

// Where Cancel is as the window grows or shrinks, for a test that clicks it
// as a user does.
void TXWForm::TraceCancelPlace() {
  if (!TracingWindows() || CancelBtn->isHidden()) return;
  if (layout()) layout()->activate();
  const QPoint centre = CancelBtn->geometry().center() * devicePixelRatio();
  if (centre == traced_cancel_) return;
  traced_cancel_ = centre;
  TraceWindowEvent("CANCEL", QStringLiteral("at %1 %2").arg(centre.x()).arg(centre.y()));
}

void TXWForm::PressCancel() {
  if (!cancel_pressed_) TraceWindowEvent("CANCEL", QStringLiteral("pressed"));
  cancel_pressed_ = true;
}

// Only the program closes the busy window.
void TXWForm::closeEvent(QCloseEvent* event) {
  event->ignore();
}

// Esc is Cancel while the work offers it. Other keys were typed for the
// window that comes up once the work is done: they reach it then.
void TXWForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && CancelBtn->isVisible()) {
    PressCancel();
    return;
  }
  PassOnTypedKey(*event);
}

}  // namespace quillo
