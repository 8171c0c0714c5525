#include "mainwin/dialogs/busy_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(WMeter, 0, Qt::AlignHCenter);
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
  hide();
}

void TXWForm::SetMeter(bool visible, int percent) {
  WMeter->setVisible(visible);
  WMeter->setValue(std::clamp(percent, 0, 100));
  WMeter->repaint();
}

// Only the program closes the busy window.
void TXWForm::closeEvent(QCloseEvent* event) {
  event->ignore();
}
void TXWForm::keyPressEvent(QKeyEvent*) {}

}  // namespace quillo
