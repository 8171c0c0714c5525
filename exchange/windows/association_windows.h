#pragma once
// The association windows: "Manage Associations" lists, adds and deletes the
// data set's associations; the hot-spot window picks an eBird hot spot for
// one place or takes coordinates typed by hand.
#include <QDialog>
#include <functional>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "exchange/association_editor.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quillo {

class TLatLongForm : public QDialog {
  Q_OBJECT
 public:
  // `slot` 0: shown without a place (the main list's key); it then lists
  // every hot spot and stores nothing.
  TLatLongForm(AppState& state, UiServices& ui, int slot, QWidget* parent = nullptr);

  // Fills the grid from "eBirdLocs.qlo"; false (after a message) when the
  // file cannot be read, the grid then stays empty.
  bool FormActivate();
  void AssociateBtnClick();  // ASSOCIATE
  void ManualStoreClick();   // MANUAL STORE
  void CloseBtnClick();
  void LatLongGridDblClick();
  void LatEditChange();

  // The work record as the window leaves it: a location id for a chosen hot
  // spot, an empty id and a name for typed coordinates, both empty else.
  AssocRecType work;

  QLabel* CategoryBox;
  QLabel* NameBox;
  QPlainTextEdit* Memo;
  QTableWidget* LatLongGrid;
  QLineEdit* LatEdit;
  QLineEdit* LongEdit;
  QPushButton* AssociateBtn;
  QPushButton* ManualBtn;
  QPushButton* CloseBtn;

 private:
  AppState& state_;
  UiServices& ui_;
  int slot_;
  std::vector<HotSpotRecType> spots_;
};

// The hot-spot dialog for one place; the work record at its end. After a
// choice it asks whether to keep the association, and keeps it on Yes.
AssocRecType AssignHotSpot(AppState& state, UiServices& ui, bool from_export, int kind,
                           const std::string& place_name, int place_number,
                           QWidget* parent = nullptr);

class TManageForm : public QDialog {
  Q_OBJECT
 public:
  // `pick_place` shows the places table and gives the chosen place number,
  // 0 for none.
  TManageForm(AppState& state, UiServices& ui, std::function<int()> pick_place,
              QWidget* parent = nullptr);

  void FormActivate();
  void AddBtnClick();
  void DeleteBtnClick();
  void CloseBtnClick();
  void AssociationGridSelectCell(int row);
  void FillAssociationGrid();

  QTableWidget* AssociationGrid;
  QLabel* CountLabel;
  QPushButton* AddBtn;
  QPushButton* DeleteBtn;
  QPushButton* CloseBtn;

 private:
  AppState& state_;
  UiServices& ui_;
  std::function<int()> pick_place_;
  std::vector<AssocRecType> table_;
  int selected_ = -1;
};

// The main menu's "Manage eBird Associations": shows the manager window
// without blocking (one at a time; a second call brings it up again).
bool ManageAssociations(AppState& state, UiServices& ui, std::function<int()> pick_place,
                        QWidget* parent);

}  // namespace quillo
