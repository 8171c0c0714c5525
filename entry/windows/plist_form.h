#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>

#include "core/app_state.h"

class QListWidget;
class QPushButton;

namespace quillo {

class UiServices;

// "Places Z-LIST": the list of places reports may use as one place, with
// its ".ZLF" files. Adding a place opens the places table through
// `show_places_table`, which leaves the choice in CurPlace.
class TPListForm : public QDialog {
  Q_OBJECT
 public:
  TPListForm(AppState& state, UiServices& ui, std::function<void()> show_places_table,
             QWidget* parent = nullptr);

  void FormActivate();
  void RefreshZList();
  void AddBtnClick();
  void RemoveBtnClick();
  void OKBtnClick() { accept(); }
  void PListBoxDblClick();
  void ClearBtnClick();
  void SaveBtnClick();
  void LoadBtnClick();

  // The file dialogs: the file chosen, empty when cancelled. Tests replace it.
  std::function<std::filesystem::path(bool save)> ChooseFile;

  QListWidget* PListBox;
  QPushButton* LoadBtn;
  QPushButton* SaveBtn;
  QPushButton* ClearBtn;
  QPushButton* OKBtn;
  QPushButton* AddBtn;
  QPushButton* RemoveBtn;

 private:
  std::filesystem::path AskForFile(bool save);

  AppState& state_;
  UiServices& ui_;
  std::function<void()> show_places_table_;
};

}  // namespace quillo
