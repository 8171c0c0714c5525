/*
 * Declares the backup window, a QDialog that owns the Zipper doing the work and keeps a reference
 * to the UiServices it was given. It exposes its widgets as public pointers and has one public
 * method per button or tree event.
 */
#pragma once
#include <QDialog>

#include "tools/backup/zipper.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quillo {

class FolderTree;

// "Quillo Data Set Back Up", the archiver's one window.
class TZipper : public QDialog {
  Q_OBJECT
 public:
  TZipper(UiServices& ui, const std::filesystem::path& program_folder, const std::string& argument,
          QWidget* parent = nullptr);

  void FormActivate();
  void DataSetTreeFolderSelected(const QString& folder);
  void DestinationTreeFolderSelected(const QString& folder);
  void BackUpBtnClick();
  void ViewArchiveBtnClick();
  void CloseBtnClick();

  Zipper& Logic() { return logic_; }

  FolderTree* DataSetTree;
  FolderTree* DestinationTree;
  QLabel* BackupLabel;
  QLabel* DestinationCaption;
  QLabel* DestinationLabel;
  QCheckBox* EntireBox;
  QCheckBox* NewDefaultBox;
  QPushButton* BackUpBtn;
  QPushButton* ViewArchiveBtn;
  QProgressBar* OvcMeter1;
  QLabel* StoppedLabel;  // that the last backup was stopped; hidden otherwise
  QPlainTextEdit* Memo1;
  QPushButton* CloseBtn;

 protected:
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowState();
  void ShowStoppedText();

  // Held by reference, so the UiServices passed in must outlive the window.
  UiServices& ui_;
  // Held by value, so it lives exactly as long as the window; Logic() hands out a reference to it.
  Zipper logic_;
};

}  // namespace quillo
