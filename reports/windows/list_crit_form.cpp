/*
 * Builds the Select Listing Criteria window and passes each click on to the shared ListCriteria;
 * most handlers then redraw the panels from it through Refresh. The constructor creates the
 * controls, lays them out and connects each one to its handler. It also sets a hook so the
 * criteria can park the focus and pointer on the date button. Showing the window runs
 * FormActivate, which lets the criteria react and puts the pointer back after a species pick;
 * hiding it runs FormClose. Place, attribute and key word clicks are wrapped in RememberPointer
 * and RestorePointer, so the pointer ends where it started.
 */
#include "reports/windows/list_crit_form.h"

#include <QButtonGroup>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/window_helpers.h"
#include "reports/windows/criteria_widgets.h"

namespace quillo {

TListCritform::TListCritform(ListCriteria& criteria, bool large_fonts, QWidget* parent)
    : QDialog(parent), criteria_(criteria) {
  setObjectName("ListCritform");
  setWindowTitle("Select Listing Criteria");

  SpeciesButton = MakeButton(this, "SpeciesButton", "&Species", "Select a single species to list");
  SpeciesPanel = MakePanel(this, "SpeciesPanel", "Select a single species to list", 260);
  SSBtn = MakeButton(this, "SSBtn", "ss", "Select a subspecies");
  SSBtn->setFixedWidth(34);
  DateButton = MakeButton(this, "DateButton", "&Date Range", "Select a start and end date");
  FromPanel = MakePanel(this, "FromPanel", "Select a start and end date", 260);
  ToPanel = MakePanel(this, "ToPanel", "Select a start and end date", 260);
  // These replace the 260 set by MakePanel, so the two date panels and the label can share one row
  // at a narrower width.
  FromPanel->setMinimumWidth(110);
  ToPanel->setMinimumWidth(110);
  DateLabel = new QLabel("to", this);
  DateLabel->setObjectName("DateLabel");
  DateLabel->setAlignment(Qt::AlignCenter);
  // Fills its own background, so the yellow that Refresh sets for a seasonal range shows.
  DateLabel->setAutoFillBackground(true);
  DateLabel->setMinimumWidth(30);
  PlaceButton = MakeButton(this, "PlaceButton", "&Place", "Select a Place");
  PlacePanel = MakePanel(this, "PlacePanel", "Select a Place", 260);
  AttButton = MakeButton(this, "AttButton", "&Attributes", "Select a set of Attributes");
  AttPanel = MakePanel(this, "AttPanel", "Select a set of Attributes", 260);
  KeyWordButton = MakeButton(this, "KeyWordButton", "&Key Word", "Select a Key Word");
  KeyPanel = MakePanel(this, "KeyPanel", " [NONE]", 260);
  // Clear answers to its R, so Store moves to T and This Year to H.
  ThisYrBtn = MakeButton(this, "ThisYrBtn", "T&his Year", "1/1-12/31 this year");
  LstYrBtn = MakeButton(this, "LstYrBtn", "Last &Year", "1/1-12/31 last year");
  SeasonBtn = MakeButton(this, "SeasonBtn", "S&easonal", "Set up a season with multiple years");
  NormalBtn = MakeButton(this, "NormalBtn", "&Normal", "Use entered criteria");
  // Exclusive, so when Refresh checks one date button the other three are unchecked; no handler
  // unchecks them itself.
  date_group_ = new QButtonGroup(this);
  date_group_->setExclusive(true);
  for (QPushButton* button : {NormalBtn, ThisYrBtn, LstYrBtn, SeasonBtn}) {
    button->setCheckable(true);
    date_group_->addButton(button);
  }
  NormalRadio = MakeRadio(this, "NormalRadio", "Nor&mal", "Cancel any \"firsts\" selection");
  FirstSightRadio = MakeRadio(this, "FirstSightRadio", "&First Sightings",
                              "List only the first sighting record for each species");
  FirstChronRadio = MakeRadio(this, "FirstChronRadio", "First Sightings &Chrono.",
                              "List first sightings in date sequence");
  FirstLastRadio = MakeRadio(this, "FirstLastRadio", "First &+ Last Sightings",
                             "List the first and latest records for each species");
  LoadBtn = MakeButton(this, "LoadBtn", "L&oad", "Retrieve a stored listing setup");
  StoreBtn = MakeButton(this, "StoreBtn", "S&tore", "Store this set of criteria");
  TripBtn = MakeButton(this, "TripBtn", "Tr&ips", "Go to the Trip Log for criteria");
  OKButton = MakeButton(this, "OKButton", "&List", "List the selected records");
  OKButton->setDefault(true);
  ClearButton = MakeButton(this, "ClearButton", "Clea&r", "Clear the criteria");
  CancelButton = MakeButton(this, "CancelButton", "&Quit", "Quit this operation");

  auto* criteria_box = new QGridLayout;
  // The panels' column takes all the spare width, and the buttons' column keeps its minimum of
  // 100.
  criteria_box->setColumnStretch(1, 1);
  for (QPushButton* button : {SpeciesButton, DateButton, PlaceButton, AttButton, KeyWordButton})
    button->setMinimumWidth(100);
  auto* species_row = new QHBoxLayout;
  species_row->addWidget(SpeciesPanel, 1);
  species_row->addWidget(SSBtn);
  criteria_box->addWidget(SpeciesButton, 0, 0);
  criteria_box->addLayout(species_row, 0, 1);
  auto* date_row = new QHBoxLayout;
  date_row->addWidget(FromPanel, 1);
  date_row->addWidget(DateLabel);
  date_row->addWidget(ToPanel, 1);
  criteria_box->addWidget(DateButton, 1, 0);
  criteria_box->addLayout(date_row, 1, 1);
  criteria_box->addWidget(PlaceButton, 2, 0);
  criteria_box->addWidget(PlacePanel, 2, 1);
  criteria_box->addWidget(AttButton, 3, 0);
  criteria_box->addWidget(AttPanel, 3, 1);
  criteria_box->addWidget(KeyWordButton, 4, 0);
  criteria_box->addWidget(KeyPanel, 4, 1);

  auto* dates_box = new QGroupBox("Dates", this);
  auto* dates_layout = new QVBoxLayout(dates_box);
  for (QPushButton* button : {NormalBtn, ThisYrBtn, LstYrBtn, SeasonBtn})
    dates_layout->addWidget(button);
  auto* modes_box = new QGroupBox("Sightings", this);
  auto* modes_layout = new QVBoxLayout(modes_box);
  for (QRadioButton* radio : {NormalRadio, FirstSightRadio, FirstChronRadio, FirstLastRadio})
    modes_layout->addWidget(radio);
  auto* stored_box = new QGroupBox("Set-ups", this);
  auto* stored_layout = new QVBoxLayout(stored_box);
  for (QPushButton* button : {LoadBtn, StoreBtn, TripBtn}) stored_layout->addWidget(button);
  stored_layout->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(dates_box);
  middle->addWidget(modes_box, 1);
  middle->addWidget(stored_box);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {OKButton, ClearButton, CancelButton}) {
    button->setMinimumWidth(90);
    buttons->addWidget(button);
  }
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(criteria_box);
  layout->addLayout(middle);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  resize(560, 400);

