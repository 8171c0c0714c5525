/*
 * Runs the two eBird association windows over the data set's AppState. TLatLongForm lists the hot
 * spots read from the program folder, narrowed to the place's state or nation, and leaves its
 * result in its public `work` record. AssignHotSpot builds that form for one place number and
 * calls FormActivate before exec, since only FormActivate fills the grid. It then reads `work`: a
 * location id means a hot spot was taken, and an empty id with a hot-spot name is handled as
 * coordinates typed by hand. TManageForm loads the association table from the data folder, and
 * after each add or delete reloads it whole through FormActivate; ManageAssociations keeps one
 * modeless instance of it.
 */
#include "exchange/windows/association_windows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/files/states.h"
#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace {

// Every grid cell is selectable but not editable, since the flags leave out Qt::ItemIsEditable, so
// both grids stay read-only and a double-click on a row never starts an edit.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(ShownField(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

// Buttons are not auto-default, so Enter typed in a line edit presses none of them.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// Background of the manager grid's column headers.
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

}  // namespace

// The form reads Places[slot] for its name and place number, so `slot` must be a valid index into
// state.Places or 0; any slot of 0 or below is treated as no place.
TLatLongForm::TLatLongForm(AppState& state, UiServices& ui, int slot, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), slot_(slot) {
  setObjectName("LatLongForm");
  setWindowTitle("Assigning a Hot Spot or Lat/Long to a Quillo Place");
  CategoryBox = new QLabel(this);
  CategoryBox->setObjectName("CategoryBox");
  NameBox = new QLabel(this);
  NameBox->setObjectName("NameBox");
  QFont bold = NameBox->font();
  bold.setBold(true);
  NameBox->setFont(bold);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  Memo->setPlainText(
      "Two ways to give this Place its eBird location:\n"
      "1. Pick one of the eBird hot spots of the Place's state or province (or of its nation "
      "when it has none) in the list and click ASSOCIATE (or double-click it).\n"
      "2. Or type the latitude and longitude you know (decimal degrees, e.g. 45.5 and -73.25) "
      "and click MANUAL STORE.");
  Memo->setMaximumHeight(90);
  LatLongGrid = new QTableWidget(0, 6, this);
  LatLongGrid->setObjectName("LatLongGrid");
  LatLongGrid->setHorizontalHeaderLabels(
      {"eBird HOT SPOT Description", "State", "Nat", "Latitude", "Longitude", ""});
  LatLongGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  LatLongGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  LatLongGrid->verticalHeader()->hide();
  LatLongGrid->setColumnWidth(0, 330);
  LatLongGrid->setColumnWidth(1, 50);
  LatLongGrid->setColumnWidth(2, 40);
  LatLongGrid->setColumnWidth(3, 100);
  LatLongGrid->setColumnWidth(4, 100);
  LatLongGrid->setColumnHidden(5, true);  // the location id
  LatLongGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  LatEdit = new QLineEdit(this);
  LatEdit->setObjectName("LatEdit");
  LongEdit = new QLineEdit(this);
  LongEdit->setObjectName("LongEdit");
  // Numbers with their signs, taken whole or not at all; a number longer
  // than the association holds is told as it is typed or pasted.
  for (QLineEdit* edit : {LatEdit, LongEdit}) {
    edit->setMaxLength(kCoordinateTextMax);
    SetTextGateRule(edit, LetterRule::kRefused);
    SetTextGateNumber(edit, kDecimalNumberCharacters, "a decimal number");
  }
  AssociateBtn = Button(this, "AssociateBtn", "&ASSOCIATE");
  ManualBtn = Button(this, "ManualBtn", "&MANUAL STORE");
  CloseBtn = Button(this, "CloseBtn", "&Done");

  auto* place = new QHBoxLayout;
  place->addWidget(new QLabel("Quillo Place:", this));
  place->addWidget(NameBox, 1);
  place->addWidget(new QLabel("Category:", this));
  place->addWidget(CategoryBox);
  auto* typed = new QHBoxLayout;
  typed->addWidget(new QLabel("Latitude:", this));
  typed->addWidget(LatEdit);
  typed->addWidget(new QLabel("Longitude:", this));
  typed->addWidget(LongEdit);
  typed->addWidget(ManualBtn);
  typed->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AssociateBtn);
  buttons->addStretch();
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(place);
  layout->addWidget(Memo);
  layout->addWidget(LatLongGrid, 1);
  layout->addLayout(typed);
  layout->addLayout(buttons);
  resize(700, 580);

  // Without a place, kind is 2, the value AssignHotSpot refuses as larger than a Site or City;
  // here it only makes the category read "Invalid!".
  const bool has_place = slot_ > 0;
  const std::string name =
      has_place ? TrimBlanks(state_.Places[static_cast<size_t>(slot_)].name) : std::string();
  const int kind =
      has_place ? AssociationKind(state_.Places[static_cast<size_t>(slot_)].place_number) : 2;
  // StartWork seeds `work` with the place's name, kind and number (0 without a place); the buttons
  // later add a hot spot to it or clear it.
  work =
      StartWork(name, kind, has_place ? state_.Places[static_cast<size_t>(slot_)].place_number : 0);
  NameBox->setText(has_place ? FromCp1252(name) : QString("(no Place: nothing is stored)"));
  CategoryBox->setText(kind == 0 ? "Sites" : kind == 1 ? "Cities" : "Invalid!");
  // MANUAL STORE waits for the first edit of either coordinate box, which LatEditChange answers;
  // without a place the boxes, ASSOCIATE and MANUAL STORE stay off, so the list can only be
  // browsed.
  ManualBtn->setEnabled(false);
  LatEdit->setEnabled(has_place);
  LongEdit->setEnabled(has_place);
  AssociateBtn->setEnabled(has_place);

  connect(AssociateBtn, &QPushButton::clicked, this, [this] { AssociateBtnClick(); });
  connect(ManualBtn, &QPushButton::clicked, this, [this] { ManualStoreClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
  // A double-click takes the same path as ASSOCIATE, confirmation included.
  connect(LatLongGrid, &QTableWidget::cellDoubleClicked, this, [this] { LatLongGridDblClick(); });
  // textEdited, unlike textChanged, fires only for the user's own edits, so text set from code
  // does not enable MANUAL STORE.
  connect(LatEdit, &QLineEdit::textEdited, this, [this] { LatEditChange(); });
  connect(LongEdit, &QLineEdit::textEdited, this, [this] { LatEditChange(); });
}

// The return value tells whether the hot-spot file was read, not whether any spot matched: an
// empty match still gives true after its own message.
bool TLatLongForm::FormActivate() {
  std::string error;
  std::vector<HotSpotRecType> all;
  if (!ReadHotSpots(state_.ProgDir, all, &error)) {
    // A missing reference file leaves the typed coordinates to use.
    ui_.ShowInfo(error +
                 "\n\rNo hot spots can be listed; you can still type a latitude and "
                 "longitude.");
    LatLongGrid->setRowCount(0);
    return false;
  }
  std::string filter;
  // A place's spots are narrowed by HotSpotsFor to its state code and nation; the title names the
  // state, or the nation when the state code is "..", e.g. state ".." and nation "XY" end the
  // title with "in XY".
  if (slot_ > 0) {
    const std::string state_code = StateAbbrev(state_, slot_);
    const std::string nation = PlaceNationCode(state_, slot_);
    spots_ = HotSpotsFor(all, state_code, nation);
    filter = state_code != ".." ? state_code : nation;
  } else {
    // Without a place the full list is moved in and the title says "all places".
    spots_ = std::move(all);
    filter = "all places";
  }
  // Rows follow spots_ index for index, which AssociateBtnClick relies on when it maps the current
  // row back to a HotSpotRecType.
  LatLongGrid->setRowCount(static_cast<int>(spots_.size()));
  for (int row = 0; row < static_cast<int>(spots_.size()); ++row) {
    const auto& spot = spots_[static_cast<size_t>(row)];
    LatLongGrid->setItem(row, 0, Cell(spot.description));
    LatLongGrid->setItem(row, 1, Cell(spot.state));
    LatLongGrid->setItem(row, 2, Cell(spot.nation));
    LatLongGrid->setItem(row, 3, Cell(spot.latitude_text));
    LatLongGrid->setItem(row, 4, Cell(spot.longitude_text));
    LatLongGrid->setItem(row, 5, Cell(spot.location_id));
  }
  // An empty match keeps the plain title and leaves no current row, so ASSOCIATE then does
  // nothing.
  if (spots_.empty()) {
    ui_.ShowInfo("There are no hot spots for the Place you selected");
  } else {
    setWindowTitle(
        QString("Assigning a Hot Spot or Lat/Long to a Quillo Place -- %1 Hot Spots in %2")
            .arg(QString::fromStdString(WithThousands(static_cast<long>(spots_.size()))))
            .arg(FromCp1252(filter)));
    // Selecting the first row lets ASSOCIATE work without a click in the grid.
    LatLongGrid->selectRow(0);
  }
  return true;
}

void TLatLongForm::AssociateBtnClick() {
  const int row = LatLongGrid->currentRow();
  // The row is checked against spots_, since the grid may be empty or have no current row (-1).
  if (slot_ <= 0 || row < 0 || row >= static_cast<int>(spots_.size())) return;
  // TakeHotSpotRow fills the hot spot into `work` before the question, so a No must clear the id
  // and name again; Yes or No, the dialog closes with accept, and the caller tells them apart by
  // the id.
  TakeHotSpotRow(spots_[static_cast<size_t>(row)], work);
  if (!ui_.Confirm("OK to associate " + work.place_name + " with\n\r" + work.hot_spot_name + "?")) {
    work.location_id.clear();
    work.hot_spot_name.clear();
    ui_.ShowInfo("Association canceled");
  }
  accept();
}

void TLatLongForm::ManualStoreClick() {
  if (slot_ <= 0) return;
  // The raw text of both boxes is handed over; on false the form stays open so the numbers can be
  // corrected, on true it closes with accept.
  if (!StoreManualCoordinates(state_, ui_, slot_, LatEdit->text().toStdString(),
                              LongEdit->text().toStdString(), work)) {
    return;  // the window stays
  }
  accept();
}

void TLatLongForm::CloseBtnClick() {
  ui_.ShowInfo("Association canceled");
  // Clearing both fields tells the caller there is nothing to store.
  work.location_id.clear();
  work.hot_spot_name.clear();
  reject();
}

void TLatLongForm::LatLongGridDblClick() {
  AssociateBtnClick();
}

// Any edit of either box enables MANUAL STORE when a place is shown; emptying both boxes does not
// turn it off again.
void TLatLongForm::LatEditChange() {
  ManualBtn->setEnabled(slot_ > 0);
}

AssocRecType AssignHotSpot(AppState& state, UiServices& ui, bool from_export, int kind,
                           const std::string& place_name, int place_number, QWidget* parent) {
  // Kind 2 is refused before any window opens, with a fresh work record that holds no hot spot.
  if (kind == 2) {
    ui.ShowInfo("You can't do an association for a Place larger than a Site or City.");
    return StartWork(place_name, kind, place_number);
  }
  // The form is built on the slot FindPlace gives for place_number, filled, and run modally; its
  // `work` is copied out before the form is destroyed on return.
  TLatLongForm form(state, ui, FindPlace(state.Places, place_number), parent);
  form.FormActivate();
  form.exec();
  AssocRecType work = form.work;
  // A chosen hot spot (non-empty id) is offered for the permanent file only from the export, since
  // the manager adds it itself without asking; a name with an empty id is offered from both
  // callers.
  if (!work.location_id.empty()) {
    // From the manager the caller keeps it; from the export the user chooses.
    if (from_export && ui.Confirm("Add the association for " + work.hot_spot_name +
                                  "\n\rto your permanent eBird location association file?")) {
      AddExternalAssociation(state.DataDir, ui, work);
    }
  } else if (!work.hot_spot_name.empty()) {
    if (ui.Confirm("Add the association for Quillo Place " + work.place_name +
                   "\n\rto your permanent eBird location association file?")) {
      AddExternalAssociation(state.DataDir, ui, work);
    }
  }
  return work;
}

// pick_place_ may be empty; AddBtnClick then uses place number 0.
TManageForm::TManageForm(AppState& state, UiServices& ui, std::function<int()> pick_place,
                         QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), pick_place_(std::move(pick_place)) {
  setObjectName("ManageForm");
  setWindowTitle("Manage Associations");
  AssociationGrid = new QTableWidget(0, 4, this);
  AssociationGrid->setObjectName("AssociationGrid");
  AssociationGrid->setHorizontalHeaderLabels(
      {"Quillo Place", "State", "Nat", "Associated eBird Hot Spot"});
  AssociationGrid->setColumnWidth(0, 200);
  AssociationGrid->setColumnWidth(1, 49);
  AssociationGrid->setColumnWidth(2, 37);
  AssociationGrid->setColumnWidth(3, 589);
  AssociationGrid->horizontalHeader()->setStretchLastSection(true);
  AssociationGrid->horizontalHeader()->setStyleSheet(
      QString("QHeaderView::section { background-color: %1; }").arg(kMoneyGreen.name()));
  AssociationGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  AssociationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  AssociationGrid->verticalHeader()->setDefaultSectionSize(22);
  CountLabel = new QLabel(this);
  CountLabel->setObjectName("CountLabel");
  AddBtn = Button(this, "AddBtn", "&Add");
  DeleteBtn = Button(this, "DeleteBtn", "&Delete");
  CloseBtn = Button(this, "CloseBtn", "&Close");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddBtn);
  buttons->addWidget(DeleteBtn);
  buttons->addSpacing(20);
  buttons->addWidget(CountLabel, 1);
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AssociationGrid, 1);
  layout->addLayout(buttons);
  resize(920, 560);
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
  // currentCellChanged gives the new row first and the lambda takes only that, so any move of the
  // current row, by mouse or keys, updates the header.
  connect(AssociationGrid, &QTableWidget::currentCellChanged, this,
          [this](int row) { AssociationGridSelectCell(row); });
}

