#pragma once
// "Palm Operations": the desk of the exchange with the handheld. Checklists
// go out (Install), databases come back (Import); the two lists, Delete,
// Replicate, and the folders of the outside programs. The work is done by
// PalmExchange and the functions of palm_settings.h.
#include <QDialog>
#include <QTimer>
#include <functional>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "exchange/palm_exchange.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quillo {

class TPalmForm : public QDialog {
  Q_OBJECT
 public:
  TPalmForm(AppState& state, UiServices& ui, PalmExchange& palm, QWidget* parent = nullptr);

  void FormActivate();
  void DoneButtonClick();
  void FolderBtnClick();
  void ManualBtnClick();
  void EditPalmIni();
  void DMYCheckClick();
  void ImportRefreshBtnClick();
  void InstallRefreshBtnClick();
  void ImportDeleteBtnClick();
  void InstallDeleteBtnClick();
  void ReplicateBtnClick();
  void PalmTimerTimer();
  void PalmInstBtnClick();
  void ImportBtnClick();

  void RefreshImportList();
  void RefreshChecklistList();
  void ArmPalmTimer();
  void StopPalmTimer();
  PalmDatabaseWatch& Watch() { return watch_; }

  // Asks for a folder (the folder dialog); empty when cancelled. Tests answer it.
  std::function<QString(const QString& title, const QString& start)> ChooseFolder;

  QPlainTextEdit* Memo1;
  QPushButton* ImportBtn;
  QListWidget* PalmImportList;
  QPushButton* ImportDeleteBtn;
  QPushButton* ImportRefreshBtn;
  QCheckBox* DMYCheck;
  QPushButton* PalmInstBtn;
  QListWidget* PalmCLList;
  QPushButton* InstallDeleteBtn;
  QPushButton* InstallRefreshBtn;
  QPushButton* ReplicateBtn;
  QLabel* PalmPathLabel;
  QLabel* PalmLabel;
  QLabel* JFilePathLabel;
  QLabel* JFileLabel;
  QLabel* BKLabel;
  QLabel* BackupLabel;
  QLabel* Image1;
  QPushButton* FolderBtn;
  QPushButton* ManualBtn;
  QPushButton* DoneButton;
  QTimer* PalmTimer;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void ReadSettings();
  void ShowFolders();
  static std::string Selected(const QListWidget* list);
  void FillList(QListWidget* list, const std::vector<std::string>& names);

  AppState& state_;
  UiServices& ui_;
  PalmExchange& palm_;
  PalmDatabaseWatch watch_;
  bool settings_read_ = false;
  bool paths_message_shown_ = false;
  bool activating_ = false;
};

// Creates the window, shows it modally and frees it.
void ShowPalmOperations(AppState& state, UiServices& ui, PalmExchange& palm,
                        QWidget* parent = nullptr);

}  // namespace quillo
