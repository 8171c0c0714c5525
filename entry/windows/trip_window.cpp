/*
 * Provides three dialogs over the trip rules and the glue that opens them. TTripForm draws a
 * TripLog in a grid of five columns; each action copies the grid's current row into the log where
 * it needs one, calls the matching TripLog method, and then rebuilds the whole grid from the log
 * with FillGrid. TTripEditForm shows a TripEditor's five fields read only and rereads them after
 * each button. TDescEditForm edits one description. AddTripWindows plugs these dialogs into unset
 * TripLogHooks members, and ShowTripLog opens the log, runs TTripForm modally and reports the
 * chosen trip.
 */
#include "entry/windows/trip_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/text/cp1252.h"
#include "entry/field_note_editor.h"
#include "entry/windows/field_note_window.h"
#include "entry/windows/places_table.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// Column widths of the grid; a column is widened when its header or a date
// would not fit in the font in use.
constexpr int kColumnWidths[TripLog::kColumns] = {189, 69, 69, 123, 372};
// This row height sets both the grid's rows and, below, its minimum height.
constexpr int kRowHeight = 20;

// The grid gets 7 points when large fonts are on and 8 otherwise; the dialog's own font is always
// the 8-point one.
QFont TripFont(bool large_fonts) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(large_fonts ? 7 : 8);
  font.setBold(true);
  return font;
}

}  // namespace