void TManageForm::FormActivate() {
  std::string error;
  // A failed load shows its message and leaves an empty table, so the grid is still rebuilt and
  // Delete turned off.
  if (!LoadAssociations(state_.DataDir, table_, &error)) {
    ui_.ShowMess(error);
    table_.clear();
  }
  FillAssociationGrid();
}

void TManageForm::FillAssociationGrid() {
  // Each refill forgets the selection and, below, puts back the fourth header, which
  // AssociationGridSelectCell replaces with the selected entry's coordinates.
  selected_ = -1;
  AssociationGrid->clearContents();
  AssociationGrid->setRowCount(static_cast<int>(table_.size()));
  for (int row = 0; row < static_cast<int>(table_.size()); ++row) {
    const auto& entry = table_[static_cast<size_t>(row)];
    AssociationGrid->setItem(row, 0, Cell(entry.place_name));
    AssociationGrid->setItem(row, 1, Cell(entry.state));
    AssociationGrid->setItem(row, 2, Cell(entry.nation));
    AssociationGrid->setItem(row, 3, Cell(entry.hot_spot_name));
  }
  AssociationGrid->setHorizontalHeaderItem(3, new QTableWidgetItem("Associated eBird Hot Spot"));
  // An empty table leaves the count blank rather than showing zero associations.
  CountLabel->setText(table_.empty() ? QString()
                                     : QString("%1 associations")
                                           .arg(QString::fromStdString(
                                               WithThousands(static_cast<long>(table_.size())))));
  DeleteBtn->setEnabled(!table_.empty());
}

