/*
 * Shows the paged grid of places over a PlacesEditor, which holds the page, selection, typed
 * search, link and filter state and makes every decision. This window turns buttons, keys, wheel,
 * clicks and tab changes into editor calls, then redraws from the editor in Sync, or in Apply when
 * a call returns an outcome that may close the window. PlacesGridModel reads the cells live from
 * the editor, and PlacesCellDelegate colours them by the filter state the model reports. syncing_
 * stops Sync's own widget changes from echoing back into the editor. closing_ lets a reject
 * reached while closing go straight to QDialog.
 */
#include "entry/windows/places_table.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/rules/place_levels.h"
#include "core/text/cp1252.h"
#include "core/text/typed_text.h"
#include "entry/windows/field_note_window.h"
#include "entry/windows/see_form.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// Width in pixels that each used column keeps when the used columns do not all fit the grid.
constexpr int kColumnWidth = 225;
constexpr int kRowHeight = 14;
// A custom role that carries the filter state to the delegate.
constexpr int kFilterRole = Qt::UserRole + 1;  // 0 no filter, 1 under it, 2 not

}  // namespace

// The grid reads its cells from the editor's page; nothing is copied, so a
// new page costs one repaint of the cells in view.
class PlacesGridModel : public QAbstractTableModel {
 public:
  PlacesGridModel(const PlacesEditor& editor, QObject* parent)
      : QAbstractTableModel(parent), editor_(editor) {}
  int rowCount(const QModelIndex& parent) const override {
    // The table is flat: no index has child rows or columns.
    return parent.isValid() ? 0 : PlacesEditor::kRows;
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : PlacesEditor::kColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Cell takes the column first and the row second, the reverse of QModelIndex's order.
    const PlaceCell& cell = editor_.Cell(index.column(), index.row());
    if (role == Qt::DisplayRole) return ShownField(cell.text);
    if (role == kFilterRole) return !editor_.FilterOn() ? 0 : (cell.in_filter ? 1 : 2);
    return {};
  }
  // Signals the whole page at once; the view then re-reads only the cells it shows.
  void PageChanged() {
    emit dataChanged(index(0, 0), index(PlacesEditor::kRows - 1, PlacesEditor::kColumns - 1));
  }

 private:
  const PlacesEditor& editor_;
};

namespace {

// Black names, white on the selection; with a filter, the places outside it
// silver (white when selected) and those inside black (yellow when selected).
class PlacesCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const int filter = index.data(kFilterRole).toInt();
    QColor colour = selected ? QColor(Qt::white) : QColor(Qt::black);
    // Worked cases: a cell under the filter draws black, or yellow when selected; a cell outside
    // it draws silver, or white when selected.
    if (filter == 1 && selected) colour = QColor(Qt::yellow);
    if (filter == 2 && !selected) colour = QColor(192, 192, 192);
    painter->setPen(colour);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
  }
};

}  // namespace

