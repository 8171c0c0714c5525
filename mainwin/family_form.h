#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <string>

#include "mainwin/jump_table.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quillo {

// "Jump Table": a grid of family names; the rules are in jump_table.h.
class TFamilyForm : public QDialog {
  Q_OBJECT
 public:
  TFamilyForm(JumpTableModel& model, bool north_american, bool large_fonts,
              QWidget* parent = nullptr);

  void FillFamilyGrid();
  void FamilyGridDblClick();
  void ToggleTable();  // right button, TaxPanel, "J"
  // A letter typed in the grid highlights the first family name from the
  // highlighted one on that begins with the letters typed so far.
  void TypeLetter(QChar letter);
  std::string JumpChoice() const { return choice_; }

  QTableWidget* FamilyGrid;
  QLabel* FamilyPanel2;
  QLabel* TaxPanel;
  QPushButton* BitBtn2;  // OK
  QPushButton* BitBtn1;  // Cancel

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  JumpTableModel& model_;
  bool north_american_;
  bool second_half_ = false;
  JumpGrid grid_;
  std::string choice_;
  QString typed_;
  QElapsedTimer typed_clock_;
};

// ShowJumpTable: the text to search, empty when cancelled or unavailable.
std::string ShowJumpTable(JumpTableModel& model, const AppState& state, bool large_fonts,
                          QWidget* parent);

}  // namespace quillo
