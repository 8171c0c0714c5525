#pragma once
// The report criteria dialog ("Species Seen Report Criteria" and the like).
// Its rules are in reports/report_criteria_dialog.h; the window shows them.
#include <QDialog>
#include <QPoint>

#include "reports/report_criteria_dialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quillo {

class TRptCritForm : public QDialog {
  Q_OBJECT
 public:
  TRptCritForm(ReportCriteria& criteria, bool large_fonts, QWidget* parent = nullptr);

  void DateButtonClick() { DateClick(DateClickType::kButton); }
  void FromPanelClick() { DateClick(DateClickType::kFromPanel); }
  void ToPanelClick() { DateClick(DateClickType::kToPanel); }
  void PlaceButtonClick();
  void CheckListBtnClick();
  void AttButtonClick();
  void KeyWordButtonClick();
  void ThisYrBtnClick();
  void LstYrBtnClick();
  void SeasonBtnClick();
  void NormalBtnClick();
  void LoadBtnClick();
  void StoreBtnClick();
  void TripBtnClick();
  void OKButtonClick();
  void ClearButtonClick();
  void CancelButtonClick();
  // Shows the caption, panels, buttons and colours as the criteria stand.
  void Refresh();
  ReportCriteria& criteria() { return criteria_; }

  QPushButton* DateButton;
  QPushButton* FromPanel;
  QLabel* DateLabel;
  QPushButton* ToPanel;
  QPushButton* PlaceButton;
  QPushButton* PlacePanel;
  QPushButton* CheckListBtn;
  QPushButton* ChecklistPanel;
  QPushButton* AttButton;
  QPushButton* AttPanel;
  QPushButton* KeyWordButton;
  QPushButton* KeyPanel;
  QGroupBox* GroupBox1;
  QPushButton* ThisYrBtn;
  QPushButton* LstYrBtn;
  QPushButton* SeasonBtn;
  QPushButton* NormalBtn;
  QGroupBox* QtyGroup;
  QRadioButton* QtyRadio;
  QRadioButton* IncidentRadio;
  QPushButton* LoadBtn;
  QPushButton* StoreBtn;
  QPushButton* TripBtn;
  QPushButton* OKButton;
  QPushButton* ClearButton;
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
  // Enter reaching the dialog itself (no control has the focus) runs the
  // report; on a control it goes on to that control or the default button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void DateClick(DateClickType click);
  // Around a picker the pointer goes back where it was.
  void RememberPointer();
  void RestorePointer();
  void ParkPointer();

  ReportCriteria& criteria_;
  QButtonGroup* date_group_;
  QPoint pointer_;
};

}  // namespace quillo
