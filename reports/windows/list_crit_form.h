/*
 * Declares the listing criteria window, which holds a reference to a ListCriteria and turns each
 * button, panel and radio click into a call on it, most of them followed by Refresh. The window
 * keeps none of the criteria itself. Its own state is only the date button group, the saved
 * pointer position and a flag for a species pick under way.
 */
#pragma once
// The listing criteria dialog ("Select Listing Criteria"). Its rules are in
// reports/listing_criteria.h; the window shows them.
#include <QDialog>
#include <QPoint>

#include "reports/listing_criteria.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quillo {

class TListCritform : public QDialog {
  Q_OBJECT
 public:
  TListCritform(ListCriteria& criteria, bool large_fonts, QWidget* parent = nullptr);

  void FormActivate();
  void SpeciesButtonClick();
  void SSBtnClick();
  // The date button and both date panels share DateClick and differ only in the DateClickType they
  // pass.
  void DateButtonClick() { DateClick(DateClickType::kButton); }
  void FromPanelClick() { DateClick(DateClickType::kFromPanel); }
  void ToPanelClick() { DateClick(DateClickType::kToPanel); }
  void PlaceButtonClick();
  void AttButtonClick();
  void KeyWordButtonClick();
  void ThisYrBtnClick();
  void LstYrBtnClick();
  void SeasonBtnClick();
  void NormalBtnClick();
  // The four radios share ModeClick, each passing its own FirstsModeType.
  void NormalRadioClick() { ModeClick(FirstsModeType::kNormal); }
  void FirstSightRadioClick() { ModeClick(FirstsModeType::kFirst); }
  void FirstChronRadioClick() { ModeClick(FirstsModeType::kFirstChrono); }
  void FirstLastRadioClick() { ModeClick(FirstsModeType::kFirstLast); }
  void LoadBtnClick();
  void StoreBtnClick();
  void TripBtnClick();
  void OKButtonClick();
  void ClearButtonClick();
  void CancelButtonClick();
  // Shows the panels, buttons and colours of the criteria as they stand.
  void Refresh();
  ListCriteria& criteria() { return criteria_; }

  QPushButton* SpeciesButton;
  QPushButton* SpeciesPanel;
  QPushButton* SSBtn;
  QPushButton* DateButton;
  QPushButton* FromPanel;
  QPushButton* ToPanel;
  QLabel* DateLabel;
  QPushButton* PlaceButton;
  QPushButton* PlacePanel;
  QPushButton* AttButton;
  QPushButton* AttPanel;
  QPushButton* KeyWordButton;
  QPushButton* KeyPanel;
  QPushButton* ThisYrBtn;
  QPushButton* LstYrBtn;
  QPushButton* SeasonBtn;
  QPushButton* NormalBtn;
  QRadioButton* NormalRadio;
  QRadioButton* FirstSightRadio;
  QRadioButton* FirstChronRadio;
  QRadioButton* FirstLastRadio;
  QPushButton* LoadBtn;
  QPushButton* StoreBtn;
  QPushButton* TripBtn;
  QPushButton* OKButton;
  QPushButton* ClearButton;
  QPushButton* CancelButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void reject() override;

 private:
  void DateClick(DateClickType click);
  void ModeClick(FirstsModeType mode);
  // Around a picker the pointer goes back where it was.
  void RememberPointer();
  void RestorePointer();
  void ParkPointer();

  // Not owned: the ListCriteria must outlive the window, and the constructor points its
  // ParkPointer hook at this window.
  ListCriteria& criteria_;
  QButtonGroup* date_group_;
  QPoint pointer_;
  // Set by SpeciesButtonClick and read once by FormActivate, which then puts the pointer back
  // instead of moving the focus.
  bool picking_ = false;
};

}  // namespace quillo
