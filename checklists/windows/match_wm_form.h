#pragma once
#include <QDialog>
#include <functional>

#include "checklists/nation_certify.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillo {

// "Certify Nation Checklists": compares the master checklist with the range
// data and writes the two mismatch reports. Accepted when both lists match.
class TMatchWMForm : public QDialog {
  Q_OBJECT
 public:
  TMatchWMForm(AppState& state, UiServices& ui, QWidget* parent = nullptr);

  void FormActivate();
  void StartBtnClick();
  void CancelBtnClick();
  const CertifyOutcome& Outcome() const { return outcome_; }
  // Called at each gauge step after the window repainted (tests click here).
  std::function<void(int gauge)> OnProgress;

  QLabel* Label1;
  QLabel* Label2;
  QProgressBar* Gauge1;
  QPushButton* StartBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override;

 private:
  AppState& state_;
  UiServices& ui_;
  bool running_ = false;
  bool cancel_ = false;
  CertifyOutcome outcome_;
};

}  // namespace quillo
