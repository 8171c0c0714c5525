#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "core/ui/nation_selection.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quillo {

// "Nation Selection": a continent, then a nation of it.
class TContSelForm : public QDialog {
  Q_OBJECT
 public:
  TContSelForm(UiServices& ui, const std::vector<NationRecType>& nations, bool large_fonts,
               QWidget* parent = nullptr);

  // Preselects `continent` (none when it is not one of the nine).
  void FormActivate(const std::string& continent);
  void ContBoxChange();
  void NatBoxDblClick();
  void OKBtnClick() { NatBoxDblClick(); }
  void CancelBtnClick();

  bool ok = false;
  std::string chosen_continent, chosen_code, chosen_name;

  QLabel* Label1;
  QLabel* Label2;
  QComboBox* ContBox;
  QListWidget* NatBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UiServices& ui_;
  const std::vector<NationRecType>& nations_;
  std::vector<NationLine> lines_;
};

// The dialog as the geography code calls it.
class QtNationPicker : public NationPicker {
 public:
  QtNationPicker(UiServices& ui, const std::vector<NationRecType>& nations)
      : ui_(ui), nations_(nations) {}
  bool SelectNation(std::string& continent, std::string& code, std::string& name) override;
  bool OpenNotice(const std::string& path) override;

 private:
  UiServices& ui_;
  const std::vector<NationRecType>& nations_;
};

}  // namespace quillo