void TManageForm::AssociationGridSelectCell(int row) {
  // A row outside table_, such as -1 when the grid loses its current cell, clears the selection so
  // Delete does nothing.
  if (row < 0 || row >= static_cast<int>(table_.size())) {
    selected_ = -1;
    return;
  }
  selected_ = row;
  const auto& entry = table_[static_cast<size_t>(row)];
  // The fourth header shows the entry's stored text, e.g. "Lat. 45.5  Long. -73.25".
  AssociationGrid->setHorizontalHeaderItem(
      3, new QTableWidgetItem(
             FromCp1252("Lat. " + entry.latitude_text + "  Long. " + entry.longitude_text)));
}

void TManageForm::AddBtnClick() {
  const int place_number = pick_place_ ? pick_place_() : 0;
  // A negative kind stops here, so the slot lookup below runs only for a place
  // CheckPlaceForAssociation accepted.
  const int kind = CheckPlaceForAssociation(state_, ui_, place_number);
  if (kind < 0) return;
  const int slot = FindPlace(state_.Places, place_number);
  const std::string name = TrimBlanks(state_.Places[static_cast<size_t>(slot)].name);
  // from_export is false: AssignHotSpot asks about typed coordinates itself and leaves a chosen
  // hot spot to this caller, which adds it without a second question.
  const AssocRecType work = AssignHotSpot(state_, ui_, false, kind, name, place_number, this);
  // Coordinates typed by hand were kept inside, after their question.
  if (!work.location_id.empty()) AddExternalAssociation(state_.DataDir, ui_, work);
  // Reloading from disk shows the table as stored, whatever was added.
  FormActivate();
}

