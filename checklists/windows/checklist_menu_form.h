#pragma once
#include <QDialog>

#include "checklists/checklist_menu.h"

class QFileDialog;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quillo {

// "Checklists": the 15 checklist slots with Invoke, Add, Remove, Mark and
// Quit. The rules are ChecklistMenu's; the window shows the slots and closes
// after Invoke, Mark and Quit.
class TCLMenu : public QDialog {
  Q_OBJECT
 public:
  TCLMenu(AppState& state, UiServices& ui, SightingFile& sightings, QWidget* parent = nullptr);

  void FormActivate();
  void FillChecklistGrid();
  void CLMenuGridDblClick();
  void InvokeBtnClick();
  void AddBtnClick();
  void DeleteBtnClick();
  void MarkButtonClick();
  void CancelButtonClick();
  ChecklistMenu& Menu() { return menu_; }

  QTableWidget* CLMenuGrid;
  QPushButton* InvokeBtn;
  QPushButton* AddBtn;
  QPushButton* DeleteBtn;
  QPushButton* MarkButton;
  QPushButton* CancelButton;
  QLabel* MenuLabel;
  // Shown while a backup file is chosen for marking, else null.
  QFileDialog* CLOpenDialog = nullptr;

 public slots:
  // Esc and any other way out is Quit.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::filesystem::path ChooseBackupFile();
  void SelectRow(int row);
  int GridRow() const;

  AppState& state_;
  ChecklistMenu menu_;
};

}  // namespace quillo
