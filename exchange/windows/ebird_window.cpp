/*
 * Builds and runs the eBird export window for a single listing. The export work is handed to an
 * EBirdExportManager, which uses the SIGHTING file in the data directory. ShowEBirdExport shows
 * the window modally and then calls FormActivate. FormActivate puts the fields back to their
 * defaults, has the manager Prepare the listing, and calls RefreshEBirdForm, which redraws every
 * label and enabled state from the manager. The event filter checks each edit when it loses focus
 * (EditExit), and each check is followed by a refresh. The export buttons need a file name from
 * MakeBtnClick, and they pass the current field texts (Texts) to the manager to collect and then
 * export. closing_ stops checks once Done is clicked, and raw_notice_shown_ limits the
 * unstructured-upload notice to one per showing.
 */
#include "exchange/windows/ebird_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "exchange/windows/association_windows.h"
#include "platform/context_help.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace {

// A framed panel for a value fixed when the list was made. The constructor filters these labels'
// mouse events, so a click only explains that the value can't be changed.
QLabel* InfoLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFrameShape(QFrame::StyledPanel);
  label->setMinimumWidth(120);
  return label;
}

// A field of a number (`allowed` characters, called `allowed_in`): what is
// typed or pasted goes in whole or not at all, a full-width digit as its
// plain one, and what was not taken is named as it comes.
QLineEdit* NumberEdit(QWidget* parent, const char* name, const QString& text, const QString& hint,
                      const QString& allowed, const QString& allowed_in) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setToolTip(hint);
  edit->setMaximumWidth(90);
  SetTextGateRule(edit, LetterRule::kRefused);
  SetTextGateNumber(edit, allowed, allowed_in);
  return edit;
}

// Used for hour, minutes, duration and party size. The text given is only the first value, and
// FormActivate sets the same value again on each showing.
QLineEdit* WholeNumberEdit(QWidget* parent, const char* name, const QString& text,
                           const QString& hint) {
  return NumberEdit(parent, name, text, hint, kWholeNumberCharacters, "a whole number");
}

// Latitude and longitude, with their signs.
QLineEdit* DecimalEdit(QWidget* parent, const char* name, const QString& hint) {
  // Both start at 0.0, which the tooltips call no entry.
  return NumberEdit(parent, name, "0.0", hint, kDecimalNumberCharacters, "a decimal number");
}

// Distance and area, never below 0.
QLineEdit* MeasureEdit(QWidget* parent, const char* name, const QString& hint) {
  // The allowed set has no minus sign, so a negative distance or area cannot be typed.
  return NumberEdit(parent, name, "0.0", hint, QStringLiteral(".0123456789"),
                    "a decimal number of 0 or more");
}

// The three answers sit at indexes 0, 1 and 2, which StatementOf maps back. Their order here must
// match that switch.
QComboBox* Statement(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems({"Input required", "Yes", "No"});
  return box;
}

// Auto-default is off, so a focused button never becomes the dialog's default. Enter is left to
// the edits' filter, which moves focus instead of clicking.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// Any other index, including -1 for an empty box, is read as input required.
EBirdStatement StatementOf(const QComboBox* box) {
  switch (box->currentIndex()) {
    case 1:
      return EBirdStatement::kYes;
    case 2:
      return EBirdStatement::kNo;
    default:
      return EBirdStatement::kInputRequired;
  }
}

}  // namespace