TTripForm::TTripForm(TripLog& log, bool large_fonts, QWidget* parent) : QDialog(parent), log_(log) {
  setObjectName("TripForm");
  setWindowTitle("Quillo Trip Log");
  // A fixed dialog without border icons: Quit (or Escape) closes it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont font = TripFont(false);
  setFont(font);

  TripGrid = new QTableWidget(this);
  TripGrid->setObjectName("TripGrid");
  TripGrid->setFont(TripFont(large_fonts));
  TripGrid->setColumnCount(TripLog::kColumns);
  QStringList headers;
  for (const char* header : TripLog::kHeaders) headers << QString::fromLatin1(header);
  TripGrid->setHorizontalHeaderLabels(headers);
  TripGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  TripGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  TripGrid->horizontalHeader()->setHighlightSections(false);
  TripGrid->verticalHeader()->hide();
  TripGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  TripGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  TripGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  TripGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  TripGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TripGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TripGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TripGrid->setWordWrap(false);
  // Tab leaves the table for the buttons; the arrows move between its cells.
  TripGrid->setTabKeyNavigation(false);
  SetMainControl(this, TripGrid);
  const QFontMetrics metrics(TripGrid->font());
  int grid_width = 0;
  for (int column = 0; column < TripLog::kColumns; ++column) {
    // Each column is at least its base width, wider if its header plus one average character needs
    // more; a header measuring 40 with a 7-pixel average character gives 47, so that column keeps
    // its base width of 189.
    int width = std::max(kColumnWidths[column],
                         metrics.horizontalAdvance(headers[column]) + metrics.averageCharWidth());
    // Columns 1 and 2 hold dates, so they must also fit a sample date string plus 6 pixels.
    if (column == 1 || column == 2)
      width = std::max(width, metrics.horizontalAdvance("  Mmm 28, 00") + 6);
    TripGrid->setColumnWidth(column, width);
    grid_width += width;
  }
  // With the horizontal bar off, the table is made exactly as wide as its columns, the
  // always-shown vertical bar and both sides of the frame.
  TripGrid->setFixedWidth(grid_width + TripGrid->verticalScrollBar()->sizeHint().width() +
                          2 * TripGrid->frameWidth());
  // Room for every row of a short log, so its scroll bar has nothing to do.
  TripGrid->setMinimumHeight(TripGrid->horizontalHeader()->sizeHint().height() +
                             (TripLog::kMinimumRows - 1) * kRowHeight + 2 * TripGrid->frameWidth() +
                             4);

  ReverseCheck = new QCheckBox("&Reverse Sort", this);
  ReverseCheck->setObjectName("ReverseCheck");
  // Arrows without a letter: Alt and the column's number, left to right.
  auto sort_button = [this](const char* name, const char* column, int number) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setArrowType(Qt::DownArrow);
    // Qt::Key_0 + number gives the digit key, so the buttons take Alt+1 to Alt+5 in column order;
    // the tooltip shows that key in the platform's notation.
    const QKeySequence key(Qt::ALT | Qt::Key(Qt::Key_0 + number));
    button->setShortcut(key);
    button->setToolTip(
        QStringLiteral("Sort by %1 (%2)")
            .arg(QString::fromLatin1(column), key.toString(QKeySequence::NativeText)));
    // Taking no focus keeps Tab from ever stopping on a sort button.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
  };
  PlaceBtn = sort_button("PlaceBtn", "Place", 1);
  StDateBtn = sort_button("StDateBtn", "Start Date", 2);
  EndDateBtn = sort_button("EndDateBtn", "End Date", 3);
  KeyWordBtn = sort_button("KeyWordBtn", "Key Word", 4);
  DescBtn = sort_button("DescBtn", "Description", 5);
  SortLabel = new QLabel("<< Sort by column buttons", this);
  SortLabel->setObjectName("SortLabel");
  Label1 = new QLabel(
      "  A trip may be a Place and Date Range or just a Date Range -- Key Word and Description "
      "are optional  ",
      this);
  Label1->setObjectName("Label1");

  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // Not auto-default, so giving one of these buttons focus does not make Enter press it.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
  };
  SelectBtn = button("SelectBtn", "&Select");
  AddBtn = button("AddBtn", "&Add");
  EditBtn = button("EditBtn", "&Edit");
  DeleteBtn = button("DeleteBtn", "&Delete");
  NoteBtn = button("NoteBtn", "&Note");
  PrintBtn = button("PrintBtn", "&Print");
  QuitBtn = button("QuitBtn", "&Quit");

  // Each sort button sits over its column, as wide as the column (half of it
  // for the description).
  auto* sort_row = new QHBoxLayout;
  sort_row->setSpacing(0);
  // The leading gap equals the grid's frame, so each button starts where its column starts inside
  // that frame.
  sort_row->addSpacing(TripGrid->frameWidth());
  QToolButton* sorts[] = {PlaceBtn, StDateBtn, EndDateBtn, KeyWordBtn, DescBtn};
  for (int column = 0; column < TripLog::kColumns; ++column) {
    // Widths are read back from the grid, so they follow any widening done above.
    int width = TripGrid->columnWidth(column);
    sorts[column]->setFixedWidth(column == 4 ? width / 2 : width);
    sort_row->addWidget(sorts[column]);
  }
  sort_row->addSpacing(8);
  sort_row->addWidget(SortLabel);
  sort_row->addStretch();

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {SelectBtn, AddBtn, EditBtn, DeleteBtn, NoteBtn, PrintBtn}) {
    buttons->addWidget(b);
  }
  buttons->addSpacing(16);
  buttons->addWidget(ReverseCheck);
  buttons->addStretch();
  buttons->addWidget(QuitBtn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->addLayout(sort_row);
  layout->addWidget(TripGrid, 1);
  layout->addWidget(Label1, 0, large_fonts ? Qt::AlignLeft : Qt::AlignHCenter);
  layout->addLayout(buttons);
  // The dialog is held to the size its layout asks for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (large_fonts) ApplyLargeFont(this);
  // Tab goes from the table along the buttons as they are seen.
  QWidget* previous = TripGrid;
  for (QWidget* next : std::initializer_list<QWidget*>{SelectBtn, AddBtn, EditBtn, DeleteBtn,
                                                       NoteBtn, PrintBtn, ReverseCheck, QuitBtn}) {
    setTabOrder(previous, next);
    previous = next;
  }

  connect(QuitBtn, &QPushButton::clicked, this, [this] { QuitBtnClick(); });
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(NoteBtn, &QPushButton::clicked, this, [this] { NoteBtnClick(); });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(PlaceBtn, &QToolButton::clicked, this, [this] { PlaceBtnClick(); });
  connect(StDateBtn, &QToolButton::clicked, this, [this] { StDateBtnClick(); });
  connect(EndDateBtn, &QToolButton::clicked, this, [this] { EndDateBtnClick(); });
  connect(KeyWordBtn, &QToolButton::clicked, this, [this] { KeyWordBtnClick(); });
  connect(DescBtn, &QToolButton::clicked, this, [this] { DescBtnClick(); });
  connect(TripGrid, &QTableWidget::cellDoubleClicked, this, [this] { TripGridDblClick(); });
  // Each move of the current cell is pushed into the log at once; FillGrid blocks the grid's
  // signals so that rebuilding does not feed rows back.
  connect(TripGrid, &QTableWidget::currentCellChanged, this, [this] { TakeSelection(); });
  // Filled here so the grid has content before it is shown; the first show fills it again after
  // log_.Activate.
  FillGrid();
}

void TTripForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show runs FormActivate; any later show keeps the grid as it is.
  if (activated_) return;
  activated_ = true;
  FormActivate();
}

void TTripForm::FormActivate() {
  TripGrid->setFocus();
  log_.Activate();
  FillGrid();
}

void TTripForm::wheelEvent(QWheelEvent* event) {
  // The wheel first gives the grid the focus, then the base class handles the event.
  TripGrid->setFocus();
  QDialog::wheelEvent(event);
}

void TTripForm::FillGrid() {
  QSignalBlocker block(TripGrid);
  TripGrid->clearContents();
  // The grid gets RowCount() - 1 rows, but only the first ListedCount() log rows are filled; log
  // row r goes to grid row r - 1, and any rows past the listed ones stay empty after
  // clearContents.
  TripGrid->setRowCount(log_.RowCount() - 1);
  for (int row = 1; row <= log_.ListedCount(); ++row) {
    for (int column = 0; column < TripLog::kColumns; ++column) {
      auto* item = new QTableWidgetItem(ShownField(log_.Cell(row, column)));
      // When the log reports a trip's place as missing, that trip's place cell is drawn in dark
      // red and given a tooltip.
      if (column == 0 && log_.PlaceMissing(row)) {
        item->setForeground(QColor(0x99, 0, 0));
        item->setToolTip(
            "This place is no longer in the places table -- use Edit to choose "
            "the trip's place");
      }
      TripGrid->setItem(row - 1, column, item);
    }
  }
  if (log_.ListedCount() == 0) {
    // No trip to pick: no blank row shows as chosen, even once the grid has
    // the focus.
    TripGrid->setSelectionMode(QAbstractItemView::NoSelection);
    TripGrid->clearSelection();
    // A current cell is still set, with NoUpdate so that nothing becomes selected.
    TripGrid->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
  } else {
    TripGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The log's selected row, counted from 1, is clamped into the grid: with 12 rows, 0 becomes 1
    // and 40 becomes 12. max(1, ...) keeps the bounds in order if the grid has no rows.
    int selected = std::clamp(log_.SelectedRow(), 1, std::max(1, TripGrid->rowCount()));
    TripGrid->setCurrentCell(selected - 1, 0);
  }
  // Add depends only on the log; the other actions and all the sort buttons also need NoFile() to
  // be false.
  const bool trips = !log_.NoFile();
  SelectBtn->setEnabled(trips);
  AddBtn->setEnabled(log_.AddAvailable());
  EditBtn->setEnabled(trips && log_.EditAvailable());
  DeleteBtn->setEnabled(trips);
  NoteBtn->setEnabled(trips && log_.NoteAvailable());
  PrintBtn->setEnabled(trips);
  for (QToolButton* b : {PlaceBtn, StDateBtn, EndDateBtn, KeyWordBtn, DescBtn})
    b->setEnabled(trips);
}

void TTripForm::TakeSelection() {
  // currentRow is -1 when no cell is current, and the log is then left alone; otherwise the
  // 0-based grid row goes to the log as row + 1.
  if (TripGrid->currentRow() >= 0) log_.SelectRow(TripGrid->currentRow() + 1);
}

