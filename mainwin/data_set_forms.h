#pragma once
#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

#include "mainwin/data_sets.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quillo {

// "Select Start Up Data Set".
class TStartUpForm : public QDialog {
  Q_OBJECT
 public:
  TStartUpForm(UiServices& ui, const std::vector<std::string>& data_sets,
               const std::string& dir_pref, QWidget* parent = nullptr);
  void SelectBtnClick();
  void CancelBtnClick() { reject(); }
  std::string Result() const { return result_; }

  QListWidget* ListBox1;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* SelectBtn;
  QPushButton* CancelBtn;

 private:
  UiServices& ui_;
  std::string result_;
};

// SelectStartUpDataSet: the chosen name, empty when cancelled.
std::string SelectStartUpDataSet(UiServices& ui, const std::vector<std::string>& data_sets,
                                 const std::string& dir_pref, QWidget* parent);

// "Copying Data Files": copies the base files when it is shown; its OK
// button is enabled once the copy ended, completed or not.
class TCopyForm : public QDialog {
  Q_OBJECT
 public:
  TCopyForm(std::filesystem::path from, std::filesystem::path to, bool large_fonts,
            QWidget* parent = nullptr);
  void FormActivate();
  void OKBtnClick() { accept(); }
  const CopyResult& Copy() const { return copy_; }

  QLabel* Label1;
  QLabel* Label2;
  QPushButton* OKBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  // "O" without Alt is OK, as Y and N answer a question.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::filesystem::path from_, to_;
  CopyResult copy_;
  bool done_ = false;
};

}  // namespace quillo
