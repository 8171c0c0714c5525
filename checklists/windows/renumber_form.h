#pragma once
#include <QDialog>

#include "checklists/master_renumber.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillo {

// "Re-number Master Checklist": gives the species 1, 4, 7, ... and rewrites
// every sighting. What the checks found (a smaller step, or why the run is
// refused) is shown before Run.
class TReNumberForm : public QDialog {
  Q_OBJECT
 public:
  TReNumberForm(AppState& state, UiServices& ui, SightingFile& sightings,
                QWidget* parent = nullptr);

  void FormActivate();
  void StartBtnClick();
  const RenumberPlan& Plan() const { return plan_; }

  QLabel* Label1;
  QLabel* Label2;
  QLabel* NoticeLabel;
  // That the run cannot be stopped once under way.
  QLabel* NoStopLabel;
  QProgressBar* ReNumberGauge;
  QPushButton* StartBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override;

 private:
  AppState& state_;
  UiServices& ui_;
  SightingFile& sightings_;
  RenumberPlan plan_;
  bool running_ = false;
};

}  // namespace quillo
