#pragma once
#include <QDialog>

#include "mainwin/bird_search.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quillo {

// "Species Selection": which of the species sharing a band code.
class TSpeciesSelectForm : public QDialog {
  Q_OBJECT
 public:
  // `note`, when not empty, stands above the list: why the birds share the code.
  TSpeciesSelectForm(const std::vector<std::string>& names, bool large_fonts,
                     QWidget* parent = nullptr, const std::string& note = {});
  void SelectBtnClick();
  void CancelBtnClick();

  bool PickDone = false;
  bool PickCancelled = false;
  int Picked = -1;

  QLabel* NoteLabel = nullptr;
  QLabel* Label1;
  QListWidget* SpecList;
  QPushButton* SelectBtn;
  QPushButton* CancelBtn;

 public slots:
  // Escape and the window's close box answer as Cancel does.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class QtSpeciesPicker : public SpeciesPicker {
 public:
  QtSpeciesPicker(bool& large_fonts, QWidget* parent)
      : large_fonts_(large_fonts), parent_(parent) {}
  int PickSpecies(const std::vector<std::string>& names, const std::string& note) override;

 private:
  bool& large_fonts_;
  QWidget* parent_;
};

}  // namespace quillo
