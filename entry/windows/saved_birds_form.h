#pragma once
#include <QDialog>

#include "entry/saved_birds.h"

class QPushButton;
class QTableWidget;

namespace quillo {

// "Saved Species": the eight saved species, to look at, delete from, or pick
// one from when a record's species is changed.
class TSavSpecForm : public QDialog {
  Q_OBJECT
 public:
  TSavSpecForm(UiServices& ui, QWidget* parent = nullptr);

  // Fills the grid from `list` and sets the mode for the next showing.
  void Prepare(SavedSpeciesList& list, bool select_mode);
  void FormActivate();
  void SavGridDblClick();
  void OKBtnClick();
  void CancelBtnClick();
  void DeleteBtnClick();

  int chosen_row = -1;

  QTableWidget* SavGrid;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* DeleteBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillGrid();
  UiServices& ui_;
  SavedSpeciesList* list_ = nullptr;
  bool select_mode_ = false;
};

// The window over one kept form, created on first use.
class QtSavedSpeciesWindow : public SavedSpeciesWindow {
 public:
  explicit QtSavedSpeciesWindow(UiServices& ui) : ui_(ui) {}
  ~QtSavedSpeciesWindow() override;
  void ShowSavedSpecies(SavedSpeciesList& list) override;
  int SelectSavedSpecies(SavedSpeciesList& list) override;

 private:
  int Show(SavedSpeciesList& list, bool select_mode);
  UiServices& ui_;
  TSavSpecForm* form_ = nullptr;
};

}  // namespace quillo
