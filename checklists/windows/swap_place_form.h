#pragma once
#include <QDialog>
#include <functional>

#include "checklists/mass_place_change.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillo {

// What the mass place change needs from outside the checklist code.
struct SwapPlaceHooks {
  // The places table as a picker: the place number chosen, 0 when cancelled.
  std::function<int()> PickPlace;
  // The key-word picker: the word chosen, empty when cancelled.
  std::function<std::string()> PickKeyWord;
  // Lists the records of a place holding a key word; false when it failed.
  std::function<bool(int16_t place, const std::string& key_word)> ListRecords;
  NationPicker* Nations = nullptr;
};

// "Mass Place Change": moves every sighting of one place to another.
class TSwapPlaceForm : public QDialog {
  Q_OBJECT
 public:
  TSwapPlaceForm(AppState& state, UiServices& ui, SightingFile& sightings, SwapPlaceHooks hooks,
                 QWidget* parent = nullptr);

  // Clears the choices and the boxes (ShowMassPlaceChange does before showing).
  void ResetForm();
  const MassPlaceChoice& Choice() const { return choice_; }
  // The key-word picker, which needs the window as its parent.
  void SetKeyWordPicker(std::function<std::string()> pick) { hooks_.PickKeyWord = std::move(pick); }

  void ArgPlaceBtnClick();
  void ArgKeyBtnClick();
  void NewPlaceBtnClick();
  void NewKeyWordBtnClick();
  void ExecuteBtnClick();
  void ViewBtnClick();
  void HelpBtnClick();

  QPushButton* ArgPlaceBtn;
  QLineEdit* ArgPlaceEdit;
  QPushButton* ArgKeyBtn;
  QLineEdit* ArgKeyWordEdit;
  QCheckBox* DeleteCheckBox;
  QPushButton* NewPlaceBtn;
  QLineEdit* NewPlaceEdit;
  QPushButton* NewKeyWordBtn;
  QLineEdit* NewKeyWordEdit;
  QPushButton* ExecuteBtn;
  QPushButton* ViewBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;
  QPlainTextEdit* Memo1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int PickPlace(bool current);
  std::string PickKeyWord();
  void EnableButtons(bool enabled);

  AppState& state_;
  UiServices& ui_;
  SightingFile& sightings_;
  SwapPlaceHooks hooks_;
  MassPlaceChoice choice_;
};

}  // namespace quillo