  connect(SpeciesButton, &QPushButton::clicked, this, [this] { SpeciesButtonClick(); });
  connect(SpeciesPanel, &QPushButton::clicked, this, [this] { SpeciesButtonClick(); });
  connect(SSBtn, &QPushButton::clicked, this, [this] { SSBtnClick(); });
  connect(DateButton, &QPushButton::clicked, this, [this] { DateButtonClick(); });
  // Each date panel gets its own handler, so the criteria can tell which end of the range was
  // clicked; the other panels share their button's handler.
  connect(FromPanel, &QPushButton::clicked, this, [this] { FromPanelClick(); });
  connect(ToPanel, &QPushButton::clicked, this, [this] { ToPanelClick(); });
  connect(PlaceButton, &QPushButton::clicked, this, [this] { PlaceButtonClick(); });
  connect(PlacePanel, &QPushButton::clicked, this, [this] { PlaceButtonClick(); });
  connect(AttButton, &QPushButton::clicked, this, [this] { AttButtonClick(); });
  connect(AttPanel, &QPushButton::clicked, this, [this] { AttButtonClick(); });
  connect(KeyWordButton, &QPushButton::clicked, this, [this] { KeyWordButtonClick(); });
  connect(KeyPanel, &QPushButton::clicked, this, [this] { KeyWordButtonClick(); });
  connect(ThisYrBtn, &QPushButton::clicked, this, [this] { ThisYrBtnClick(); });
  connect(LstYrBtn, &QPushButton::clicked, this, [this] { LstYrBtnClick(); });
  connect(SeasonBtn, &QPushButton::clicked, this, [this] { SeasonBtnClick(); });
  connect(NormalBtn, &QPushButton::clicked, this, [this] { NormalBtnClick(); });
  connect(NormalRadio, &QRadioButton::clicked, this, [this] { NormalRadioClick(); });
  connect(FirstSightRadio, &QRadioButton::clicked, this, [this] { FirstSightRadioClick(); });
  connect(FirstChronRadio, &QRadioButton::clicked, this, [this] { FirstChronRadioClick(); });
  connect(FirstLastRadio, &QRadioButton::clicked, this, [this] { FirstLastRadioClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
  connect(StoreBtn, &QPushButton::clicked, this, [this] { StoreBtnClick(); });
  connect(TripBtn, &QPushButton::clicked, this, [this] { TripBtnClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

  // The tab order runs down the criteria buttons, then the date group, the sightings radios, the
  // set-ups and the bottom row; the panels take no focus and are left out.
  setTabOrder(SpeciesButton, SSBtn);
  setTabOrder(SSBtn, DateButton);
  setTabOrder(DateButton, PlaceButton);
  setTabOrder(PlaceButton, AttButton);
  setTabOrder(AttButton, KeyWordButton);
  setTabOrder(KeyWordButton, NormalBtn);
  setTabOrder(NormalBtn, ThisYrBtn);
  setTabOrder(ThisYrBtn, LstYrBtn);
  setTabOrder(LstYrBtn, SeasonBtn);
  setTabOrder(SeasonBtn, NormalRadio);
  setTabOrder(NormalRadio, FirstSightRadio);
  setTabOrder(FirstSightRadio, FirstChronRadio);
  setTabOrder(FirstChronRadio, FirstLastRadio);
  setTabOrder(FirstLastRadio, LoadBtn);
  setTabOrder(LoadBtn, StoreBtn);
  setTabOrder(StoreBtn, TripBtn);
  setTabOrder(TripBtn, OKButton);
  setTabOrder(OKButton, ClearButton);
  setTabOrder(ClearButton, CancelButton);

  if (large_fonts) ApplyLargeFont(this);
  // Set before the first Refresh, so the criteria can move the focus and pointer to the date
  // button at any time after this.
  criteria_.Hooks().ParkPointer = [this] { ParkPointer(); };
  // The first Refresh fills the panels before the window is shown.
  Refresh();
}

void TListCritform::Refresh() {
  const ListCriteria& c = criteria_;
  SpeciesPanel->setText(DisplayText(c.SpeciesPanel()));
  FromPanel->setText(DisplayText(c.FromPanel()));
  ToPanel->setText(DisplayText(c.ToPanel()));
  PlacePanel->setText(DisplayText(c.PlacePanel()));
  AttPanel->setText(DisplayText(c.AttPanel()));
  KeyPanel->setText(DisplayText(c.KeyPanel()));
  KeyPanel->setToolTip(DisplayText(c.KeyHint()));
  // The ss button works only when the criteria allow a subspecies and a picker hook is set; if
  // either is missing it stays greyed.
  SSBtn->setEnabled(c.SubspeciesEnabled() && criteria_.Hooks().SelectSubspecies != nullptr);
  // A label reading /// marks a seasonal range and gets a yellow background; otherwise it takes
  // the button colour and blends in with the buttons.
  const bool seasonal = c.DateLabel() == "///";
  DateLabel->setText(QString::fromStdString(c.DateLabel()));
  QPalette label = DateLabel->palette();
  label.setColor(QPalette::Window,
                 seasonal ? QColor(Qt::yellow) : palette().color(QPalette::Button));
  DateLabel->setPalette(label);
  // NormalBtn is the fallback, so every DateButtonType leaves exactly one date button checked.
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
  const FirstsModeType mode = c.FirstsMode();
  // Each radio is checked only when its mode matches, so all four are set on every Refresh and
  // none keeps an old check.
  const std::pair<QRadioButton*, FirstsModeType> radios[] = {
      {NormalRadio, FirstsModeType::kNormal},
      {FirstSightRadio, FirstsModeType::kFirst},
      {FirstChronRadio, FirstsModeType::kFirstChrono},
      {FirstLastRadio, FirstsModeType::kFirstLast}};
  for (const auto& [radio, radio_mode] : radios) {
    radio->setChecked(radio_mode == mode);
    // The chosen firsts mode is painted yellow.
    const bool yellow = radio_mode == mode && mode != FirstsModeType::kNormal;
    radio->setStyleSheet(yellow ? QStringLiteral("QRadioButton { background: yellow; }")
                                : QString());
  }
  // Stored set-ups need their store; without it the buttons stay off.
  LoadBtn->setEnabled(criteria_.Hooks().LoadListing != nullptr);
  StoreBtn->setEnabled(criteria_.Hooks().StoreListing != nullptr);
  // The Trips button follows the same rule with its own hook.
  TripBtn->setEnabled(criteria_.Hooks().ShowTripLog != nullptr);
}

void TListCritform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs on every show, so each time the window appears the criteria are asked to update and the
  // panels are redrawn.
  FormActivate();
}

void TListCritform::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // The criteria hear of the close first, and the panels are then redrawn from whatever that
  // changed.
  criteria_.FormClose();
  Refresh();
}

void TListCritform::reject() {
  // Escape and the close box go the same way as Quit, so the criteria always see
  // CancelButtonClick.
  CancelButtonClick();
}

void TListCritform::FormActivate() {
  // Read and cleared first, so a later show without a pick counts as a fresh open.
  const bool came_back = picking_;
  picking_ = false;
  criteria_.FormActivate();
  Refresh();
  // After a species pick the pointer goes back and the focus stays where it was. On a fresh open
  // the date button gets the focus, unless the species button already has it.
  if (came_back) RestorePointer();
  if (!SpeciesButton->hasFocus() && !came_back) DateButton->setFocus();
}

void TListCritform::RememberPointer() {
  // A global screen position, so setPos puts the pointer back on the same screen point.
  pointer_ = QCursor::pos();
}

void TListCritform::RestorePointer() {
  QCursor::setPos(pointer_);
}

void TListCritform::ParkPointer() {
  DateButton->setFocus();
  // The focus moves even while the window is hidden, but the pointer is moved onto the button only
  // when it is visible.
  if (isVisible()) PointAt(DateButton);
}

void TListCritform::SpeciesButtonClick() {
  RememberPointer();
  // picking_ stays set until the next FormActivate. When the criteria return true, the dialog
  // closes as Rejected at once, and no Refresh runs here.
  picking_ = true;
  if (criteria_.SpeciesButtonClick()) done(QDialog::Rejected);
}

void TListCritform::SSBtnClick() {
  criteria_.SSBtnClick();
  Refresh();
}

void TListCritform::DateClick(DateClickType click) {
  // Every date click redraws, since one click can change both panels, the label and the checked
  // date button.
  criteria_.DateButtonClick(click);
  Refresh();
}

void TListCritform::PlaceButtonClick() {
  // The place picker may move the pointer, so it is put back after the panels are redrawn.
  RememberPointer();
  criteria_.PlaceButtonClick();
  Refresh();
  RestorePointer();
}

void TListCritform::AttButtonClick() {
  RememberPointer();
  criteria_.AttButtonClick();
  Refresh();
  RestorePointer();
}

void TListCritform::KeyWordButtonClick() {
  RememberPointer();
  criteria_.KeyWordButtonClick();
  Refresh();
  RestorePointer();
}

void TListCritform::ThisYrBtnClick() {
  // The year buttons only set the criteria; Refresh then moves the check to the date button that
  // matches DateButton().
  criteria_.ThisYrBtnClick();
  Refresh();
}

void TListCritform::LstYrBtnClick() {
  criteria_.LstYrBtnClick();
  Refresh();
}

void TListCritform::SeasonBtnClick() {
  criteria_.SeasonBtnClick();
  Refresh();
}

void TListCritform::NormalBtnClick() {
  criteria_.NormalBtnClick();
  Refresh();
}

void TListCritform::ModeClick(FirstsModeType mode) {
  // Setting the mode and then redrawing makes the yellow follow the new choice.
  criteria_.SetFirstsMode(mode);
  Refresh();
}

void TListCritform::LoadBtnClick() {
  criteria_.LoadBtnClick();
  Refresh();
}

void TListCritform::StoreBtnClick() {
  criteria_.StoreBtnClick();
  Refresh();
}

void TListCritform::TripBtnClick() {
  criteria_.TripBtnClick();
  Refresh();
}

void TListCritform::OKButtonClick() {
  // Unlike Quit, this handler does not close the window itself.
  criteria_.OKButtonClick();
  Refresh();
}

void TListCritform::ClearButtonClick() {
  criteria_.ClearButtonClick();
  Refresh();
  // After Clear the focus and pointer go to the date button, as the criteria's own hook would put
  // them.
  ParkPointer();
}

void TListCritform::CancelButtonClick() {
  // The criteria hear the cancel first; done then hides the window, and hideEvent adds FormClose
  // and a Refresh.
  criteria_.CancelButtonClick();
  done(QDialog::Rejected);
}

}  // namespace quillo
