/*
 * Shows two modal dialogs for one species: TChecklist shows a grid of the states where it appears,
 * one row per region, and TNatList lists the nations whose range data hold it. Both windows share
 * one ChecklistStatusFlags by reference and use it to tell their caller how they closed. refresh
 * asks for the status window to be rebuilt, nation_done records that the nation list closed with
 * Done, and by_region keeps the list's display mode. ShowChecklistStatusWindows builds a
 * TChecklist and calls Fill, which may show the nation list first, and runs the status dialog only
 * when Fill returns true. Add State, Del State and Show All close the status window with refresh
 * set, so its caller can show it again with the new data.
 */
#include "checklists/windows/checklist_status_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "checklists/checklist_services_impl.h"
#include "core/io/file_names.h"
#include "core/text/path_text.h"
#include "entry/windows/name_form.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace {

// Smallest pixel widths and row height for the status grid, and the nation list's column count and
// width.
constexpr int kRegionColumnWidth = 121;
constexpr int kStatesColumnWidth = 333;
constexpr int kStatusRowHeight = 20;
constexpr int kNationColumns = 4;
constexpr int kNationColumnWidth = 190;

// Auto-default is off, so a focused button does not become the default button for Enter.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TNatList::TNatList(AppState& state, UiServices& ui, const SpeciesNode& species,
                   ChecklistStatusFlags& flags, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), species_(species), flags_(flags) {
  setObjectName("NatList");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  NatBox = new QListWidget(this);
  NatBox->setObjectName("NatBox");
  // Items run down a column and wrap into the next one, and the uniform grid size lines the
  // columns up.
  NatBox->setFlow(QListView::TopToBottom);
  NatBox->setWrapping(true);
  NatBox->setResizeMode(QListView::Adjust);
  NatBox->setUniformItemSizes(true);
  NatBox->setSelectionMode(QAbstractItemView::SingleSelection);
  const int row_height = NatBox->fontMetrics().height() + 2;
  NatBox->setGridSize(QSize(kNationColumnWidth, row_height));
  // Sized for kNationColumns columns of 24 rows each, plus the frames and a small margin.
  NatBox->setFixedSize(kNationColumnWidth * kNationColumns + 2 * NatBox->frameWidth() + 4,
                       row_height * 24 + 2 * NatBox->frameWidth() + 20);

  auto* mode = new QGroupBox(" Display Mode ", this);
  mode->setObjectName("ModeGroup");
  AlphaBtn = new QRadioButton(" &Alphabetic", mode);
  AlphaBtn->setObjectName("AlphaBtn");
  RegionBtn = new QRadioButton(" By &Region", mode);
  RegionBtn->setObjectName("RegionBtn");
  auto* mode_layout = new QHBoxLayout(mode);
  mode_layout->addWidget(AlphaBtn);
  mode_layout->addWidget(RegionBtn);
  auto* group = new QButtonGroup(this);
  group->addButton(AlphaBtn);
  group->addButton(RegionBtn);

  PrintBtn = MakeButton(this, "PrintBtn", " &Print", "Print the current nation list");
  StatesBtn = MakeButton(this, "StatesBtn", "&States", "Show State Checklist Status");
  DoneBtn = MakeButton(this, "DoneBtn", " &Done", "Quit this dialog");
  // Printing needs the report engine; without it the button stays off.
  PrintBtn->setEnabled(static_cast<bool>(state_.PrintNationList));
  if (ui.LargeFonts) ApplyLargeFont(this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(mode);
  buttons->addStretch();
  for (QPushButton* button : {PrintBtn, StatesBtn, DoneBtn}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NatBox);
  layout->addLayout(buttons);

  // toggled fires both for the button being unchecked and for the one being checked, so only the
  // checked button rebuilds the list.
  connect(AlphaBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ShowList(false);
  });
  connect(RegionBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ShowList(true);
  });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(StatesBtn, &QPushButton::clicked, this, [this] { StatesBtnClick(); });
  connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
  FormActivate();
}

void TNatList::FormActivate() {
  // The range bitmap is computed once per activation, and ShowList reuses it for both display
  // modes.
  bitmap_ = SpeciesRangeBitmap(state_, species_.record.english_name);
  (flags_.by_region ? RegionBtn : AlphaBtn)->setChecked(true);
  ShowList(flags_.by_region);
  DoneBtn->setFocus();
}

void TNatList::ShowList(bool by_region) {
  // The mode is kept in the shared flags so the next nation list opens in the same mode. view_
  // keeps the shown lines for printing.
  flags_.by_region = by_region;
  const std::string& name = species_.record.english_name;
  view_ = by_region ? RegionNationList(state_, name, bitmap_)
                    : AlphabeticNationList(state_, name, bitmap_);
  NatBox->clear();
  for (const std::string& line : view_.lines) NatBox->addItem(DisplayText(line));
  setWindowTitle(DisplayText(view_.caption));
}

