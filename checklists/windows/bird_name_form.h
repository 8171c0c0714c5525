#pragma once
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillo {

class UiServices;
struct ChecklistServices;

// "Enter Bird Name": the English and the two Latin names of a species, or
// the description, order and family of a family heading.
class TBNameForm : public QDialog {
  Q_OBJECT
 public:
  TBNameForm(UiServices& ui, QWidget* parent = nullptr);

  // Sets caption, explanation and the boxes' starting texts for `mode`.
  void Prepare(int mode, const std::string& english, const std::string& genus,
               const std::string& species);
  void FormActivate();
  void NBtnClick();
  void OKBtnClick();
  void BitBtn2Click();

  // The confirmed texts (Windows-1252), valid after OK.
  std::string english_text, genus_text, species_text;

  QLabel* NameLabel;
  QLineEdit* EnglishEdit;
  QLineEdit* GenusEdit;
  QLineEdit* SpeciesEdit;
  QPushButton* EnglishBtn;
  QPushButton* GenusBtn;
  QPushButton* SpeciesBtn;
  QPushButton* NBtn;
  QPushButton* OKBtn;
  QPushButton* BitBtn2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  UiServices& ui_;
  int mode_ = 0;
  // Focus by the "n with tilde" button keeps the caret after the text
  // instead of selecting it all.
  bool select_all_on_focus_ = true;
};

// Fills ChecklistServices::EditBirdName with the window.
void InstallBirdNameWindow(ChecklistServices& services, UiServices& ui);

}  // namespace quillo
