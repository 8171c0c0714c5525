#pragma once
#include <QDialog>
#include <QLabel>

#include "entry/record_edit.h"

class QPushButton;

namespace quillo {

// A framed text that acts like a button when clicked.
class TClickPanel : public QLabel {
  Q_OBJECT
 public:
  explicit TClickPanel(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// "Edit a Sighting Record": one record's species, date, place, comment and
// quantity, each changed through its own button or a click on its panel.
class TEditForm : public QDialog {
  Q_OBJECT
 public:
  TEditForm(RecordEditor& editor, bool large_fonts, QWidget* parent = nullptr);

  void FormActivate();
  void FinishedBtnClick();
  void CancelBtnClick();
  void SpeciesBtnClick();
  void DateBtnClick();
  void PlaceBtnClick();
  void CommentBtnClick(bool quantity_button);
  void SpeciesPanelClick() { SpeciesBtnClick(); }
  void DatePanelClick() { DateBtnClick(); }
  void PlacePanelClick() { PlaceBtnClick(); }
  void CommentPanelClick() { CommentBtnClick(false); }
  void QTYPanelClick() { CommentBtnClick(false); }

  bool finished = false;

  TClickPanel* SpeciesPanel;
  TClickPanel* DatePanel;
  TClickPanel* PlacePanel;
  TClickPanel* CommentPanel;
  QLabel* CommentLabel;
  TClickPanel* QTYPanel;
  QPushButton* SpeciesBtn;
  QPushButton* DateBtn;
  QPushButton* PlaceBtn;
  QPushButton* CommentBtn;
  QPushButton* QTYBtn;
  QPushButton* FinishedBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTexts();
  RecordEditor& editor_;
};

// The dialogs the record editor opens, as far as their windows exist: the
// places table for the place.
RecordEditHooks QtRecordEditHooks(UiServices& ui, NationPicker& nations);

// Runs the editor in TEditForm.
class QtRecordEditWindow : public RecordEditWindow {
 public:
  explicit QtRecordEditWindow(UiServices& ui) : ui_(ui) {}
  bool Run(RecordEditor& editor) override;

 private:
  UiServices& ui_;
};

}  // namespace quillo
