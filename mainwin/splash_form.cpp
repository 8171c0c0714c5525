#include "mainwin/splash_form.h"

#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillo {

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen) {
  setObjectName("SplashForm");
  setWindowTitle("Quillo 6");
  auto label = [this](const char* name, const QString& text, int point_size) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    QFont font = l->font();
    font.setBold(true);
    font.setPointSize(point_size);
    l->setFont(font);
    l->setStyleSheet("color: navy");
    return l;
  };
  auto* title = label("Label1", "Quillo 6", 28);
  Label2 = label("Label2", QString("Copyright 1994-%1").arg(QDate::currentDate().year()), 10);
  Label3 = label("Label3", "The Quillo developers", 10);
  Label4 = label("Label4", "All Rights Reserved", 10);
  Label5 = label("Label5", "A bird watcher's sighting records", 10);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setStyleSheet("QProgressBar::chunk { background: red; }");
  EmergencyBtn = new QPushButton("Emergency", this);
  EmergencyBtn->setObjectName("EmergencyBtn");
  EmergencyBtn->setToolTip("Use only if Quillo won't start");
  // The rebuild it asks for belongs to the data set's full opening, which
  // this program does not do yet; the button does not pretend otherwise.
  EmergencyBtn->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(Label2);
  layout->addWidget(Label3);
  layout->addWidget(Label4);
  layout->addWidget(Label5);
  layout->addSpacing(12);
  layout->addWidget(ProgressBar);
  layout->addWidget(EmergencyBtn, 0, Qt::AlignHCenter);
  resize(420, 300);
}

void TSplashForm::SetProgress(int percent) {
  ProgressBar->setValue(percent);
  // Drawn at most every 40 ms, and always at the end.
  if (last_paint_.isValid() && last_paint_.elapsed() < 40 && percent < 100) return;
  last_paint_.start();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quillo
