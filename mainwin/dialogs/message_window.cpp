#include "mainwin/dialogs/message_window.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwin/dialogs/fit_to_content.h"
#include "platform/typed_ahead_keys.h"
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
  auto* panel = MakeTextPanel(this);
  panel->setObjectName("MessagePanel");
  MessageLabel = new QLabel(panel);
  MessageLabel->setObjectName("MessageLabel");
  MessageLabel->setTextFormat(Qt::PlainText);
  MessageLabel->setAlignment(Qt::AlignCenter);
  MessageLabel->setWordWrap(true);
  MessageLabel->setMinimumSize(693, 33);
  MessageLabel->installEventFilter(this);
  auto* panel_layout = new QVBoxLayout(panel);
  panel_layout->addWidget(MessageLabel);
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
  DropKeysTypedSoFar();
  if (large_fonts) ApplyLargeFont(this);
  MessageLabel->setText(text);
  MessOKBtn->setFocus();
  FitToContent(this, kSmallest);
  PointAt(MessOKBtn);
  exec();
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

void TQloMess::mousePressEvent(QMouseEvent*) {
  accept();
}

}  // namespace quillo