void TTripForm::QuitBtnClick() {
  reject();
}

void TTripForm::SelectBtnClick() {
  TakeSelection();
  // The window stays open when the log refuses the selection.
  if (log_.Select()) accept();
}

void TTripForm::TripGridDblClick() {
  SelectBtnClick();
}

void TTripForm::AddBtnClick() {
  // Add uses no selection, so none is copied first.
  log_.Add();
  FillGrid();
}

void TTripForm::EditBtnClick() {
  // The current row is copied again before acting, so the log works on the row the grid shows.
  TakeSelection();
  log_.Edit();
  FillGrid();
}

void TTripForm::DeleteBtnClick() {
  TakeSelection();
  log_.Delete();
  FillGrid();
}

void TTripForm::NoteBtnClick() {
  TakeSelection();
  log_.Note();
  FillGrid();
}

void TTripForm::PrintBtnClick() {
  // Printing changes nothing shown, so the grid is not refilled.
  log_.Print();
}

void TTripForm::SortBy(int column) {
  // A wait cursor covers the sort, and ReverseCheck sets its direction; the grid is then rebuilt
  // in the new order.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  log_.Sort(column, ReverseCheck->isChecked());
  QApplication::restoreOverrideCursor();
  FillGrid();
}

// ---------------------------------------------------------------------------

TTripEditForm::TTripEditForm(TripEditor& editor, bool large_fonts, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName("TripEditForm");
  setWindowTitle("Edit a Trip");
  // Each field is read only and takes no focus. It is at least the given number of average
  // characters wide plus 12 pixels, and its presses are routed through eventFilter.
  auto edit = [this](const char* name, int characters) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * characters + 12);
    e->installEventFilter(this);
    return e;
  };
  PlaceEdit = edit("PlaceEdit", 32);
  StartDateEdit = edit("StartDateEdit", 14);
  EndDateEdit = edit("EndDateEdit", 14);
  KeyWordEdit = edit("KeyWordEdit", 20);
  DescriptionEdit = edit("DescriptionEdit", 50);
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
  };
  PlaceBtn = button("PlaceBtn", "&Place");
  DateBtn = button("DateBtn", "&Date Range");
  KeyWordBtn = button("KeyWordBtn", "&Key Word");
  DescriptionBtn = button("DescriptionBtn", "D&escript.");
  DoneBtn = button("DoneBtn", " &OK");
  DoneBtn->setDefault(true);
  CancelBtn = button("CancelBtn", " &Cancel");

  auto* grid = new QGridLayout;
  grid->addWidget(PlaceBtn, 0, 0);
  grid->addWidget(PlaceEdit, 0, 1, 1, 4);
  grid->addWidget(DateBtn, 1, 0);
  auto* dates = new QHBoxLayout;
  dates->addWidget(new QLabel("From", this));
  dates->addWidget(StartDateEdit);
  dates->addSpacing(12);
  dates->addWidget(new QLabel("To", this));
  dates->addWidget(EndDateEdit);
  dates->addStretch();
  grid->addLayout(dates, 1, 1, 1, 4);
  grid->addWidget(KeyWordBtn, 2, 0);
  grid->addWidget(KeyWordEdit, 2, 1, 1, 2);
  grid->addWidget(DescriptionBtn, 3, 0);
  grid->addWidget(DescriptionEdit, 3, 1, 1, 4);
  grid->setColumnStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(DoneBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);
  if (large_fonts) ApplyLargeFont(this);

  // Button availability is read from the editor once, here, and is not updated after later clicks.
  PlaceBtn->setEnabled(editor_.PlaceAvailable());
  DateBtn->setEnabled(editor_.DateAvailable());
  KeyWordBtn->setEnabled(editor_.KeyWordAvailable());
  DescriptionBtn->setEnabled(editor_.DescriptionAvailable());
  connect(PlaceBtn, &QPushButton::clicked, this, [this] { PlaceBtnClick(); });
  connect(DateBtn, &QPushButton::clicked, this, [this] { DateBtnClick(); });
  connect(KeyWordBtn, &QPushButton::clicked, this, [this] { KeyWordBtnClick(); });
  connect(DescriptionBtn, &QPushButton::clicked, this, [this] { DescriptionBtnClick(); });
  connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // The fields are filled now, so the window opens showing the trip.
  ShowTrip();
}

