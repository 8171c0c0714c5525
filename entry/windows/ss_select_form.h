/*
 * Declares the subspecies selection dialog and QtSubspeciesPicker, which answers
 * SubspeciesPicker::PickLine by showing that dialog.
 */
#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "entry/ssdata_file.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quillo {

class UiServices;

// "Select Subspecies": the subspecies of one species, to pick one.
class TSSSelectForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSSSelectForm(bool large_fonts, QWidget* parent = nullptr);

  void Fill(const std::string& heading, const std::vector<std::string>& lines, bool ok_caption);
  void SelectBtnClick();
  void CancelBtnClick();

  // Set by SelectBtnClick only when the list had a current item; picked_line then holds that line.
  bool picked = false;
  std::string picked_line;

  QLabel* Label1;
  QLabel* NameLabel;
  QListWidget* SSListBox;
  QLabel* Label2;
  QPushButton* SelectBtn;
  QPushButton* CancelBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class QtSubspeciesPicker : public SubspeciesPicker {
 public:
  explicit QtSubspeciesPicker(UiServices& ui) : ui_(ui) {}
  bool PickLine(const std::string& heading, const std::vector<std::string>& lines, bool ok_caption,
                std::string& picked) override;

 private:
  // Held by reference, so the UiServices object must outlive the picker; here only its LargeFonts
  // flag is read.
  UiServices& ui_;
};

}  // namespace quillo
