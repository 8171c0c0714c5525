#pragma once
#include <QDialog>
#include <functional>

#include "checklists/master_update.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillo {

// "Update the Master Checklist": applies "MASTER.UPD" (and a name table) to
// the data set; sets MasterUpdated when the program must close.
class TUpdateForm : public QDialog {
  Q_OBJECT
 public:
  TUpdateForm(AppState& state, UiServices& ui, SightingFile& sightings, QWidget* parent = nullptr);

  void FormActivate();
  void StartBtnClick();
  // Shows a text file (the exceptions list). By default the file is kept
  // for ShowExceptionsFile, once this window has closed.
  std::function<void(const std::filesystem::path&)> ViewText;
  // The exceptions file the user asked to see, shown where the data set's
  // documents are (the desktop's viewer, else Quillo's own reader).
  void ShowExceptionsFile();

  QLabel* Label1;
  QLabel* Label2;
  QProgressBar* UpdateGauge;
  QPushButton* StartBtn;
  QPushButton* CancelBtn;

 public slots:
  void reject() override;

 private:
  AppState& state_;
  UiServices& ui_;
  SightingFile& sightings_;
  bool running_ = false;
  std::filesystem::path exceptions_file_;
};

}  // namespace quillo
