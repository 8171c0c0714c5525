#pragma once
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
};

}  // namespace quillo
