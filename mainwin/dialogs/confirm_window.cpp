/*
 * Asks a Yes/No question, with Cancel if asked, and returns the answer. Ask and AskWithCancel both
 * go through AskOnce, which clears ConfirmAnswer and Cancelled, runs the dialog, and reads both
 * back once one of the three click handlers has set them and closed it. Keys on the buttons and on
 * the dialog alike go to HandleKey, and a click on the background goes through the same handlers.
 */
#include "mainwin/dialogs/confirm_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "mainwin/dialogs/fit_to_content.h"
#include "platform/after_work.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {
constexpr QSize kSmallest(748, 89);
}  // namespace

TConfirmMess::TConfirmMess(QWidget* parent) : QDialog(parent) {
  setObjectName("ConfirmMess");
  setWindowTitle("Please Confirm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumSize(kSmallest);
  const FramedText text = MakeFramedText(this, QSize(705, 33));
  QFrame* panel = text.panel;
  MessageLabel = text.label;
  TextArea = text.area;
  YesButton = new QPushButton(" &Yes", this);
  YesButton->setObjectName("YesButton");
  NoButton = new QPushButton("  &No", this);
  NoButton->setObjectName("NoButton");
  CancelButton = new QPushButton("&Cancel", this);
  CancelButton->setObjectName("CancelButton");
  // Cancel stays hidden until AskWithCancel shows it; CancelOffered reads this state.
  CancelButton->hide();
  for (QPushButton* button : {YesButton, NoButton, CancelButton}) {
    // None of the buttons is auto-default, so the default that AskOnce sets holds whichever button
    // gets the focus.
    button->setAutoDefault(false);
    button->installEventFilter(this);
  }
  connect(YesButton, &QPushButton::clicked, this, &TConfirmMess::YesButtonClick);
  connect(NoButton, &QPushButton::clicked, this, &TConfirmMess::NoButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TConfirmMess::CancelButtonClick);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(YesButton);
  buttons->addStretch();
  buttons->addWidget(NoButton);
  buttons->addStretch();
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(buttons);
}

bool TConfirmMess::Ask(const QString& text, bool no_is_default, bool large_fonts) {
  // Without Cancel the answer is only Yes or No, so anything but Yes counts as No.
  return AskOnce(text, no_is_default, false, large_fonts) == YesNoCancel::kYes;
}

YesNoCancel TConfirmMess::AskWithCancel(const QString& text, bool large_fonts) {
  return AskOnce(text, false, true, large_fonts);
}

YesNoCancel TConfirmMess::AskOnce(const QString& text, bool no_is_default, bool with_cancel,
                                  bool large_fonts) {
  // Only keys typed once the question is up answer it.
  OpenAsMessage(this);
  if (large_fonts) ApplyLargeFont(this);
  ConfirmAnswer = false;
  Cancelled = false;
  MessageLabel->setText(text);
  CancelButton->setVisible(with_cancel);
  QPushButton* first = no_is_default ? NoButton : YesButton;
  YesButton->setDefault(!no_is_default);
  NoButton->setDefault(no_is_default);
  FitToContent(this, kSmallest, TextArea);
  first->setFocus();
  PointAt(first);
  ExecAfterWork(this);
  CancelButton->hide();
  // Cancelled is checked first: CancelButtonClick sets it and clears ConfirmAnswer, and a close by
  // no button leaves both false, which gives No.
  const YesNoCancel answer = Cancelled       ? YesNoCancel::kCancel
                             : ConfirmAnswer ? YesNoCancel::kYes
                                             : YesNoCancel::kNo;
  // Both flags are cleared so the public fields do not keep this answer after it is returned.
  ConfirmAnswer = false;
  Cancelled = false;
  return answer;
}

void TConfirmMess::YesButtonClick() {
  ConfirmAnswer = true;
  accept();
}

void TConfirmMess::NoButtonClick() {
  ConfirmAnswer = false;
  reject();
}

void TConfirmMess::CancelButtonClick() {
  ConfirmAnswer = false;
  Cancelled = true;
  reject();
}

bool TConfirmMess::CancelOffered() const {
  // isHidden, unlike isVisible, follows the button's own setting even while the dialog itself is
  // not shown.
  return !CancelButton->isHidden();
}

bool TConfirmMess::HandleKey(QKeyEvent* event) {
  if (ScrollTextByKey(TextArea, event)) return true;
  const int key = event->key();
  // Esc is tested here before the test below, so while Cancel is offered it cancels rather than
  // answering No.
  if (key == Qt::Key_Escape && CancelOffered()) {
    CancelButtonClick();
    return true;
  }
  if (key == Qt::Key_Escape || key == Qt::Key_N) {
    NoButtonClick();
    return true;
  }
  // key() does not depend on case or modifiers, so y, Y and Alt+Y alike answer Yes; the same holds
  // for N and C.
  if (key == Qt::Key_Y) {
    YesButtonClick();
    return true;
  }
  if (key == Qt::Key_C && CancelOffered()) {
    CancelButtonClick();
    return true;
  }
  // Enter and Space press the button that has the focus; Tab and arrows move
  // it. Any other key typed (a file name typed ahead) answers nothing.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    if (focusWidget() == CancelButton) {
      CancelButtonClick();
    } else if (focusWidget() == NoButton) {
      NoButtonClick();
    } else {
      YesButtonClick();
    }
    return true;
  }
  // Tab and Backtab carry text yet are passed on so they still move the focus; keys without text,
  // such as the arrows, pass on too.
  return !event->text().isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab;
}

bool TConfirmMess::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void TConfirmMess::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event)) QDialog::keyPressEvent(event);
}

void TConfirmMess::mousePressEvent(QMouseEvent*) {
  if (CancelOffered())
    CancelButtonClick();
  else
    NoButtonClick();
}

}  // namespace quillo
