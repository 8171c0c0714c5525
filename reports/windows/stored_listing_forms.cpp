/*
 * Two dialogs over stored listings. TStoredListingForm lists the names held by StoredListings and
 * returns one through Chosen on Select or a double click. Its Delete removes a name from the store
 * and from the list together. QtStoredListingView runs that form modally as the store's view.
 * TReportNameForm asks for a description of up to 36 characters and refuses a blank one when it
 * has UiServices; GetReportName returns what it holds after it closes, empty after Cancel.
 */
#include "reports/windows/stored_listing_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "core/ui/ui_services.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"
#include "reports/stored_setup_names.h"

namespace quillo {

TStoredListingForm::TStoredListingForm(StoredListings& listings, QWidget* parent)
    : QDialog(parent), listings_(listings) {
  setObjectName("StoredListingForm");
  setWindowTitle("Stored Listing Selection");
  Label1 = new QLabel("Stored Listings", this);
  Label1->setObjectName("Label1");
  StoredListingListBox = new QListWidget(this);
  StoredListingListBox->setObjectName("StoredListingListBox");
  SelectBtn = new QPushButton("&Select", this);
  SelectBtn->setObjectName("SelectBtn");
  SelectBtn->setDefault(true);
  DeleteBtn = new QPushButton("&Delete", this);
  DeleteBtn->setObjectName("DeleteBtn");
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(StoredListingListBox, &QListWidget::itemDoubleClicked, this,
          [this] { StoredListingListBoxDblClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(StoredListingListBox, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {SelectBtn, DeleteBtn, CancelBtn}) buttons->addWidget(button);
  layout->addLayout(buttons);
  resize(340, 360);
  // Filled once here; Delete keeps the list in step itself rather than refilling it.
  Fill();
}

void TStoredListingForm::Fill() {
  StoredListingListBox->clear();
  for (const std::string& name : listings_.Names()) StoredListingListBox->addItem(ShownField(name));
  // The first name starts current, so Select or Enter works without a click; an empty store leaves
  // no current item.
  if (StoredListingListBox->count() > 0) StoredListingListBox->setCurrentRow(0);
}

void TStoredListingForm::SelectBtnClick() {
  QListWidgetItem* item = StoredListingListBox->currentItem();
  // With nothing current, as in an empty list, the dialog stays open.
  if (!item) return;
  // The shown text goes back to Windows-1252 for the store and is cut to 36 bytes, the longest
  // name the name dialog accepts.
  chosen_ = ToCp1252(item->text()).substr(0, 36);
  accept();
}

void TStoredListingForm::DeleteBtnClick() {
  QListWidgetItem* item = StoredListingListBox->currentItem();
  if (!item) return;
  // The row is read before the store is asked, since takeItem needs it.
  const int row = StoredListingListBox->row(item);
  // The list item goes only when the store confirms the delete, so the list and the store keep the
  // same names.
  if (!listings_.Delete(ToCp1252(item->text()))) return;
  delete StoredListingListBox->takeItem(row);
}

TReportNameForm::TReportNameForm(int mode, QWidget* parent, UiServices* ui)
    : QDialog(parent), mode_(mode), ui_(ui) {
  setObjectName("ReportNameForm");
  setWindowTitle("Report/Listing Name Entry");
  NameLabel = new QLabel(mode == 0 ? "Enter a Report Description - up to 36 characters"
                                   : "Enter a Listing Description - up to 36 characters",
                         this);
  NameLabel->setObjectName("NameLabel");
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  // 36 matches the label's limit and the 36-byte cut made by the selection dialogs.
  NameEdit->setMaxLength(36);
  // A name pasted from a page or a mail comes without what surrounds it there.
  SetTextGatePastedName(NameEdit);
  OKBtn = new QPushButton(" &OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // Enter in the name reaches OK as the default button: once, so that a
  // refused name is told once.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NameLabel);
  layout->addWidget(NameEdit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(380);
}

void TReportNameForm::FormActivate() {
  NameEdit->setFocus();
}

void TReportNameForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TReportNameForm::OKBtnClick() {
  // Checked only with UiServices; without it, any name, a blank one included, is accepted.
  if (ui_ && IsBlankSetupName(Name())) {
    ui_->ShowMess(BlankSetupNameMessage(mode_ == 0 ? "report" : "listing"));
    // The refused text is selected so that typing replaces it.
    NameEdit->selectAll();
    NameEdit->setFocus();
    return;
  }
  accept();
}

void TReportNameForm::CancelBtnClick() {
  // Cleared first so that Name reads empty after Cancel, the Escape key or the close button.
  NameEdit->clear();
  // The base reject is called here, because calling this class's reject would lead straight back
  // to this method.
  QDialog::reject();
}

void TReportNameForm::reject() {
  // Escape and the window's close button come here, so every way out other than OK empties the
  // name.
  CancelBtnClick();
}

std::string TReportNameForm::Name() const {
  return ToCp1252(NameEdit->text());
}

bool QtStoredListingView::ChooseListing(StoredListings& listings, std::string& chosen) {
  TStoredListingForm form(listings, parent_);
  if (form.exec() != QDialog::Accepted) return false;
  chosen = form.Chosen();
  // An accepted dialog with no chosen name counts as no choice.
  return !chosen.empty();
}

std::string GetReportName(int mode, QWidget* parent, UiServices& ui) {
  TReportNameForm form(mode, parent, &ui);
  form.NameEdit->clear();
  // The result of exec is not needed: Cancel has already emptied the edit, so Name alone tells the
  // two apart.
  form.exec();
  return form.Name();
}

}  // namespace quillo