void TManageForm::DeleteBtnClick() {
  // selected_ is checked against the current table, since every reload resets it to -1.
  if (selected_ < 0 || selected_ >= static_cast<int>(table_.size())) return;
  // The entry is copied out, so it stays whole while the reload after the delete replaces table_.
  const AssocRecType entry = table_[static_cast<size_t>(selected_)];
  if (!ui_.Confirm("OK to DELETE the association for " + entry.place_name + " ?")) return;
  DeleteAssociation(state_.DataDir, ui_, entry);
  FormActivate();
}

void TManageForm::CloseBtnClick() {
  close();
}

bool ManageAssociations(AppState& state, UiServices& ui, std::function<int()> pick_place,
                        QWidget* parent) {
  // The static QPointer turns null when the closed window deletes itself (WA_DeleteOnClose), and
  // the next call builds a new one. While one is open, a later call only reloads and raises it;
  // its state, ui and pick_place arguments are then not used. The answer is always true.
  static QPointer<TManageForm> shown;
  if (!shown) {
    shown = new TManageForm(state, ui, std::move(pick_place), parent);
    shown->setAttribute(Qt::WA_DeleteOnClose);
  }
  shown->FormActivate();
  shown->show();
  shown->raise();
  shown->activateWindow();
  return true;
}

}  // namespace quillo
