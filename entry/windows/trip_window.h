#pragma once
// The trip log window ("Quillo Trip Log"), the trip edit window ("Edit a
// Trip") and the description dialog ("Trip Description"). Their rules are in
// entry/trip_log.h and entry/trip_edit.h.
#include <QDialog>
#include <string>

#include "entry/trip_log.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace quillo {

class NationPicker;

class TTripForm : public QDialog {
  Q_OBJECT
 public:
  TTripForm(TripLog& log, bool large_fonts, QWidget* parent = nullptr);

  void FormActivate();
  void QuitBtnClick();
  void SelectBtnClick();
  void TripGridDblClick();
  void AddBtnClick();
  void EditBtnClick();
  void DeleteBtnClick();
  void NoteBtnClick();
  void PrintBtnClick();
  void PlaceBtnClick() { SortBy(0); }
  void StDateBtnClick() { SortBy(1); }
  void EndDateBtnClick() { SortBy(2); }
  void KeyWordBtnClick() { SortBy(3); }
  void DescBtnClick() { SortBy(4); }

  QTableWidget* TripGrid;
  QCheckBox* ReverseCheck;
  QToolButton* PlaceBtn;
  QToolButton* StDateBtn;
  QToolButton* EndDateBtn;
  QToolButton* KeyWordBtn;
  QToolButton* DescBtn;
  QLabel* SortLabel;
  QLabel* Label1;
  QPushButton* SelectBtn;
  QPushButton* AddBtn;
  QPushButton* EditBtn;
  QPushButton* DeleteBtn;
  QPushButton* NoteBtn;
  QPushButton* PrintBtn;
  QPushButton* QuitBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void SortBy(int column);
  void FillGrid();
  void TakeSelection();

  TripLog& log_;
  bool activated_ = false;
};

class TTripEditForm : public QDialog {
  Q_OBJECT
 public:
  TTripEditForm(TripEditor& editor, bool large_fonts, QWidget* parent = nullptr);

  void PlaceBtnClick();
  void DateBtnClick();
  void KeyWordBtnClick();
  void DescriptionBtnClick();
  void DoneBtnClick() { accept(); }
  void CancelBtnClick();
  void PlaceEditClick() { PlaceBtnClick(); }
  void StartDateEditClick() { DateBtnClick(); }
  void EndDateEditClick() { DateBtnClick(); }
  void KeyWordEditClick() { KeyWordBtnClick(); }
  void DescriptionEditClick() { DescriptionBtnClick(); }

  QLineEdit* PlaceEdit;
  QLineEdit* StartDateEdit;
  QLineEdit* EndDateEdit;
  QLineEdit* KeyWordEdit;
  QLineEdit* DescriptionEdit;
  QPushButton* PlaceBtn;
  QPushButton* DateBtn;
  QPushButton* KeyWordBtn;
  QPushButton* DescriptionBtn;
  QPushButton* DoneBtn;
  QPushButton* CancelBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape and the close box cancel: the trip keeps what it had.
  void reject() override { CancelBtnClick(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTrip();

  TripEditor& editor_;
};

class TDescEditForm : public QDialog {
  Q_OBJECT
 public:
  TDescEditForm(const std::string& current, bool large_fonts, QWidget* parent = nullptr);

  void FormActivate();
  void CloseBtnClick() { accept(); }
  // The description entered: trimmed, at most 48 characters.
  std::string Result() const;

  QLabel* Label1;
  QLineEdit* DescEdit;
  QPushButton* CloseBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape leaves the description as it was.
  void reject() override;

 private:
  std::string current_;
  bool left_ = false;  // by Escape
  bool large_fonts_ = false;
};

// The description dialog as the trip rules call it.
std::string GetTripDescription(const std::string& current, bool large_fonts,
                               QWidget* parent = nullptr);

// The trip edit window as the trip rules show it.
class QtTripEditView : public TripEditView {
 public:
  explicit QtTripEditView(bool large_fonts) : large_fonts_(large_fonts) {}
  void ShowModal(TripEditor& editor) override;

 private:
  bool large_fonts_;
};

// Fills the members of `hooks` this library supplies (the edit window, the
// description dialog, trip notes and their printing, and, given the nation
// picker it needs, the places table); members the caller set are kept.
void AddTripWindows(AppState& state, UiServices& ui, TripLogHooks& hooks,
                    NationPicker* nations = nullptr);

// Opens the trip log modally. True, with `trip` set, when a trip was chosen.
bool ShowTripLog(AppState& state, UiServices& ui, TripLogHooks hooks, const FixedEntry& fixed,
                 bool from_menu, TripRecType& trip, NationPicker* nations = nullptr,
                 QWidget* parent = nullptr);

}  // namespace quillo
