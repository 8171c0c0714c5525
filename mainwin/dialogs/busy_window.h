#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

namespace quillo {

// The busy window: stays on top, has no buttons, and while it shows the
// other windows take no input, so no command starts inside another one.
class TXWForm : public QDialog {
  Q_OBJECT
 public:
  explicit TXWForm(QWidget* parent = nullptr);
  void ShowBusy();
  void HideBusy();
  // Percent above 100 shows as a full meter.
  void SetMeter(bool visible, int percent);

  QLabel* Label1;
  QProgressBar* WMeter;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quillo
