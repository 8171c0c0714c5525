#pragma once
#include <QDialog>
#include <cstdint>
#include <memory>

#include "entry/places_editor.h"

class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace quillo {

class FieldNoteView;
class PlacesGridModel;

// "Places": the six level pages of the places table and the program's one
// place picker. The rules are PlacesEditor's; this window shows the page,
// forwards clicks and keys and closes when the editor says so. Callers set
// the start page in Options.PlaceSelectPage, call ShowModal (with the place
// chosen before, to open on it) and read the chosen place from CurPlace (0
// when cancelled).
class TPlacesTable : public QDialog {
  Q_OBJECT
 public:
  // Unset hooks for the linkage view and the place's field note show the
  // windows of this library.
  TPlacesTable(AppState& state, UiServices& ui, NationPicker& nations, PlacesEditorHooks hooks,
               QWidget* parent = nullptr);
  ~TPlacesTable() override;

  int ShowModal(int start_place = 0);
  // Opening without running modally (tests and the first paint).
  void FormActivate(int start_place = 0);
  PlacesEditor& Editor() { return editor_; }

  void PlacesGridClick();
  void PlacesGridDblClick();
  void PlacesTabSetChange(int tab);
  void OKBtnClick() { PlacesGridDblClick(); }
  void AddButtonClick();
  void EditButtonClick();
  void DeleteButtonClick();
  void SeeButtonClick();
  void LinkButtonClick();
  void NoteButtonClick();
  void FilterBtnClick();
  void CancelButtonClick();

  QTableView* PlacesGrid;
  QTabBar* PlacesTabSet;
  QPushButton* OKBtn;
  QPushButton* AddButton;
  QPushButton* EditButton;
  QPushButton* DeleteButton;
  QPushButton* SeeButton;
  QPushButton* LinkButton;
  QPushButton* NoteButton;
  QPushButton* FilterBtn;
  QPushButton* CancelButton;
  // What the user has typed to find a place, which the caption does not show.
  QLabel* TypedLabel;

 public slots:
  void reject() override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Apply(PlacesOutcome outcome);
  // Brings the tabs, the cells, the selection, the caption and the buttons
  // in line with the editor.
  void Sync();
  bool FormKeyPress(QKeyEvent* key);
  // A name pasted into the table finds as the same name typed does.
  void TypePasted(const QString& pasted);
  bool PageKey(QKeyEvent* key);
  void PointAtGrid();
  void ShowTypedText();
  void ShowUsedColumns();

  AppState& state_;
  std::unique_ptr<FieldNoteView> note_view_;
  PlacesEditor editor_;
  PlacesGridModel* model_;
  uint64_t shown_revision_ = ~uint64_t{0};
  bool syncing_ = false;
  bool closing_ = false;
};

}  // namespace quillo
