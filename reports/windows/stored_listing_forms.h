#pragma once
// The stored listing selection ("Stored Listing Selection") and the name
// dialog ("Report/Listing Name Entry"). The rules are in
// reports/stored_listings.h.
#include <QDialog>
#include <string>

#include "reports/stored_listings.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillo {

class UiServices;

class TStoredListingForm : public QDialog {
  Q_OBJECT
 public:
  TStoredListingForm(StoredListings& listings, QWidget* parent = nullptr);

  void StoredListingListBoxDblClick() { SelectBtnClick(); }
  void SelectBtnClick();
  void DeleteBtnClick();
  void CancelBtnClick() { reject(); }
  const std::string& Chosen() const { return chosen_; }

  QLabel* Label1;
  QListWidget* StoredListingListBox;
  QPushButton* SelectBtn;
  QPushButton* DeleteBtn;
  QPushButton* CancelBtn;

 private:
  void Fill();
  StoredListings& listings_;
  std::string chosen_;
};

class TReportNameForm : public QDialog {
  Q_OBJECT
 public:
  // Mode 0 asks for a report description, 1 for a listing description.
  // With `ui`, a name of blanks only is refused there and the window stays
  // open for another.
  TReportNameForm(int mode, QWidget* parent = nullptr, UiServices* ui = nullptr);

  void FormActivate();
  void OKBtnClick();
  void CancelBtnClick();
  // The name typed; empty when cancelled.
  std::string Name() const;

  QLabel* NameLabel;
  QLineEdit* NameEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  int mode_;
  UiServices* ui_;
};

// The selection dialog as the stored listings' view.
class QtStoredListingView : public StoredListingView {
 public:
  explicit QtStoredListingView(QWidget* parent) : parent_(parent) {}
  bool ChooseListing(StoredListings& listings, std::string& chosen) override;

 private:
  QWidget* parent_;
};

// GetReportName: the name typed in the name dialog; empty when cancelled.
std::string GetReportName(int mode, QWidget* parent, UiServices& ui);

}  // namespace quillo