// Hooks left empty get defaults before the editor is built. The linkage hook shows
// ShowPlaceLinkage over this window, and the field-note hook edits through a QtFieldNoteView owned
// by note_view_.
TPlacesTable::TPlacesTable(AppState& state, UiServices& ui, NationPicker& nations,
                           PlacesEditorHooks hooks, QWidget* parent)
    : QDialog(parent), state_(state), editor_(state, ui, nations, [&] {
        if (!hooks.ShowPlaceLinkage)
          hooks.ShowPlaceLinkage = [this, shared = &ui] {
            ShowPlaceLinkage(state_, *shared, this);
          };
        if (!hooks.EditFieldNote) {
          // The note view has no parent widget; note_view_ alone owns it.
          note_view_ = std::make_unique<QtFieldNoteView>(state, ui, nullptr);
          hooks.EditFieldNote = PlaceNoteEditor(state, ui, *note_view_);
        }
        return hooks;
      }()) {
  setObjectName("PlacesTable");
  setWindowTitle("Places");
  resize(922, 552);
  if (ui.LargeFonts) ApplyLargeFont(this);

  model_ = new PlacesGridModel(editor_, this);
  PlacesGrid = new QTableView(this);
  PlacesGrid->setObjectName("PlacesGrid");
  PlacesGrid->setModel(model_);
  // The delegate is parented to the grid, so it is deleted with the grid.
  PlacesGrid->setItemDelegate(new PlacesCellDelegate(PlacesGrid));
  PlacesGrid->horizontalHeader()->hide();
  PlacesGrid->verticalHeader()->hide();
  PlacesGrid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  PlacesGrid->verticalHeader()->setMinimumSectionSize(kRowHeight);
  PlacesGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  PlacesGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  PlacesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  PlacesGrid->setShowGrid(false);
  PlacesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are never edited in place; letters typed into the grid go to the editor's search through
  // eventFilter.
  PlacesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PlacesGrid->setTabKeyNavigation(false);
  PlacesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The page always shows its kRows rows, so there is no vertical bar; pages turn with keys, the
  // wheel, right-click or the tabs. The minimum height below fits every row, the horizontal bar
  // and the frame.
  PlacesGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PlacesGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  QFont cell_font(QStringLiteral("Arial"));
  cell_font.setStyleHint(QFont::SansSerif);
  // With large fonts the cells use 7 points, not bold; otherwise 8 points, bold.
  cell_font.setPointSize(ui.LargeFonts ? 7 : 8);
  cell_font.setBold(!ui.LargeFonts);
  PlacesGrid->setFont(cell_font);
  PlacesGrid->setMinimumHeight(kRowHeight * PlacesEditor::kRows +
                               PlacesGrid->horizontalScrollBar()->sizeHint().height() +
                               2 * PlacesGrid->frameWidth());
  // Keys reach the grid itself, while mouse, wheel and resize events reach its viewport, so both
  // are filtered.
  PlacesGrid->installEventFilter(this);
  PlacesGrid->viewport()->installEventFilter(this);

  PlacesTabSet = new QTabBar(this);
  PlacesTabSet->setObjectName("PlacesTabSet");
  PlacesTabSet->setShape(QTabBar::RoundedSouth);
  PlacesTabSet->setDrawBase(false);
  PlacesTabSet->setExpanding(false);
  // One tab per place level from 1 to kPlaceLevels, so tab index 0 is level 1.
  for (int level = 1; level <= kPlaceLevels; ++level)
    PlacesTabSet->addTab(QStringLiteral("         %1     ").arg(PlaceLevelNames[level]));
  PlacesTabSet->installEventFilter(this);

  auto button = [this](const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    // Without auto-default, a focused button does not take Enter; only OK is the default.
    b->setAutoDefault(false);
    return b;
  };
  OKBtn = button("OKBtn", "&OK", "Select the highlighted Place");
  OKBtn->setDefault(true);
  // Letters typed into the table find places, so the buttons answer to Alt.
  AddButton = button("AddButton", "&Add", "Add a Place to this table");
  EditButton = button("EditButton", "&Edit", "Edit the highlighted Place");
  DeleteButton = button("DeleteButton", "&Delete", "Delete the highlighted Place");
  SeeButton = button("SeeButton", "&Show", "Show the forward linkage of the highlighted Place");
  LinkButton = button("LinkButton", "&Link", "Link the highlighted Place");
  NoteButton = button("NoteButton", "&Note", "Add a Field Note to the highlighted Place");
  FilterBtn = button("FilterBtn", "&Filter", "Bold Places linked to the highllighted Place");
  CancelButton = button("CancelButton", "&Cancel", "Cancel this operation");

  connect(PlacesGrid, &QTableView::doubleClicked, this, [this] { PlacesGridDblClick(); });
  // This also fires when Sync moves the current cell, and PlacesGridClick returns early for that
  // while syncing_ is set.
  connect(PlacesGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { PlacesGridClick(); });
  connect(PlacesTabSet, &QTabBar::currentChanged, this,
          [this](int tab) { PlacesTabSetChange(tab); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
  connect(EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
  connect(SeeButton, &QPushButton::clicked, this, [this] { SeeButtonClick(); });
  connect(LinkButton, &QPushButton::clicked, this, [this] { LinkButtonClick(); });
  connect(NoteButton, &QPushButton::clicked, this, [this] { NoteButtonClick(); });
  connect(FilterBtn, &QPushButton::clicked, this, [this] { FilterBtnClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

  TypedLabel = new QLabel(this);
  TypedLabel->setObjectName("TypedLabel");
  TypedLabel->setTextFormat(Qt::PlainText);
  // A long text is cut at the window's edge (its tip shows it whole); it
  // never widens the window.
  TypedLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* buttons = new QHBoxLayout;
  // The buttons of adding and linking places come first, so Tab from the
  // table reaches them in a few steps, in the order they are seen.
  const std::initializer_list<QPushButton*> in_order = {
      OKBtn, AddButton, EditButton, LinkButton, NoteButton, SeeButton, DeleteButton, FilterBtn};
  for (QPushButton* b : in_order) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(CancelButton);
  // The typed text, and when it begins no name of the page, that it does
  // not, on the tabs' line, where the tabs leave room for it.
  auto* pages = new QHBoxLayout;
  pages->addWidget(PlacesTabSet);
  pages->addSpacing(12);
  pages->addWidget(TypedLabel, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PlacesGrid, 1);
  layout->addLayout(pages);
  layout->addLayout(buttons);
  // Tab moves from the grid through the buttons in the order they are laid out, then to Cancel,
  // then to the tabs.
  QWidget* previous = PlacesGrid;
  for (QWidget* next : in_order) {
    setTabOrder(previous, next);
    previous = next;
  }
  setTabOrder(previous, CancelButton);
  setTabOrder(CancelButton, PlacesTabSet);
  SetMainControl(this, PlacesGrid);
}

TPlacesTable::~TPlacesTable() = default;

void TPlacesTable::FormActivate(int start_place) {
  // A start place of 0 opens the table where Open() puts it; any other value opens at that place.
  if (start_place != 0)
    editor_.OpenAt(start_place);
  else
    editor_.Open();
  Sync();
  PlacesGrid->setFocus();
}

int TPlacesTable::ShowModal(int start_place) {
  FormActivate(start_place);
  // In InitializeMode the mouse pointer is left where it is.
  if (!state_.InitializeMode) PointAtGrid();
  return exec();
}

void TPlacesTable::PointAtGrid() {
  // Deferred until the grid is laid out, then the pointer goes 36 pixels below the grid's centre.
  QTimer::singleShot(0, PlacesGrid, [this] {
    QPoint centre = PlacesGrid->rect().center() + QPoint(0, 36);
    QCursor::setPos(PlacesGrid->mapToGlobal(centre));
  });
}

void TPlacesTable::Sync() {
  // While set, the tab-bar and current-cell signals raised below return early instead of calling
  // the editor.
  syncing_ = true;
  if (PlacesTabSet->currentIndex() != editor_.Tab()) PlacesTabSet->setCurrentIndex(editor_.Tab());
  // The cells are reloaded only when the editor's page revision has moved since the last Sync.
  if (shown_revision_ != editor_.PageRevision()) {
    shown_revision_ = editor_.PageRevision();
    model_->PageChanged();
  }
  ShowUsedColumns();
  // Columns are shown first, so a cell in a newly shown column can be made current and scrolled
  // to.
  QModelIndex current = model_->index(editor_.SelectedRow(), editor_.SelectedColumn());
  if (PlacesGrid->currentIndex() != current) {
    PlacesGrid->setCurrentIndex(current);
    PlacesGrid->scrollTo(current);
  }
  setWindowTitle(DisplayText(editor_.Caption()));
  ShowTypedText();
  // Link and Show are disabled while a link is in progress.
  LinkButton->setEnabled(!editor_.Linking());
  SeeButton->setEnabled(!editor_.Linking());
  FilterBtn->setStyleSheet(editor_.FilterOn() ? QStringLiteral("color: red") : QStringLiteral(""));
  syncing_ = false;
}

void TPlacesTable::ShowUsedColumns() {
  // The columns past the page's places hold nothing: the grid shows only
  // those in use (and the cell of the next place added). When they fit, they
  // share the grid's width, so a short page fills the table; when they do
  // not, each keeps its width and the scroll bar leads to the last one.
  const int used =
      std::min(PlacesEditor::kColumns, editor_.FilledCount() / PlacesEditor::kRows + 1);
  const int room = PlacesGrid->viewport()->width();
  const bool fit = used * kColumnWidth <= room;
  for (int column = 0; column < PlacesEditor::kColumns; ++column) {
    PlacesGrid->setColumnHidden(column, column >= used);
    if (column >= used) continue;
    int width = fit ? room / used : kColumnWidth;
    // The last column takes the remainder, so the widths add up exactly to the viewport's width.
    if (fit && column == used - 1) width = room - (room / used) * (used - 1);
    // Widths are set only when changed, to avoid needless relayouts.
    if (PlacesGrid->columnWidth(column) != width) PlacesGrid->setColumnWidth(column, width);
  }
}

void TPlacesTable::ShowTypedText() {
  const std::string& typed = editor_.SearchText();
  // The highlight stays where it was, so the table says plainly that it is
  // not the place typed.
  const QString text = editor_.SearchUnmatched() ? FromCp1252(editor_.NoMatchText())
                       : typed.empty()           ? QString()
                                                 : "Typed:  " + FromCp1252(typed);
  TypedLabel->setText(text);
  TypedLabel->setToolTip(text);
  TypedLabel->setStyleSheet(editor_.SearchUnmatched() ? QStringLiteral("color: #c00000")
                                                      : QString());
}

void TPlacesTable::Apply(PlacesOutcome outcome) {
  // Only kCloseOk and kCloseCancel close the window; every other outcome redraws.
  if (outcome == PlacesOutcome::kCloseOk) {
    accept();
  } else if (outcome == PlacesOutcome::kCloseCancel) {
    // While closing_ is set, any reject() reached during the close goes straight to QDialog
    // instead of back to editor_.Escape.
    closing_ = true;
    QDialog::reject();
    closing_ = false;
  } else {
    Sync();
  }
}

void TPlacesTable::PlacesGridClick() {
  // During Sync the grid only mirrors the editor's selection, so it is not passed back.
  if (syncing_) return;
  QModelIndex current = PlacesGrid->currentIndex();
  if (current.isValid()) editor_.UserSelectCell(current.column(), current.row());
  setWindowTitle(DisplayText(editor_.Caption()));
  ShowTypedText();
}

void TPlacesTable::PlacesGridDblClick() {
  PlacesGridClick();
  // The clicked cell reaches the editor first, so Choose acts on it.
  Apply(editor_.Choose());
}

void TPlacesTable::PlacesTabSetChange(int tab) {
  if (syncing_) return;
  editor_.ChangeTab(tab);  // a refused page puts the tab back in Sync
  Sync();
}

void TPlacesTable::AddButtonClick() {
  editor_.Add();
  Sync();
  PlacesGrid->setFocus();
}

void TPlacesTable::EditButtonClick() {
  editor_.Edit();
  Sync();
  PlacesGrid->setFocus();
}

void TPlacesTable::DeleteButtonClick() {
  editor_.Delete();
  Sync();
}

void TPlacesTable::SeeButtonClick() {
  editor_.See();
  Sync();
  PointAtGrid();
}

void TPlacesTable::LinkButtonClick() {
  editor_.Link();
  Sync();
  PlacesGrid->setFocus();
}

void TPlacesTable::NoteButtonClick() {
  editor_.Note();
  Sync();
}

void TPlacesTable::FilterBtnClick() {
  editor_.Filter();
  Sync();
}

void TPlacesTable::CancelButtonClick() {
  Apply(editor_.Cancel());
}

void TPlacesTable::reject() {
  // Esc: the typed text first, then the link, then the window.
  if (closing_) {
    // QDialog::closeEvent calls reject(), and this branch lets that close through.
    QDialog::reject();
    return;
  }
  // The editor decides what Esc undoes, and only a kCloseCancel outcome closes.
  Apply(editor_.Escape());
}

void TPlacesTable::closeEvent(QCloseEvent* event) {
  // The close box always closes, ending a link in progress.
  closing_ = true;
  // The place is cleared before the close, so closing by the box chooses no place.
  state_.CurPlace = 0;
  QDialog::closeEvent(event);
  closing_ = false;
}

void TPlacesTable::done(int result) {
  // Every close, accepted or not, passes through done, so the editor is closed each time and
  // CurPlace is cleared unless accepted.
  editor_.Close();
  if (result != Accepted) state_.CurPlace = 0;
  QDialog::done(result);
}

// Returns true when the key turned a page. Keys that are not page keys, and Tab or Backtab without
// Ctrl, are left to the caller.
bool TPlacesTable::PageKey(QKeyEvent* key) {
  // Page Down and Page Up turn the pages; Ctrl+Tab, Ctrl+Shift+Tab and
  // Ctrl with Page Down and Page Up as well, as in other tabbed windows.
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  const bool ctrl = modifiers & Qt::ControlModifier;
  bool next = false;
  switch (key->key()) {
    case Qt::Key_PageDown:
      next = true;
      break;
    case Qt::Key_PageUp:
      break;
    case Qt::Key_Tab:
      if (!ctrl) return false;
      // Ctrl+Tab goes forward; with Shift added it goes back.
      next = !(modifiers & Qt::ShiftModifier);
      break;
    case Qt::Key_Backtab:
      if (!ctrl) return false;
      break;
    default:
      return false;
  }
  if (next)
    editor_.NextPage();
  else
    editor_.PreviousPage();
  Sync();
  return true;
}

void TPlacesTable::keyPressEvent(QKeyEvent* event) {
  // Keys a focused button leaves.
  if (PageKey(event)) return;
  // Keys that are not page keys go on to QDialog's own key handling.
  QDialog::keyPressEvent(event);
}

void TPlacesTable::TypePasted(const QString& pasted) {
  // Without what surrounds a name on a page, and with the letters the
  // places' names are written in, each then typed.
  const QString name = OneLineTypedText(PastedName(pasted), LetterRule::kNearest).text;
  bool typed = false;
  for (const char byte : ToCp1252(name))
    typed = editor_.TypeCharacter(static_cast<unsigned char>(byte)) || typed;
  if (typed) Sync();
}

bool TPlacesTable::FormKeyPress(QKeyEvent* key) {
  if (PageKey(key)) return true;
  // Paste is checked before the single-letter test below, which would otherwise drop Ctrl+V.
  if (key->matches(QKeySequence::Paste)) {
    TypePasted(QGuiApplication::clipboard()->text());
    return true;
  }
  switch (key->key()) {
    case Qt::Key_Backspace:
      editor_.Backspace();
      Sync();
      return true;
    case Qt::Key_Escape:
      Apply(editor_.Escape());
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PlacesGridDblClick();
      return true;
    default:
      break;
  }
  const QString text = key->text();
  // Keys with Ctrl or Alt are left alone, so the buttons' Alt shortcuts still work.
  if (text.size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  const std::string byte = ToCp1252(text);
  // A letter that converts to more than one byte, or to "?", is not typed.
  if (byte.size() != 1 || byte == "?") return false;
  // A letter the editor refuses is passed on like any other key.
  if (!editor_.TypeCharacter(static_cast<unsigned char>(byte[0]))) return false;
  Sync();
  return true;
}

bool TPlacesTable::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // Key presses come from the grid and from the tab bar, the two widgets this filter watches
      // for keys.
      if (FormKeyPress(static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::Resize:
      // A resized viewport re-divides its width among the used columns.
      if (watched == PlacesGrid->viewport()) ShowUsedColumns();
      break;
    case QEvent::Wheel:
      if (watched == PlacesGrid->viewport()) {
        // Each wheel event turns at most one page, whatever the size of its delta; scrolling down
        // goes forward.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta < 0) editor_.NextPage();
        if (delta > 0) editor_.PreviousPage();
        Sync();
        return true;
      }
      break;
    case QEvent::MouseButtonPress:
      if (watched == PlacesGrid->viewport()) {
        // Any press in the grid ends the typed search. A right press also turns to the next page
        // and is kept from selecting a cell.
        editor_.ClearSearch();
        ShowTypedText();
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
          editor_.NextPage();
          Sync();
          return true;
        }
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
