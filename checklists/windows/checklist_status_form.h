#pragma once
#include <QDialog>
#include <memory>

#include "checklists/checklist_status.h"

class QButtonGroup;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace quillo {

// What the two windows remember between showings.
struct ChecklistStatusFlags {
  bool show_status = false;  // the status window is to be shown
  bool nation_done = false;  // the nation list was closed with Done
  bool refresh = false;      // the status closed to be shown again
  bool by_region = true;     // the nation list's display mode
};

// "In Nation Checklists": the nations whose range data hold the species,
// alphabetically or by continent.
class TNatList : public QDialog {
  Q_OBJECT
 public:
  TNatList(AppState& state, UiServices& ui, const SpeciesNode& species, ChecklistStatusFlags& flags,
           QWidget* parent = nullptr);

  void FormActivate();
  void ShowList(bool by_region);
  void PrintBtnClick();
  void StatesBtnClick();
  void DoneBtnClick();
  const NationListView& Shown() const { return view_; }

  QListWidget* NatBox;
  QRadioButton* AlphaBtn;
  QRadioButton* RegionBtn;
  QPushButton* PrintBtn;
  QPushButton* StatesBtn;
  QPushButton* DoneBtn;

 public slots:
  void reject() override { DoneBtnClick(); }

 private:
  AppState& state_;
  UiServices& ui_;
  const SpeciesNode& species_;
  ChecklistStatusFlags& flags_;
  RangeBitmapType bitmap_{};
  NationListView view_;
};

// "Checklist Status": the state and province checklists of one species by
// region, with the states where it was seen.
class TChecklist : public QDialog {
  Q_OBJECT
 public:
  TChecklist(AppState& state, UiServices& ui, SightingFile& sightings, SpeciesNode& species,
             ChecklistStatusFlags& flags, QWidget* parent = nullptr);

  // Fills the grid; true when the status window is to be shown.
  bool Fill();
  void AddBtnClick();
  void DeleteBtnClick();
  void ShowAllBtnClick();
  void NatBtnClick();
  void CancelBtnClick();
  const ChecklistStatusView& View() const { return view_; }

  QTableWidget* CLGrid;
  QPushButton* AddBtn;
  QPushButton* DeleteBtn;
  QPushButton* ShowAllBtn;
  QPushButton* NatBtn;
  QPushButton* CancelBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void StateEntry(StateEntryMode mode);

  AppState& state_;
  UiServices& ui_;
  SightingFile& sightings_;
  SpeciesNode& species_;
  ChecklistStatusFlags& flags_;
  ChecklistStatusView view_;
};

// Shows the nation list of the species modally.
void ShowNationList(AppState& state, UiServices& ui, const SpeciesNode& species,
                    ChecklistStatusFlags& flags, QWidget* parent);
// The Range button's call: false when the status window asks to be shown again.
bool ShowChecklistStatusWindows(AppState& state, UiServices& ui, SpeciesNode& species,
                                ChecklistStatusFlags& flags);

}  // namespace quillo