void TTripEditForm::ShowTrip() {
  // The editor's texts are CP1252 bytes and are converted for display.
  PlaceEdit->setText(FromCp1252(editor_.PlaceText()));
  StartDateEdit->setText(FromCp1252(editor_.StartDateText()));
  EndDateEdit->setText(FromCp1252(editor_.EndDateText()));
  KeyWordEdit->setText(FromCp1252(editor_.KeyWordText()));
  DescriptionEdit->setText(FromCp1252(editor_.DescriptionText()));
}

void TTripEditForm::PlaceBtnClick() {
  // Each field button hands the work to the editor and then rereads all five fields, not just its
  // own.
  editor_.PlaceBtnClick();
  ShowTrip();
}
void TTripEditForm::DateBtnClick() {
  editor_.DateBtnClick();
  ShowTrip();
}
void TTripEditForm::KeyWordBtnClick() {
  editor_.KeyWordBtnClick();
  ShowTrip();
}
void TTripEditForm::DescriptionBtnClick() {
  editor_.DescriptionBtnClick();
  ShowTrip();
}

void TTripEditForm::CancelBtnClick() {
  editor_.CancelBtnClick();
  // The base reject is called directly because this class's reject() override calls
  // CancelBtnClick, which would loop.
  QDialog::reject();
}

void TTripEditForm::closeEvent(QCloseEvent* event) {
  // The close box keeps nothing, as Cancel.
  event->accept();
  CancelBtnClick();
}

bool TTripEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    QPushButton* acts_as = nullptr;
    if (watched == PlaceEdit) acts_as = PlaceBtn;
    if (watched == StartDateEdit || watched == EndDateEdit) acts_as = DateBtn;
    if (watched == KeyWordEdit) acts_as = KeyWordBtn;
    if (watched == DescriptionEdit) acts_as = DescriptionBtn;
    if (acts_as) {
      // A press on a field whose button is disabled is still consumed, so nothing happens.
      if (acts_as->isEnabled()) acts_as->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog's parent is whichever window is active at the time.
void QtTripEditView::ShowModal(TripEditor& editor) {
  TTripEditForm form(editor, large_fonts_, QApplication::activeWindow());
  form.exec();
}

// ---------------------------------------------------------------------------

TDescEditForm::TDescEditForm(const std::string& current, bool large_fonts, QWidget* parent)
    : QDialog(parent), current_(current), large_fonts_(large_fonts) {
  setObjectName("DescEditForm");
  setWindowTitle("Trip Description");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Label1 = new QLabel("Enter a description of the Trip -- up to 48 characters", this);
  Label1->setObjectName("Label1");
  DescEdit = new QLineEdit(this);
  DescEdit->setObjectName("DescEdit");
  // The edit refuses input beyond kTripDescriptionMax characters.
  DescEdit->setMaxLength(static_cast<int>(kTripDescriptionMax));
  CloseBtn = new QPushButton(" &OK", this);
  CloseBtn->setObjectName("CloseBtn");
  CloseBtn->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(DescEdit);
  layout->addWidget(CloseBtn, 0, Qt::AlignRight);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
  if (large_fonts_) {
    ApplyLargeFont(this);
    // With large fonts the field ends up in 8-point bold Courier New, set after ApplyLargeFont so
    // that it is the field's final font.
    QFont fixed(QStringLiteral("Courier New"), 8);
    fixed.setBold(true);
    DescEdit->setFont(fixed);
  }
  // The minimum width is half the width of 48 'W's plus 24 'e's plus 16 pixels, room for a full
  // description that mixes wide and narrow letters.
  DescEdit->setMinimumWidth(DescEdit->fontMetrics().horizontalAdvance(QString(48, 'W')) / 2 +
                            DescEdit->fontMetrics().horizontalAdvance(QString(24, 'e')) + 16);
}

void TDescEditForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Unlike TTripForm, this form runs FormActivate on every show.
  FormActivate();
}

