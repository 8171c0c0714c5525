#include "mainwin/splash_form.h"

#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwin/dialogs/credits_window.h"

namespace quillo {

namespace {

// A bird in flight over the sky, drawn here rather than read from a file.
QPixmap SplashBird() {
  QPixmap picture(160, 200);
  picture.fill(QColor(0xc8, 0xdc, 0xf0));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x2a, 0x2a, 0x40), 5, Qt::SolidLine, Qt::RoundCap));
  QPainterPath wings;
  wings.moveTo(20, 90);
  wings.quadTo(55, 55, 80, 100);
  wings.quadTo(105, 55, 140, 90);
  painter.drawPath(wings);
  painter.setPen(QPen(QColor(0x2a, 0x2a, 0x40), 3, Qt::SolidLine, Qt::RoundCap));
  QPainterPath far_bird;
  far_bird.moveTo(90, 150);
  far_bird.quadTo(102, 140, 110, 155);
  far_bird.quadTo(118, 140, 130, 150);
  painter.drawPath(far_bird);
  return picture;
}

}  // namespace

void SplashPicture::mousePressEvent(QMouseEvent* event) {
  // The second press of a double click is the double click's, not a click.
  if (event->button() == Qt::LeftButton && !(event->flags() & Qt::MouseEventCreatedDoubleClick))
    emit clicked();
  QLabel::mousePressEvent(event);
}

void SplashPicture::mouseDoubleClickEvent(QMouseEvent* event) {
  // Not passed on: the base class would take it for one more press.
  if (event->button() == Qt::LeftButton) emit doubleClicked();
  event->accept();
}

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
  EmergencyBtn->setFocusPolicy(Qt::NoFocus);
  connect(EmergencyBtn, &QPushButton::clicked, this, [this] { EmergencyBtnClick(); });
  EagleImage = new SplashPicture(this);
  EagleImage->setObjectName("EagleImage");
  EagleImage->setPixmap(SplashBird());
  EagleImage->setToolTip("Use only if Quillo won't start");
  connect(EagleImage, &SplashPicture::clicked, this, [this] { EagleImageClick(); });
  connect(EagleImage, &SplashPicture::doubleClicked, this, [this] { EagleImageDblClick(); });
  ShowCreditsWindow = [this] { ShowCredits(this); };
  auto* outer = new QHBoxLayout(this);
  outer->addWidget(EagleImage, 0, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout;
  outer->addLayout(layout, 1);
  layout->addWidget(title);
  layout->addWidget(Label2);
  layout->addWidget(Label3);
  layout->addWidget(Label4);
  layout->addWidget(Label5);
  layout->addSpacing(12);
  layout->addWidget(ProgressBar);
  layout->addWidget(EmergencyBtn, 0, Qt::AlignHCenter);
  resize(600, 320);
}

void TSplashForm::EmergencyBtnClick() {
  if (rebuild_on_open_) *rebuild_on_open_ = true;
  EmergencyBtn->setText("Clicked...");
}

void TSplashForm::EagleImageClick() {
  EmergencyBtnClick();
}

void TSplashForm::EagleImageDblClick() {
  // The double click's first press asked for the rebuild; the credits end
  // with no request.
  if (ShowCreditsWindow) ShowCreditsWindow();
  if (rebuild_on_open_) *rebuild_on_open_ = false;
  EmergencyBtn->setText("Emergency");
}

void TSplashForm::SetProgress(int percent) {
  ProgressBar->setValue(percent);
  // Drawn at most every 40 ms, and always at the end.
  if (last_paint_.isValid() && last_paint_.elapsed() < 40 && percent < 100) return;
  last_paint_.start();
  // Clicks are taken too: the Emergency button works while the data set loads.
  QCoreApplication::processEvents();
}

}  // namespace quillo
