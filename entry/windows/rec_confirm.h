#pragma once
#include <QDialog>

#include "entry/record_confirm.h"

class QLabel;
class QFrame;
class QPushButton;

namespace quillo {

// "Record Confirmation": the record in words with its markers and the
// buttons that change it before it is written. The rules are RecordConfirm's.
class TRecConfirm : public QDialog {
  Q_OBJECT
 public:
  TRecConfirm(RecordConfirm& confirm, UiServices& ui, QWidget* parent = nullptr);

  void FormActivate();
  void OKBtnClick();
  void CancelBtnClick();
  void NoteBtnClick();
  void CommentBtnClick(bool quantity);
  void DateEditBtnClick();
  void PlaceEditBtnClick();
  // Draws the model's texts and markers.
  void ShowRecord();

  QLabel* SpeciesPanel;
  QLabel* DatePanel;
  QFrame* PlacePanel1;
  QLabel* PlaceLabel1;
  QFrame* PlacePanel2;
  QLabel* PlaceLabel2;
  QFrame* RegionPanel;
  QLabel* RegionLabel;
  QFrame* CommentPanel;
  QLabel* CommentLabel;
  QFrame* QTYPanel;
  QLabel* QuantityLabel;
  QLabel* DupeLabel;
  QLabel* StreamLabel;
  // "@" with words while a field note goes with the record, as listings mark it.
  QLabel* NoteLabel;
  QPushButton* OKBtn;
  QPushButton* NoteBtn;
  QPushButton* CancelBtn;
  QPushButton* DateEditBtn;
  QPushButton* PlaceEditBtn;
  QPushButton* CommentBtn;
  QPushButton* QuantityBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The pointer and the focus go back to OK after every change.
  void BackToOK();

  RecordConfirm& confirm_;
  UiServices& ui_;
};

// ConfirmRecord's window.
class QtRecordConfirmView : public RecordConfirmView {
 public:
  explicit QtRecordConfirmView(UiServices& ui) : ui_(ui) {}
  void ShowModal(RecordConfirm& confirm) override;

 private:
  UiServices& ui_;
};

}  // namespace quillo