void TDescEditForm::FormActivate() {
  DescEdit->setFocus();
  // An existing description is shown fully selected so that typing replaces it; an empty one
  // leaves the field blank.
  if (!current_.empty()) {
    DescEdit->setText(FromCp1252(current_));
    DescEdit->selectAll();
  }
  PointAt(CloseBtn);
}

void TDescEditForm::reject() {
  // left_ is set before the base reject, so Result returns current_ unchanged.
  left_ = true;
  QDialog::reject();
}

std::string TDescEditForm::Result() const {
  // Leaving with Escape keeps the description as it was, byte for byte.
  if (left_) return current_;
  // Any accept returns the field's text, converted to CP1252 and passed through
  // TripDescriptionFromEdit.
  return TripDescriptionFromEdit(ToCp1252(DescEdit->text()));
}

std::string GetTripDescription(const std::string& current, bool large_fonts, QWidget* parent) {
  // Without a parent, the active window is used.
  TDescEditForm form(current, large_fonts, parent ? parent : QApplication::activeWindow());
  form.exec();
  return form.Result();
}

// ---------------------------------------------------------------------------

void AddTripWindows(AppState& state, UiServices& ui, TripLogHooks& hooks, NationPicker* nations) {
  // The places table is offered only when a nation picker is given; the hook returns
  // state.CurPlace as it stands once the table closes.
  if (!hooks.PickPlace && nations)
    hooks.PickPlace = [&state, &ui, nations] {
      TPlacesTable table(state, ui, *nations, PlacesEditorHooks{});
      table.ShowModal();
      return static_cast<int>(state.CurPlace);
    };
  if (!hooks.GetTripDescription)
    hooks.GetTripDescription = [&ui](const std::string& current) {
      return GetTripDescription(current, ui.LargeFonts);
    };
  if (!hooks.EditTrip) {
    // The edit window opens the same dialogs the log does.
    TripDialogHooks dialogs = hooks;
    // dialogs was copied after PickPlace and GetTripDescription were filled above, so the edit
    // window uses them; hooks assigned after the copy do not reach it. state and ui are held by
    // reference and must outlive the hook.
    hooks.EditTrip = [&state, &ui, dialogs](TripRecType& trip) {
      QtTripEditView view(ui.LargeFonts);
      return EditTrip(state, ui, dialogs, view, trip);
    };
  }
  // NoteReports is captured by value as it is at this point; state and ui are captured by
  // reference.
  if (!hooks.EditFieldNote)
    hooks.EditFieldNote = [&state, &ui, reports = hooks.NoteReports](
                              int32_t& note, bool& clear_note, const std::string& title,
                              const std::string& subtitle) {
      // A trip's note has no species, so no subspecies to insert.
      state.NotePlace = 0;
      QtFieldNoteView view(state, ui, nullptr);
      bool created = false;
      EditFieldNote(state, ui, view, note, clear_note, created, title, subtitle, nullptr, reports);
    };
  if (!hooks.ReadNoteLines) hooks.ReadNoteLines = TripNoteReader(state, ui);
}

bool ShowTripLog(AppState& state, UiServices& ui, TripLogHooks hooks, const FixedEntry& fixed,
                 bool from_menu, TripRecType& trip, NationPicker* nations, QWidget* parent) {
  // The hooks are filled on this by-value copy before it is moved into the log, so the caller's
  // own hooks object is not changed.
  AddTripWindows(state, ui, hooks, nations);
  TripLog log(state, ui, std::move(hooks), fixed, from_menu);
  // The log is opened before the form exists, because the form's constructor already fills the
  // grid from it.
  log.Open();
  TTripForm form(log, ui.LargeFonts, parent ? parent : QApplication::activeWindow());
  form.exec();
  // The dialog's own result is not used; whether a trip was chosen comes from the log.
  return log.Chosen(trip);
}

}  // namespace quillo
