#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace quillo {

// The busy window: stays above the program's other windows (never above
// another program's), and while it shows the other windows take
// no input, so no command starts inside another one. Its only button,
// Cancel, shows while the work offers to stop; work that cannot be stopped
// says so in its place.
class TXWForm : public QDialog {
  Q_OBJECT
 public:
  explicit TXWForm(QWidget* parent = nullptr);
  // Returns once the window is up with its text painted (or after a short
  // wait when the window system does not put it up).
  void ShowBusy();
  void HideBusy();
  // Percent above 100 shows as a full meter. Lets pending paint events run.
  void SetMeter(bool visible, int percent);
  // Shows or hides Cancel; either way forgets an earlier press.
  void SetCancel(bool offered);
  // Shows or hides the notice that the work under way cannot be stopped.
  void SetCannotStop(bool said);
  // Names the stage of the work under the meter; empty hides the name.
  void SetStage(const QString& name);
  bool CancelPressed() const { return cancel_pressed_; }

  QLabel* Label1;
  QProgressBar* WMeter;
  QLabel* StageLabel;
  QPushButton* CancelBtn;
  QLabel* NoStopLabel;
  // Esc and Alt+C, while Cancel shows.
  QShortcut* StopKeys;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The fixed size for what shows: the stage's name, Cancel and the notice
  // take room below the meter only while they show.
  void FitHeight();
  void ShowNow();
  void PressCancel();
  void TraceCancelPlace();

  bool cancel_pressed_ = false;
  QPoint traced_cancel_;
};

}  // namespace quillo
