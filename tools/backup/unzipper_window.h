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
  // The folder the program was started on is open in another program: the
  // user was told, and the program ends without showing the window.
  bool Refused() const { return refused_; }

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
  bool refused_ = false;
  UiServices& ui_;
  Unzipper logic_;
};

}  // namespace quillo
