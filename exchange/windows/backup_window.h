#pragma once
#include <QDialog>
#include <memory>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "exchange/backup_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quillo {

class FolderTree;

// "Quillo Backup": a data set backed up into an archive from inside quillo.
class TBackupForm : public QDialog {
  Q_OBJECT
 public:
  // `no_room`: files the Back Up command could not write for lack of room,
  // told with the window's own in one message.
  TBackupForm(AppState& state, UiServices& ui, QWidget* parent = nullptr,
              std::vector<UnwrittenFile> no_room = {});

  void FormCreate();
  void FormActivate();
  void DataSetTreeChange(const QString& folder);
  void DestinationTreeChange(const QString& folder);
  void BackUpButtonClick();
  void ViewArchiveBtnClick();
  void DoneButtonClick();
  void SetBackupProgress(int value);

  BackupDialog& Logic() { return logic_; }

  FolderTree* DataSetTree;
  FolderTree* DestinationTree;
  QLineEdit* DataSetEdit;
  QLineEdit* DestinationEdit;
  QCheckBox* EntireBox;
  QCheckBox* NewDefaultBox;
  QPushButton* BackUpButton;
  QLabel* DestinationTypelabel;
  QProgressBar* ArchiveProgress;
  QLabel* WrittenLabel;  // where the last backup went, or that it was stopped
  QPushButton* ViewArchiveBtn;
  QPushButton* HelpButton;
  QPushButton* DoneButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;  // Escape and the close box leave as Done does

 private:
  void ShowState();
  void ShowWrittenText();

  UiServices& ui_;
  BackupDialog logic_;
  bool activated_ = false;
};

// "Backup Help": the instructions, shown once on first use and by Help.
class THelpForm : public QDialog {
  Q_OBJECT
 public:
  explicit THelpForm(QWidget* parent = nullptr);
  QPlainTextEdit* Memo1;
  QPushButton* DoneBtn;
};

void ShowBackupHelp(QWidget* parent = nullptr);
// Creates the backup window, shows it modally and destroys it.
void ShowBackupDialog(AppState& state, UiServices& ui, QWidget* parent = nullptr,
                      std::vector<UnwrittenFile> no_room = {});

}  // namespace quillo
