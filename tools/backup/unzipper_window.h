#pragma once
#include <QDialog>

#include "tools/backup/unzipper.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quillo {

class FolderTree;

// "Quillo Data Set RESTORE (NOT a backup!)", the restorer's one window.
class TUnZipper : public QDialog {
  Q_OBJECT
 public:
  TUnZipper(UiServices& ui, const std::filesystem::path& program_folder,
            const std::string& argument, QWidget* parent = nullptr);

  void FormActivate();
  void DataSetTreeFolderSelected(const QString& folder);
  void SelectSourceBtnClick();
  // True when the data set was restored.
  bool RestoreBtnClick();

  Unzipper& Logic() { return logic_; }

  FolderTree* DataSetTree;
  QLabel* RestoreToLabel;
  QPushButton* SelectSourceBtn;
  QLabel* RestoreSourceLabel;
  QCheckBox* CheckBox1;
  QPushButton* RestoreBtn;
  QProgressBar* OvcMeter1;
  QPlainTextEdit* Memo1;
  QPushButton* CloseBtn;

 private:
  UiServices& ui_;
  Unzipper logic_;
};

}  // namespace quillo
