#pragma once
#include <QDialog>

#include "checklists/continent_scan.h"

class QLabel;
class QPushButton;

namespace quillo {

// "Nation / Continent Scan": recomputes every sighting's nation code and
// regions from its place, for damaged data.
class TScanContsForm : public QDialog {
  Q_OBJECT
 public:
  TScanContsForm(AppState& state, UiServices& ui, SightingFile& sightings,
                 QWidget* parent = nullptr);

  void StartBtnClick();

  QLabel* Label1;
  QPushButton* StartBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override;

 private:
  AppState& state_;
  UiServices& ui_;
  SightingFile& sightings_;
  bool running_ = false;
};

}  // namespace quillo
