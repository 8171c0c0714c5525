/*
 * Shows one text with an OK button; the window is built once and reused for every plain message.
 * The constructor builds the framed, word-wrapped text and the button and filters the events of
 * both. Each Show opens the window as a message, sets the text and font, sizes the window to them
 * and hands it to ExecAfterWork. A click on the text or the background, or a key that types a
 * character on the button, accepts it, while scrolling keys move a long text.
 */
#include "mainwin/dialogs/message_window.h"

#include <QEvent>
#include <QFrame>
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
constexpr QSize kSmallest(743, 89);
}  // namespace

TQloMess::TQloMess(QWidget* parent) : QDialog(parent) {
  setObjectName("QloMess");
  setWindowTitle("Message");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumSize(kSmallest);
  const FramedText text = MakeFramedText(this, QSize(693, 33));
  QFrame* panel = text.panel;
  panel->setObjectName("MessagePanel");
  MessageLabel = text.label;
  MessageLabel->installEventFilter(this);
  TextArea = text.area;
  MessOKBtn = new QPushButton(" &OK", this);
  MessOKBtn->setObjectName("MessOKBtn");
  MessOKBtn->setDefault(true);
  MessOKBtn->installEventFilter(this);
  connect(MessOKBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addWidget(MessOKBtn, 0, Qt::AlignHCenter);
}

void TQloMess::Show(const QString& text, bool large_fonts) {
  // Keys typed before it is up were meant for what it broke off: they
  // neither close it nor reach the window behind it.
  OpenAsMessage(this);
  if (large_fonts) ApplyLargeFont(this);
  MessageLabel->setText(text);
  MessOKBtn->setFocus();
  // After the text and font are set, because FitToContent measures the label as it is now.
  FitToContent(this, kSmallest, TextArea);
  PointAt(MessOKBtn);
  ExecAfterWork(this);
}

bool TQloMess::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MessageLabel && event->type() == QEvent::MouseButtonPress) {
    accept();
    return true;
  }
  if (watched == MessOKBtn && event->type() == QEvent::KeyPress &&
      !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TQloMess::keyPressEvent(QKeyEvent* event) {
  if (!ScrollTextByKey(TextArea, event)) QDialog::keyPressEvent(event);
}

void TQloMess::mousePressEvent(QMouseEvent*) {
  accept();
}

}  // namespace quillo
