/*
 * Shows a ReportCriteria as a Qt dialog and passes each click to it. Each handler calls the
 * matching ReportCriteria method and then Refresh, which rereads the caption, panel texts, enabled
 * states and the pressed date button from the criteria. The criteria object holds the state and
 * the form only mirrors it, so Refresh must follow any change made through it. The place,
 * checklist, attribute, key word and Clear handlers record the pointer position before calling the
 * criteria and put it back after Refresh. The criteria can send focus back to Date Range through
 * the ParkPointer hook set in the constructor.
 */
#include "reports/windows/rpt_crit_form.h"

#include <QButtonGroup>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/window_helpers.h"
#include "reports/windows/criteria_widgets.h"

namespace quillo {

TRptCritForm::TRptCritForm(ReportCriteria& criteria, bool large_fonts, QWidget* parent)
    : QDialog(parent), criteria_(criteria) {
  setObjectName("RptCritForm");
  setWindowTitle("Select Report Criteria");

  DateButton = MakeButton(this, "DateButton", "&Date Range", "Select a start and end date");
  // Date Range is the default button, so Enter on a control that does not take Enter itself
  // presses it.
  DateButton->setDefault(true);
  FromPanel = MakePanel(this, "FromPanel", "Select a start and end date", 240);
  ToPanel = MakePanel(this, "ToPanel", "Select a start and end date", 240);
  FromPanel->setMinimumWidth(110);
  ToPanel->setMinimumWidth(110);
  DateLabel = new QLabel("to", this);
  DateLabel->setObjectName("DateLabel");
  DateLabel->setAlignment(Qt::AlignCenter);
  // Auto-filled so that the Window colour set in Refresh shows as the label's background.
  DateLabel->setAutoFillBackground(true);
  DateLabel->setMinimumWidth(30);
  PlaceButton = MakeButton(this, "PlaceButton", "&Place", "Select a Place");
  PlacePanel = MakePanel(this, "PlacePanel", "Select a Place", 240);
  CheckListBtn = MakeButton(this, "CheckListBtn", "C&hecklist", "Select a checklist");
  ChecklistPanel = MakePanel(this, "ChecklistPanel", "Select a checklist", 240);
  AttButton = MakeButton(this, "AttButton", "&Attributes", "Select a set of Attributes");
  AttPanel = MakePanel(this, "AttPanel", "Select a set of Attributes", 240);
  KeyWordButton = MakeButton(this, "KeyWordButton", "&Key Word", "Select a Key Word");
  KeyPanel = MakePanel(this, "KeyPanel", " [NONE]", 240);
  ThisYrBtn = MakeButton(this, "ThisYrBtn", "&This Year", "1/1-12/31 this year");
  LstYrBtn = MakeButton(this, "LstYrBtn", "Last &Year", "1/1-12/31 last year");
  // Clear takes E and the census radios Q and N, so Seasonal moves to S
  // and Normal to M.
  SeasonBtn = MakeButton(this, "SeasonBtn", "&Seasonal", "Set up a season for multiple years");
  NormalBtn = MakeButton(this, "NormalBtn", "Nor&mal", "Use the entered criteria");
  // Exclusive group: checking one of the four date buttons unchecks the others, so Refresh only
  // needs to check the pressed one.
  date_group_ = new QButtonGroup(this);
  date_group_->setExclusive(true);
  for (QPushButton* button : {ThisYrBtn, LstYrBtn, SeasonBtn, NormalBtn}) {
    button->setCheckable(true);
    date_group_->addButton(button);
  }
  QtyRadio =
      MakeRadio(this, "QtyRadio", "&Quantity", "Use actual bird quantities in Census report");
  IncidentRadio = MakeRadio(this, "IncidentRadio", "I&ncidents",
                            "Use number of sighting incidents in Census report");
  LoadBtn = MakeButton(this, "LoadBtn", "&Load", "Retrieve a stored report");
  StoreBtn = MakeButton(this, "StoreBtn", "St&ore", "Store this report setup");
  TripBtn = MakeButton(this, "TripBtn", "Tr&ips", "Go to the Trip log");
  OKButton = MakeButton(this, "OKButton", "&Run", "Run this report");
  ClearButton = MakeButton(this, "ClearButton", "Cl&ear", "Clear the criteria");
  CancelButton = MakeButton(this, "CancelButton", "&Cancel", "Cancel this operation");

  auto* criteria_box = new QGridLayout;
  // Column 1, holding the panels, takes the spare width; the button column keeps its minimum.
  criteria_box->setColumnStretch(1, 1);
  for (QPushButton* button : {DateButton, PlaceButton, CheckListBtn, AttButton, KeyWordButton})
    button->setMinimumWidth(100);
  auto* date_row = new QHBoxLayout;
  date_row->addWidget(FromPanel, 1);
  date_row->addWidget(DateLabel);
  date_row->addWidget(ToPanel, 1);
  criteria_box->addWidget(DateButton, 0, 0);
  criteria_box->addLayout(date_row, 0, 1);
  criteria_box->addWidget(PlaceButton, 1, 0);
  criteria_box->addWidget(PlacePanel, 1, 1);
  criteria_box->addWidget(CheckListBtn, 2, 0);
  criteria_box->addWidget(ChecklistPanel, 2, 1);
  criteria_box->addWidget(AttButton, 3, 0);
  criteria_box->addWidget(AttPanel, 3, 1);
  criteria_box->addWidget(KeyWordButton, 4, 0);
  criteria_box->addWidget(KeyPanel, 4, 1);

  GroupBox1 = new QGroupBox(" Dates ", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* dates_layout = new QGridLayout(GroupBox1);
  dates_layout->addWidget(ThisYrBtn, 0, 0);
  dates_layout->addWidget(LstYrBtn, 0, 1);
  dates_layout->addWidget(SeasonBtn, 1, 0);
  dates_layout->addWidget(NormalBtn, 1, 1);
  QtyGroup = new QGroupBox(" Census ", this);
  QtyGroup->setObjectName("QtyGroup");
  auto* qty_layout = new QVBoxLayout(QtyGroup);
  qty_layout->addWidget(QtyRadio);
  qty_layout->addWidget(IncidentRadio);
  auto* stored_box = new QVBoxLayout;
  for (QPushButton* button : {LoadBtn, StoreBtn, TripBtn}) stored_box->addWidget(button);
  stored_box->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(GroupBox1, 1);
  middle->addWidget(QtyGroup);
  middle->addLayout(stored_box);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {OKButton, ClearButton, CancelButton}) {
    button->setMinimumWidth(90);
    buttons->addWidget(button);
  }
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(criteria_box);
  layout->addSpacing(4);
  layout->addLayout(middle);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(440, 372);

  connect(DateButton, &QPushButton::clicked, this, [this] { DateButtonClick(); });
  connect(FromPanel, &QPushButton::clicked, this, [this] { FromPanelClick(); });
  connect(ToPanel, &QPushButton::clicked, this, [this] { ToPanelClick(); });
  connect(PlaceButton, &QPushButton::clicked, this, [this] { PlaceButtonClick(); });
  connect(CheckListBtn, &QPushButton::clicked, this, [this] { CheckListBtnClick(); });
  // The place and checklist panels answer only where the reports take them.
  connect(PlacePanel, &QPushButton::clicked, this, [this] {
    // The kind is read at click time, not when the connection is made, so the panel follows the
    // criteria as they stand.
    const int kind = criteria_.DialogKind();
    if (kind == 6 || kind == 7) PlaceButtonClick();
  });
  connect(ChecklistPanel, &QPushButton::clicked, this, [this] {
    const int kind = criteria_.DialogKind();
    if (kind == 6 || kind == 7) CheckListBtnClick();
  });
  connect(AttButton, &QPushButton::clicked, this, [this] { AttButtonClick(); });
  connect(AttPanel, &QPushButton::clicked, this, [this] { AttButtonClick(); });
  connect(KeyWordButton, &QPushButton::clicked, this, [this] { KeyWordButtonClick(); });
  connect(KeyPanel, &QPushButton::clicked, this, [this] { KeyWordButtonClick(); });
  connect(ThisYrBtn, &QPushButton::clicked, this, [this] { ThisYrBtnClick(); });
  connect(LstYrBtn, &QPushButton::clicked, this, [this] { LstYrBtnClick(); });
  connect(SeasonBtn, &QPushButton::clicked, this, [this] { SeasonBtnClick(); });
  connect(NormalBtn, &QPushButton::clicked, this, [this] { NormalBtnClick(); });
  // Only QtyRadio is connected. Both radios end up as children of QtyGroup and so are
  // auto-exclusive, and checking Incidents unchecks Quantity, which sends false.
  connect(QtyRadio, &QRadioButton::toggled, this, [this](bool on) { criteria_.SetQuantity(on); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
  connect(StoreBtn, &QPushButton::clicked, this, [this] { StoreBtnClick(); });
  connect(TripBtn, &QPushButton::clicked, this, [this] { TripBtnClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

  // Keyboard order runs down the criteria rows, across the date and census choices, then through
  // Load, Store, Trips and the bottom row.
  setTabOrder(DateButton, PlaceButton);
  setTabOrder(PlaceButton, CheckListBtn);
  setTabOrder(CheckListBtn, AttButton);
  setTabOrder(AttButton, KeyWordButton);
  setTabOrder(KeyWordButton, ThisYrBtn);
  setTabOrder(ThisYrBtn, LstYrBtn);
  setTabOrder(LstYrBtn, SeasonBtn);
  setTabOrder(SeasonBtn, NormalBtn);
  setTabOrder(NormalBtn, QtyRadio);
  setTabOrder(QtyRadio, IncidentRadio);
  setTabOrder(IncidentRadio, LoadBtn);
  setTabOrder(LoadBtn, StoreBtn);
  setTabOrder(StoreBtn, TripBtn);
  setTabOrder(TripBtn, OKButton);
  setTabOrder(OKButton, ClearButton);
  setTabOrder(ClearButton, CancelButton);

  if (large_fonts) ApplyLargeFont(this);
  // The hook captures this form, so it works only while the form exists.
  criteria_.Hooks().ParkPointer = [this] { ParkPointer(); };
  // First fill from the criteria; showEvent refreshes again each time the dialog appears.
  Refresh();
}

void TRptCritForm::Refresh() {
  const ReportCriteria& c = criteria_;
  setWindowTitle(QString::fromStdString(c.Caption()));
  FromPanel->setText(DisplayText(c.FromPanel()));
  ToPanel->setText(DisplayText(c.ToPanel()));
  PlacePanel->setText(DisplayText(c.PlacePanel()));
  ChecklistPanel->setText(DisplayText(c.ChecklistPanel()));
  AttPanel->setText(DisplayText(c.AttPanel()));
  KeyPanel->setText(DisplayText(c.KeyPanel()));
  KeyPanel->setToolTip(DisplayText(c.KeyHint()));
  // A seasonal range shows "///" between the date panels and turns the label yellow; otherwise the
  // label takes the dialog's Button colour.
  const bool seasonal = c.DateLabel() == "///";
  DateLabel->setText(QString::fromStdString(c.DateLabel()));
  QPalette label = DateLabel->palette();
  label.setColor(QPalette::Window,
                 seasonal ? QColor(Qt::yellow) : palette().color(QPalette::Button));
  DateLabel->setPalette(label);
  // Normal is pressed unless the criteria name one of the other three.
  QPushButton* pressed = NormalBtn;
  switch (c.DateButton()) {
    case DateButtonType::kThisYear:
      pressed = ThisYrBtn;
      break;
    case DateButtonType::kLastYear:
      pressed = LstYrBtn;
      break;
    case DateButtonType::kSeasonal:
      pressed = SeasonBtn;
      break;
    case DateButtonType::kNormal:
      break;
  }
  pressed->setChecked(true);
  const bool census = c.CensusKind();
  const bool place = c.PlaceEnabled();
  PlaceButton->setEnabled(place);
  PlacePanel->setEnabled(place);
  // The checklist comes from the Checklists menu; without it the button stays off.
  CheckListBtn->setEnabled(place && criteria_.Hooks().ShowChecklistMenu != nullptr);
  ChecklistPanel->setEnabled(place);
  TripBtn->setEnabled(c.TripsEnabled() && criteria_.Hooks().ShowTripLog != nullptr);
  // Census reports use the Quantity/Incidents choice instead of the year and season buttons.
  // NormalBtn is not in either list, so it stays enabled in both cases.
  for (QWidget* w : std::initializer_list<QWidget*>{GroupBox1, ThisYrBtn, LstYrBtn, SeasonBtn})
    w->setEnabled(!census);
  for (QWidget* w : std::initializer_list<QWidget*>{QtyGroup, QtyRadio, IncidentRadio})
    w->setEnabled(census);
  QtyRadio->setChecked(c.QuantityChecked());
  IncidentRadio->setChecked(!c.QuantityChecked());
  // Load and Store are offered only when the criteria carry the matching hooks.
  LoadBtn->setEnabled(criteria_.Hooks().LoadReport != nullptr);
  StoreBtn->setEnabled(criteria_.Hooks().StoreReport != nullptr);
}

void TRptCritForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Refresh();
  // Each showing starts with the focus on Date Range.
  DateButton->setFocus();
}

void TRptCritForm::reject() {
  // Escape and the close box come here, so they act like the Cancel button.
  CancelButtonClick();
}

void TRptCritForm::RememberPointer() {
  // Global screen position, restored as it is by RestorePointer.
  pointer_ = QCursor::pos();
}

void TRptCritForm::RestorePointer() {
  QCursor::setPos(pointer_);
}

void TRptCritForm::ParkPointer() {
  DateButton->setFocus();
  // Focus moves in any case, but PointAt is called only while the dialog is on screen.
  if (isVisible()) PointAt(DateButton);
}

void TRptCritForm::DateClick(DateClickType click) {
  // From Date Range and both panels; the click type tells the criteria which of the three was
  // pressed.
  criteria_.DateButtonClick(click);
  Refresh();
}

void TRptCritForm::PlaceButtonClick() {
  // The pointer is recorded before the criteria act and put back only after Refresh has shown the
  // result.
  RememberPointer();
  criteria_.PlaceButtonClick();
  Refresh();
  RestorePointer();
}

void TRptCritForm::CheckListBtnClick() {
  RememberPointer();
  criteria_.CheckListBtnClick();
  Refresh();
  RestorePointer();
}

void TRptCritForm::AttButtonClick() {
  RememberPointer();
  criteria_.AttButtonClick();
  Refresh();
  RestorePointer();
}

void TRptCritForm::KeyWordButtonClick() {
  RememberPointer();
  criteria_.KeyWordButtonClick();
  Refresh();
  RestorePointer();
}

void TRptCritForm::ThisYrBtnClick() {
  // The year and mode buttons change only the criteria's dates; the pointer is left alone.
  criteria_.ThisYrBtnClick();
  Refresh();
}

void TRptCritForm::LstYrBtnClick() {
  criteria_.LstYrBtnClick();
  Refresh();
}

void TRptCritForm::SeasonBtnClick() {
  criteria_.SeasonBtnClick();
  Refresh();
}

void TRptCritForm::NormalBtnClick() {
  criteria_.NormalBtnClick();
  Refresh();
}

void TRptCritForm::LoadBtnClick() {
  criteria_.LoadBtnClick();
  Refresh();
}

void TRptCritForm::StoreBtnClick() {
  criteria_.StoreBtnClick();
  Refresh();
}

void TRptCritForm::TripBtnClick() {
  criteria_.TripBtnClick();
  Refresh();
}

void TRptCritForm::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  QWidget* focus = focusWidget();
  // The event is accepted even when Run is disabled, so a bare Enter here never falls through to
  // the default Date Range button.
  if (enter && event->modifiers() == Qt::NoModifier && (!focus || focus == this)) {
    event->accept();
    if (OKButton->isEnabled()) OKButtonClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TRptCritForm::OKButtonClick() {
  // Unlike the picker handlers, the pointer is only recorded here and not put back after the run.
  RememberPointer();
  criteria_.OKButtonClick();
  Refresh();
}

void TRptCritForm::ClearButtonClick() {
  RememberPointer();
  criteria_.ClearButtonClick();
  Refresh();
  RestorePointer();
}

void TRptCritForm::CancelButtonClick() {
  // Closes with Rejected; the criteria are not called.
  done(QDialog::Rejected);
}

}  // namespace quillo
