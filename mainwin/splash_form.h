#pragma once
#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillo {

// "Quillo 6": shown while the start-up data set loads, with its gauge.
class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* parent = nullptr);
  void SetProgress(int percent);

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
};

}  // namespace quillo
