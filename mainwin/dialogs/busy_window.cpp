#include "mainwin/dialogs/busy_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"

namespace quillo {

TXWForm::TXWForm(QWidget* parent) : QDialog(parent) {
  setObjectName("XWForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  setWindowModality(Qt::ApplicationModal);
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
  WMeter->setStyleSheet("QProgressBar::chunk { background-color: red; }");
  WMeter->hide();
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setToolTip("Stop the work; what it did so far is undone");
  CancelBtn->hide();
  connect(CancelBtn, &QPushButton::clicked, this, [this] { cancel_pressed_ = true; });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(WMeter, 0, Qt::AlignHCenter);
  layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
}

void TXWForm::ShowBusy() {
  setWindowTitle(QString());
  Label1->setText("Working for you  ::::  Please stand by...");
  show();
  raise();
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TXWForm::HideBusy() {
  const bool shown = isVisible();
  hide();
  // The window beneath takes the keys at once: the desktop may leave them
  // with no window at all, or with this hidden one.
  if (shown) HandKeysBackNow(this);
}

void TXWForm::SetMeter(bool visible, int percent) {
  WMeter->setVisible(visible);
  WMeter->setValue(std::clamp(percent, 0, 100));
  WMeter->repaint();
}

void TXWForm::SetCancel(bool offered) {
  cancel_pressed_ = false;
  CancelBtn->setVisible(offered);
  // Room for the button below the meter only while it shows.
  setFixedSize(521, offered ? 98 + CancelBtn->sizeHint().height() + 6 : 98);
  if (offered) CancelBtn->setFocus();
}

// Only the program closes the busy window.
void TXWForm::closeEvent(QCloseEvent* event) {
  event->ignore();
}

// Esc is Cancel while the work offers it. Other keys were typed for the
// window beneath, during the work or after it (when the desktop still sends
// them here): they reach it once it has the keys again.
void TXWForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && CancelBtn->isVisible()) {
    cancel_pressed_ = true;
    return;
  }
  PassOnTypedKey(*event, this);
}

}  // namespace quillo
