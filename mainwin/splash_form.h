#pragma once
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>
#include <functional>

class QProgressBar;
class QPushButton;

namespace quillo {

// The splash window's picture: a click and a double click of its own.
class SplashPicture : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// "Quillo 6": shown while the start-up data set loads, with its gauge.
class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* parent = nullptr);
  void SetProgress(int percent);
  // The flag the Emergency button and the picture set: the first opening
  // then rebuilds the sighting indexes (the program passes its
  // RebuildOnOpen).
  void SetRebuildRequest(bool* rebuild_on_open) { rebuild_on_open_ = rebuild_on_open; }

  // Handlers, named for their controls.
  void EmergencyBtnClick();
  void EagleImageClick();
  void EagleImageDblClick();
  // The credits window, shown modally by a double click on the picture.
  std::function<void()> ShowCreditsWindow;

  SplashPicture* EagleImage;

  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QProgressBar* ProgressBar;
  QPushButton* EmergencyBtn;

 private:
  // When the gauge was last drawn: a fast load does not stop to repaint it
  // at every step.
  QElapsedTimer last_paint_;
  bool* rebuild_on_open_ = nullptr;
};

}  // namespace quillo