void TNatList::PrintBtnClick() {
  // The button is disabled without a report engine, and this guard keeps a click from calling an
  // empty function.
  if (!state_.PrintNationList) return;
  std::string error;
  // The lines are written to the nation-list file in DataDir first. If that fails, the path and
  // the error are shown and nothing is printed.
  if (!WriteNationListFile(state_.DataDir, view_.lines, error)) {
    ui_.ShowMess("The nation list could not be written to " +
                 PathText(state_.DataDir / file_names::kNationListFile) + ": " + error);
    return;
  }
  state_.PrintNationList(static_cast<int>(view_.lines.size()),
                         NationListTitle(species_.record.english_name, view_.nations));
}

void TNatList::StatesBtnClick() {
  // Asks for the status window: with show_status set, Fill returns true and the status grid is
  // shown.
  flags_.show_status = true;
  accept();
}

void TNatList::DoneBtnClick() {
  flags_.show_status = false;
  flags_.nation_done = true;
  // QDialog::reject is called directly because the reject override calls DoneBtnClick, so Esc also
  // counts as Done.
  QDialog::reject();
}

TChecklist::TChecklist(AppState& state, UiServices& ui, SightingFile& sightings,
                       SpeciesNode& species, ChecklistStatusFlags& flags, QWidget* parent)
    : QDialog(parent),
      state_(state),
      ui_(ui),
      sightings_(sightings),
      species_(species),
      flags_(flags) {
  setObjectName("Checklist");

  // Row 0 holds the heading and rows 1 to kStatusRegions hold one region each. Column 0 is the
  // region name and column 1 the states.
  CLGrid = new QTableWidget(kStatusRegions + 1, 2, this);
  CLGrid->setObjectName("CLGrid");
  CLGrid->horizontalHeader()->hide();
  CLGrid->verticalHeader()->hide();
  CLGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CLGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CLGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CLGrid->setSelectionMode(QAbstractItemView::NoSelection);
  CLGrid->setFocusPolicy(Qt::StrongFocus);
  // Wide enough for the longest heading and a full row of 13 states.
  const QFontMetrics metrics = CLGrid->fontMetrics();
  const int states_width =
      std::max({kStatesColumnWidth,
                metrics.horizontalAdvance(QString::fromStdString(StatusHeading(64))) + 16,
                metrics.horizontalAdvance(QString(" ") + QString("WW*").repeated(13)) + 16});
  // Wide enough for the longest region name, with 16 pixels of padding.
  const int region_width =
      std::max(kRegionColumnWidth, metrics.horizontalAdvance("Rocky Mountain") + 16);
  CLGrid->setColumnWidth(0, region_width);
  CLGrid->setColumnWidth(1, states_width);
  const int row_height = std::max(kStatusRowHeight, CLGrid->fontMetrics().height() + 2);
  // The header clamps row heights to its minimum section size, so setting that minimum to
  // row_height lets every row take exactly this height.
  CLGrid->verticalHeader()->setMinimumSectionSize(row_height);
  for (int row = 0; row <= kStatusRegions; ++row) {
    CLGrid->setRowHeight(row, row_height);
    for (int column = 0; column < 2; ++column) CLGrid->setItem(row, column, new QTableWidgetItem);
  }
  const int frame = CLGrid->frameWidth() * 2;
  CLGrid->setFixedSize(region_width + states_width + frame,
                       row_height * (kStatusRegions + 1) + frame);
  // Mouse presses arrive at the viewport and key presses at the grid, so both need the filter.
  CLGrid->viewport()->installEventFilter(this);
  CLGrid->installEventFilter(this);

  AddBtn = MakeButton(this, "AddBtn", "&Add State", "Add a state to this bird's checklist status");
  DeleteBtn = MakeButton(this, "DeleteBtn", "D&el State",
                         "Delete a state from this bird's checklist status");
  // The caption names the mode the button switches to, not the current one.
  ShowAllBtn = MakeButton(this, "ShowAllBtn", state.StatusShowAll ? "&Show CL" : "&Show All",
                          "Switch between showing all states and CL states");
  NatBtn = MakeButton(this, "NatBtn", "&Nations", "Show Nation Checklist Status");
  CancelBtn = MakeButton(this, "CancelBtn", "&Done", "Quit this operation");
  // The Nations button works only when range data are loaded.
  NatBtn->setEnabled(state.RangeDataLoaded);
  if (ui.LargeFonts) ApplyLargeFont(this);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {AddBtn, DeleteBtn, ShowAllBtn, NatBtn, CancelBtn})
    buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CLGrid);
  layout->addLayout(buttons);

  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(ShowAllBtn, &QPushButton::clicked, this, [this] { ShowAllBtnClick(); });
  connect(NatBtn, &QPushButton::clicked, this, [this] { NatBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

bool TChecklist::Fill() {
  StateSeenType seen{};
  // seen collects, from the sighting file, the states where the species was recorded.
  GetCLSights(state_, ui_, sightings_, species_.record, seen);
  view_ = MakeStatusView(species_.record, seen, state_.StatusShowAll);
  setWindowTitle(DisplayText(view_.caption));
  CLGrid->item(0, 0)->setText("  Regions");
  CLGrid->item(0, 1)->setText(DisplayText(view_.heading));
  // view_.rows and StatusRegionNames are indexed from 1, the same as the grid rows; row 0 is the
  // heading.
  for (int row = 1; row <= kStatusRegions; ++row) {
    CLGrid->item(row, 0)->setText(StatusRegionNames[static_cast<size_t>(row)]);
    CLGrid->item(row, 1)->setText(DisplayText(view_.rows[static_cast<size_t>(row)]));
  }
  flags_.show_status = true;
  // refresh is read and cleared here, so the nation list opens first only on a fresh showing, not
  // after the status window asked to be rebuilt.
  const bool refresh = flags_.refresh;
  flags_.refresh = false;
  if (!refresh && state_.RangeDataLoaded && state_.StatusWorldContext) {
    flags_.show_status = false;
    // The nation list opens over this window's parent, because this window is not shown yet. If it
    // closes with States, show_status is true again and Fill returns true; with Done it stays
    // false and the status window is skipped.
    ShowNationList(state_, ui_, species_, flags_, parentWidget());
  }
  return flags_.show_status;
}

void TChecklist::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // After a Show All switch the pointer goes to ShowAllBtn, otherwise to CancelBtn. Keyboard focus
  // stays on Done either way.
  PointAt(state_.StatusChanged ? ShowAllBtn : CancelBtn);
  CancelBtn->setFocus();
}

bool TChecklist::eventFilter(QObject* watched, QEvent* event) {
  // A click on the grid or any key in it closes the window.
  if ((watched == CLGrid->viewport() && event->type() == QEvent::MouseButtonPress) ||
      (watched == CLGrid && event->type() == QEvent::KeyPress)) {
    CancelBtnClick();
    // Returning true keeps the grid from handling the event itself.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TChecklist::mousePressEvent(QMouseEvent* event) {
  QDialog::mousePressEvent(event);
  // A click on the dialog outside the grid and the buttons also closes it, after the base handler
  // has run.
  CancelBtnClick();
}

void TChecklist::StateEntry(StateEntryMode mode) {
  QtNameEntry entry(ui_, this);
  // On success the window closes with refresh set, so it is rebuilt with the changed states. On
  // failure it stays open.
  if (RunStateEntry(state_, ui_, entry, species_, mode)) {
    flags_.refresh = true;
    done(QDialog::Accepted);
  } else {
    PointAt(CancelBtn);
  }
}

void TChecklist::AddBtnClick() {
  StateEntry(kAddStates);
}

void TChecklist::DeleteBtnClick() {
  StateEntry(kDeleteStates);
}

void TChecklist::ShowAllBtnClick() {
  // Flips the mode, marks it changed, and closes with refresh so the grid is rebuilt in the other
  // mode.
  state_.StatusShowAll = !state_.StatusShowAll;
  ShowAllBtn->setText(state_.StatusShowAll ? "&Show CL" : "&Show All");
  state_.StatusChanged = true;
  flags_.refresh = true;
  done(QDialog::Accepted);
}

void TChecklist::NatBtnClick() {
  // Cleared first so that only a Done in this showing of the nation list counts. Done then closes
  // the status window too, while States returns to it.
  flags_.nation_done = false;
  ShowNationList(state_, ui_, species_, flags_, this);
  if (flags_.nation_done) CancelBtnClick();
}

void TChecklist::CancelBtnClick() {
  // Clearing refresh tells ShowChecklistStatusWindows not to ask for the window again.
  flags_.refresh = false;
  done(QDialog::Rejected);
}

void ShowNationList(AppState& state, UiServices& ui, const SpeciesNode& species,
                    ChecklistStatusFlags& flags, QWidget* parent) {
  // The list lives on the stack and exec runs it modally, so it is gone when this returns.
  TNatList list(state, ui, species, flags, parent);
  PointAt(list.DoneBtn);
  list.exec();
}

bool ShowChecklistStatusWindows(AppState& state, UiServices& ui, SpeciesNode& species,
                                ChecklistStatusFlags& flags) {
  // The sighting file is owned here and lasts until the function returns, outliving the window
  // that refers to it.
  auto sightings = MakeDataSetSightingFile(state, ui);
  TChecklist window(state, ui, *sightings, species, flags, QApplication::activeWindow());
  // true when Fill decided not to show the status window. After exec the result is false only when
  // the window closed with refresh set.
  if (!window.Fill()) return true;
  window.exec();
  return !flags.refresh;
}

}  // namespace quillo