// listing_ keeps its own copy of the listing. file_ is built on DataDir/SIGHTING before the body
// runs, and it must exist before it is handed to the manager below.
TeBirdForm::TeBirdForm(AppState& state, UiServices& ui, const EBirdListingType& listing,
                       QWidget* parent)
    : QDialog(parent),
      state_(state),
      ui_(ui),
      listing_(listing),
      file_(ui, (state.DataDir / "SIGHTING").string()) {
  setObjectName("eBirdForm");
  setWindowTitle("eBird Export Manager");
  manager_ = std::make_unique<EBirdExportManager>(state_, ui_, file_);
  // By default the platform save dialog opens at `start`. Cancelling gives an empty QString and so
  // an empty path, which MakeBtnClick treats as cancelled.
  AskFileName = [this](const std::filesystem::path& start) {
    const QString name = QFileDialog::getSaveFileName(
        this, "Create eBird Export File", PathQString(start), "eBird Export Files (*.CSV *.csv)");
    return std::filesystem::path(name.toStdString());
  };

  PlaceLabel = InfoLabel(this, "PlaceLabel");
  StateLabel = InfoLabel(this, "StateLabel");
  NationLabel = InfoLabel(this, "NationLabel");
  AssocLabel = InfoLabel(this, "AssocLabel");
  AssocLabel->setWordWrap(true);
  DateLabel = InfoLabel(this, "DateLabel");
  PlacesInfoLabel = new QLabel(this);
  PlacesInfoLabel->setObjectName("PlacesInfoLabel");
  PlacesInfoLabel->setWordWrap(true);
  PlacesInfoLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // Kept at least four lines tall, so the group keeps its height as the manager's text changes
  // length.
  PlacesInfoLabel->setMinimumHeight(4 * PlacesInfoLabel->fontMetrics().lineSpacing());
  OutingInfoLabel = new QLabel(this);
  OutingInfoLabel->setObjectName("OutingInfoLabel");
  OutingInfoLabel->setWordWrap(true);
  OutingInfoLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  OutingInfoLabel->setMinimumHeight(4 * OutingInfoLabel->fontMetrics().lineSpacing());
  ProtocolLabel = new QLabel(this);
  ProtocolLabel->setObjectName("ProtocolLabel");
  QFont bold = ProtocolLabel->font();
  bold.setBold(true);
  ProtocolLabel->setFont(bold);
  FileLabel = new QLabel(this);
  FileLabel->setObjectName("FileLabel");
  FileLabel->setWordWrap(true);

  HourEdit =
      WholeNumberEdit(this, "HourEdit", "0", "Enter a whole number between 0 and 23; 0 = no entry");
  MinutesEdit = WholeNumberEdit(this, "MinutesEdit", "0",
                                "Enter a whole number between 0 and 59; 0 = no entry");
  DurationEdit = WholeNumberEdit(this, "DurationEdit", "0",
                                 "Enter a whole number between 1 and 1440, e.g. 3\nOr enter a 0 "
                                 "for no duration entry.");
  PartyEdit = WholeNumberEdit(this, "PartyEdit", "1", "Enter a whole number between 1 and 99");
  LatEdit = DecimalEdit(this, "LatEdit", "Enter a decimal number between -90 and 90\n0 = no entry");
  LongEdit =
      DecimalEdit(this, "LongEdit", "Enter a decimal number between -180 and 180\n0 = no entry");
  DistanceEdit =
      MeasureEdit(this, "DistanceEdit", "Miles: enter 0, or a decimal number from 0.01 to 9999");
  AreaEdit = MeasureEdit(this, "AreaEdit", "Acres: enter 0, or a decimal number from 0.01 to 9999");
  SpeciesBox = Statement(this, "SpeciesBox");
  CountBox = Statement(this, "CountBox");

  // The three file buttons get their captions here; RunExport later sets the close button's
  // caption to "&Done" again after an export.
  MakeBtn = Button(this, "MakeBtn", "&Name CSV File");
  UpLoadBtn = Button(this, "UpLoadBtn", "&Export to CSV file");
  RAWBtn = Button(this, "RAWBtn", "Export &RAW CSV file");
  AssociateBtn = Button(this, "AssociateBtn", "&Associate");
  HelpBtn = Button(this, "HelpBtn", "&Help");
  CancelBtn = Button(this, "CancelBtn", "&Done");

  auto* place_box = new QGroupBox("Listing Place and Dates", this);
  auto* place_form = new QFormLayout(place_box);
  place_form->addRow("Place:", PlaceLabel);
  auto* codes = new QHBoxLayout;
  codes->addWidget(StateLabel);
  codes->addWidget(new QLabel("Nation:", this));
  codes->addWidget(NationLabel);
  place_form->addRow("State:", codes);
  place_form->addRow("eBird Hot Spot:", AssocLabel);
  place_form->addRow("Dates:", DateLabel);
  place_form->addRow(AssociateBtn);

  auto* info_box = new QGroupBox("Listing Characteristics", this);
  auto* info = new QVBoxLayout(info_box);
  info->addWidget(PlacesInfoLabel);
  info->addWidget(OutingInfoLabel);
  info->addStretch();

  auto* outing_box = new QGroupBox("Outing (one Place on one Date)", this);
  auto* outing = new QGridLayout(outing_box);
  outing->addWidget(new QLabel("Start Hour (0-23):", this), 0, 0);
  outing->addWidget(HourEdit, 0, 1);
  outing->addWidget(new QLabel("Start Minutes:", this), 0, 2);
  outing->addWidget(MinutesEdit, 0, 3);
  outing->addWidget(new QLabel("Duration (minutes):", this), 1, 0);
  outing->addWidget(DurationEdit, 1, 1);
  auto* party_label = new QLabel("Part&y Size:", this);
  party_label->setBuddy(PartyEdit);
  outing->addWidget(party_label, 1, 2);
  outing->addWidget(PartyEdit, 1, 3);
  outing->addWidget(new QLabel("Distance (miles):", this), 2, 0);
  outing->addWidget(DistanceEdit, 2, 1);
  outing->addWidget(new QLabel("Area (acres):", this), 2, 2);
  outing->addWidget(AreaEdit, 2, 3);
  outing->addWidget(new QLabel("Latitude:", this), 3, 0);
  outing->addWidget(LatEdit, 3, 1);
  outing->addWidget(new QLabel("Longitude:", this), 3, 2);
  outing->addWidget(LongEdit, 3, 3);
  outing->addWidget(new QLabel("Protocol:", this), 4, 0);
  // The protocol caption spans the three columns to the right of its title, since it can be longer
  // than one field.
  outing->addWidget(ProtocolLabel, 4, 1, 1, 3);

  auto* statements_box = new QGroupBox("Statements", this);
  auto* statements = new QFormLayout(statements_box);
  statements->addRow("All &Species Were Recorded:", SpeciesBox);
  statements->addRow("All Records Reflect True &Counts:", CountBox);

  auto* file_box = new QGroupBox("Export File", this);
  auto* file_layout = new QVBoxLayout(file_box);
  file_layout->addWidget(FileLabel);
  auto* file_buttons = new QHBoxLayout;
  file_buttons->addWidget(MakeBtn);
  file_buttons->addWidget(UpLoadBtn);
  file_buttons->addWidget(RAWBtn);
  file_layout->addLayout(file_buttons);

  auto* left = new QVBoxLayout;
  left->addWidget(place_box);
  left->addWidget(info_box);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(outing_box);
  right->addWidget(statements_box);
  right->addWidget(file_box);
  right->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(HelpBtn);
  bottom->addStretch();
  bottom->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(bottom);
  // The starting size; ScaleEBirdForm shrinks the width to 755 on a compact screen.
  resize(940, 560);

  // Every number field routes its focus loss and Enter key through eventFilter, which is how
  // EditExit runs.
  for (QLineEdit* edit : {HourEdit, MinutesEdit, DurationEdit, PartyEdit, LatEdit, LongEdit,
                          DistanceEdit, AreaEdit}) {
    edit->installEventFilter(this);
  }
  // The fixed value labels are filtered too. A click on any of them tells the user it can't be
  // changed, and a double-click on AssocLabel runs Associate when the button is enabled.
  for (QLabel* label : {PlaceLabel, StateLabel, NationLabel, AssocLabel, DateLabel})
    label->installEventFilter(this);
  connect(MakeBtn, &QPushButton::clicked, this, [this] { MakeBtnClick(); });
  connect(UpLoadBtn, &QPushButton::clicked, this, [this] { UpLoadBtnClick(); });
  connect(RAWBtn, &QPushButton::clicked, this, [this] { RAWBtnClick(); });
  connect(AssociateBtn, &QPushButton::clicked, this, [this] { AssociateBtnClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

TeBirdForm::~TeBirdForm() = default;

// For edits, only Enter/Return is consumed, and it becomes a move to the next field. That move
// produces FocusOut on the field just left, so Enter also triggers its check.
bool TeBirdForm::eventFilter(QObject* watched, QEvent* event) {
  if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
    if (event->type() == QEvent::FocusOut) {
      EditExit(edit);
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
        return true;
      }
    }
    // FocusOut is not consumed, so the edit still loses focus normally after the check.
    return false;
  }
  if (auto* label = qobject_cast<QLabel*>(watched)) {
    // The double-click test comes first and applies only to AssocLabel with Associate enabled. Any
    // other double-click falls through to the base filter.
    if (event->type() == QEvent::MouseButtonDblClick && label == AssocLabel &&
        AssociateBtn->isEnabled()) {
      AssociateBtnClick();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      ui_.ShowInfo("You can't change this -- it was set when you created the list");
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Any edit not listed maps to kDuration, and DurationEdit is the only other one filtered.
EBirdEdit TeBirdForm::EditOf(QLineEdit* edit) const {
  if (edit == HourEdit) return EBirdEdit::kHour;
  if (edit == MinutesEdit) return EBirdEdit::kMinutes;
  if (edit == PartyEdit) return EBirdEdit::kParty;
  if (edit == LatEdit) return EBirdEdit::kLat;
  if (edit == LongEdit) return EBirdEdit::kLong;
  if (edit == DistanceEdit) return EBirdEdit::kDistance;
  if (edit == AreaEdit) return EBirdEdit::kArea;
  return EBirdEdit::kDuration;
}

void TeBirdForm::EditExit(QLineEdit* edit) {
  // No check is made once Done is clicked. Disabled or read-only fields are also skipped, such as
  // the effort fields without effort data, or Lat/Long once an association supplies them.
  if (closing_ || !edit->isEnabled() || edit->isReadOnly()) return;
  // The text goes to the checker as CP1252. On failure the field is set to check.reset before the
  // message appears, so the refused text is already gone when the user reads why.
  const EBirdEditCheck check = CheckEBirdEdit(EditOf(edit), ToCp1252(edit->text()));
  if (!check.ok) {
    edit->setText(FromCp1252(check.reset));
    ui_.ShowInfo(check.message);
  }
  // The form is refreshed even when the text passes, because the protocol caption is recomputed
  // from the current texts.
  RefreshEBirdForm();
}

// The fields as typed plus the two statements, read fresh each time for Protocol and
// CollectEBirdOuting.
EBirdEditTexts TeBirdForm::Texts() const {
  EBirdEditTexts texts;
  texts.hour = HourEdit->text().toStdString();
  texts.minutes = MinutesEdit->text().toStdString();
  texts.duration = DurationEdit->text().toStdString();
  texts.party = PartyEdit->text().toStdString();
  texts.latitude = LatEdit->text().toStdString();
  texts.longitude = LongEdit->text().toStdString();
  texts.distance = DistanceEdit->text().toStdString();
  texts.area = AreaEdit->text().toStdString();
  texts.all_species = StatementOf(SpeciesBox);
  texts.true_counts = StatementOf(CountBox);
  return texts;
}

// Returns the manager's Prepare result, but the form is refreshed either way. ShowEBirdExport does
// not use the return value.
bool TeBirdForm::FormActivate() {
  // Resets the per-showing flags, so a window shown again checks edits and can give the notice
  // again.
  closing_ = false;
  raw_notice_shown_ = false;
  // The window lives for one showing, so the longer hints end with it.
  for (QWidget* child : findChildren<QWidget*>()) child->setToolTipDuration(kHintMilliseconds);
  // Scaling happens at most once per window, because ScaleEBirdForm sets scaled_.
  if (compact_screen_ && !scaled_) ScaleEBirdForm();
  // Defaults are set before Prepare, so a place association found by Prepare can overwrite the
  // latitude and longitude afterward.
  HourEdit->setText("0");
  MinutesEdit->setText("0");
  DurationEdit->setText("0");
  PartyEdit->setText("1");
  LatEdit->setText("0.0");
  LongEdit->setText("0.0");
  DistanceEdit->setText("0.0");
  AreaEdit->setText("0.0");
  SpeciesBox->setCurrentIndex(0);
  CountBox->setCurrentIndex(0);
  const bool ok = manager_->Prepare(listing_);
  const EBirdOuting& outing = manager_->Outing();
  // When the place has an association, its coordinate texts replace 0.0. The refresh then makes
  // Lat/Long read-only, because associated is true.
  if (manager_->PlaceAssociation()) {
    LatEdit->setText(FromCp1252(outing.latitude_text));
    LongEdit->setText(FromCp1252(outing.longitude_text));
  }
  RefreshEBirdForm();
  SpeciesBox->setFocus();
  return ok;
}

// Applies 8-point bold Arial to the window and to any child that carries its own font. The layout
// is activated before resizing so the size hints reflect the smaller font.
void TeBirdForm::ScaleEBirdForm() {
  scaled_ = true;
  const QFont small("Arial", 8, QFont::Bold);
  setFont(small);
  // Fonts set on a control of their own are replaced too.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->testAttribute(Qt::WA_SetFont)) child->setFont(small);
  }
  layout()->activate();
  resize(755, 560 + 18);
}

void TeBirdForm::RefreshEBirdForm() {
  const EBirdExportManager& m = *manager_;
  const EBirdOuting& outing = m.Outing();
  const bool one_place = m.OnePlace();
  // With one place, or with none at all, this shows the outing's place name, or "(none)" when that
  // name is blank. With several places it shows MULTIPLE, and the state and nation show "..".
  PlaceLabel->setText(
      one_place || m.Facts().places.empty()
          ? ShownField(outing.place_name.empty() ? std::string("(none)") : outing.place_name)
          : QString("MULTIPLE"));
  StateLabel->setText(one_place ? ShownField(outing.state) : QString(".."));
  NationLabel->setText(one_place ? ShownField(outing.nation) : QString(".."));
  AssocLabel->setText(FromCp1252(m.AssociationText()));
  DateLabel->setText(FromCp1252(m.DateText()));
  PlacesInfoLabel->setText(FromCp1252(m.PlacesText()));
  // The outing text stays blank while the listing has no places.
  OutingInfoLabel->setText(m.Facts().places.empty() ? QString() : FromCp1252(m.OutingText()));
  const bool associated = m.PlaceAssociation() != nullptr;
  // Associate is offered only for a single place with a nonzero number that is not yet associated
  // and whose category is not 2.
  AssociateBtn->setEnabled(one_place && !associated && outing.place_number != 0 &&
                           outing.category != 2);
  const bool effort = m.EffortAllowed();
  // Without effort data, the five effort fields are disabled and put back to their defaults.
  // Nothing typed earlier can then reach Protocol or the export.
  for (QLineEdit* edit : {HourEdit, MinutesEdit, DurationEdit, DistanceEdit, AreaEdit}) {
    edit->setEnabled(effort);
    if (!effort) edit->setText(FromCp1252(EBirdEditDefault(EditOf(edit))));
  }
  // Lat/Long can be typed only when effort is allowed and no association supplies them. When
  // effort is off they are reset to 0.0; when only an association blocks them, its values are
  // kept.
  const bool typed = effort && !associated;
  for (QLineEdit* edit : {LatEdit, LongEdit}) {
    edit->setEnabled(typed);
    edit->setReadOnly(!typed);
    if (!effort) edit->setText("0.0");
  }
  // Protocol 0 gives the two notices, once per showing and only while visible. That is why
  // ShowEBirdExport shows the window before calling FormActivate.
  const int protocol = m.Protocol(Texts());
  if (protocol == 0 && !raw_notice_shown_ && isVisible()) {
    raw_notice_shown_ = true;
    // Not the RAW export: each record goes at its place's association, if any.
    // The guide's section on what the export needs says so.
    GuideWorkScope work(ui_, "ebird-first");
    ui_.ShowInfo(kNoPlaceNotice);
    ui_.ShowInfo("You will be prompted on-line by eBird for required information.");
  }
  ProtocolLabel->setText(EBirdExportManager::ProtocolCaption(protocol));
  FileLabel->setText(PathQString(state_.EBirdFileName));
}

// The dialog opens in the folder of the current name, or in the data directory when no name is
// set. Cancelling clears any earlier name, so both export buttons will ask for one again.
void TeBirdForm::MakeBtnClick() {
  const std::filesystem::path start =
      state_.EBirdFileName.empty() ? state_.DataDir : state_.EBirdFileName.parent_path();
  std::filesystem::path chosen = AskFileName ? AskFileName(start) : std::filesystem::path();
  if (chosen.empty()) {
    state_.EBirdFileName.clear();
    RefreshEBirdForm();
    ui_.ShowMess("eBird Export cancelled");
    return;
  }
  // A bare name gets ".csv", e.g. "spring" becomes "spring.csv"; a name with any extension is kept
  // as chosen.
  if (!chosen.has_extension()) chosen += ".csv";
  // When the checker refuses the name, the earlier name stays in place and the form is not
  // refreshed.
  if (!CheckEBirdFileName(chosen, ui_)) return;
  state_.EBirdFileName = chosen;
  RefreshEBirdForm();
  UpLoadBtn->setFocus();
}

// The manager first collects the outing from the current texts. If it refuses, false is returned
// with no message added here.
bool TeBirdForm::RunExport(bool raw) {
  if (!manager_->CollectEBirdOuting(Texts(), raw)) return false;
  EBirdExportResult result;
  if (!manager_->Export(state_.EBirdFileName, raw, result)) {
    // A stop has said what it left.
    if (!result.stopped) ui_.ShowInfo("eBird Export failed");
    return false;
  }
  CancelBtn->setText("&Done");
  return true;
}

bool TeBirdForm::FileNamed() {
  if (!state_.EBirdFileName.empty()) return true;
  // The part of the guide on what the export needs first tells of the name.
  GuideWorkScope work(ui_, "ebird-first");
  ui_.ShowInfo("No CSV File name -- click \"Name CSV File\"");
  return false;
}

void TeBirdForm::UpLoadBtnClick() {
  if (!FileNamed()) return;
  RunExport(false);
}

// The message counts the listing's live records. A count of 1 reads "the record listed"; any other
// count goes through WithThousands followed by "records".
void TeBirdForm::RAWBtnClick() {
  if (!FileNamed()) return;
  // It writes the records of the listing the window was opened for.
  const int count = manager_->Facts().live_records;
  ui_.ShowInfo("This will export a RAW CSV file of the " +
               (count == 1 ? std::string("record") : WithThousands(count) + " records") +
               " listed\n\rwithout regard for any Place associations or effort data.");
  // Nothing is written unless the user confirms the RAW export.
  if (!ui_.Confirm("Are you sure you want to export RAW data instead of a normal CSV file?"))
    return;
  RunExport(true);
}

// AssignHotSpot runs its own window. Associations are reloaded whatever the user chose there. A
// chosen hot spot is handed to the manager, and its coordinates fill Lat/Long only when it gives
// them.
void TeBirdForm::AssociateBtnClick() {
  const EBirdOuting& outing = manager_->Outing();
  const AssocRecType work = AssignHotSpot(state_, ui_, true, outing.category, outing.place_name,
                                          outing.place_number, this);
  manager_->ReloadAssociations();
  if (!work.hot_spot_name.empty()) {
    manager_->TakeHotSpot(work);
    if (!work.latitude_text.empty()) LatEdit->setText(FromCp1252(work.latitude_text));
    if (!work.longitude_text.empty()) LongEdit->setText(FromCp1252(work.longitude_text));
  }
  RefreshEBirdForm();
  // Set after the refresh, so a hot spot name chosen just now replaces what the refresh wrote.
  AssocLabel->setText(
      FromCp1252(work.hot_spot_name.empty() ? manager_->AssociationText() : work.hot_spot_name));
}

// When context help can't open, a message names the guide's chapter instead.
void TeBirdForm::HelpBtnClick() {
  // The guide's chapter on the export, as F1 opens it.
  if (!ShowContextHelp(this))
    ui_.ShowInfo(
        "The eBird export is Chapter 14 of the User's Guide, \"The eBird export\" "
        "(Help > Contents).");
}

// closing_ is set before accept, so the focus loss caused by closing runs no check and no message.
void TeBirdForm::CancelBtnClick() {
  closing_ = true;
  accept();
}

void ShowEBirdExport(AppState& state, UiServices& ui, const EBirdListingType& listing,
                     QWidget* parent, bool compact_screen) {
  // The compact flag must be set before FormActivate, which is where the scaling happens.
  TeBirdForm form(state, ui, listing, parent);
  form.SetCompactScreen(compact_screen);
  // Modal from the start: it is shown before its first messages.
  form.setWindowModality(Qt::ApplicationModal);
  form.show();
  // FormActivate runs after show so that isVisible is true for the notice. exec then runs the loop
  // for the window already shown.
  form.FormActivate();
  form.exec();
}

}  // namespace quillo
