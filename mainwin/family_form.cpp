/*
 * A modal dialog that lays a jump table's entries out in a grid and returns the one the user
 * picks. FillFamilyGrid builds the grid from the model, fills the cells and sizes the window to
 * them. A double click, OK or Enter stores the current cell's choice through JumpChoiceAt and
 * accepts the dialog. A right click, a click on TaxPanel, or J switches tables and refills the
 * grid. Typed characters move to a matching name, and ShowJumpTable runs the dialog and translates
 * what was picked.
 */
#include "mainwin/family_form.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <vector>

#include "core/text/cp1252.h"
#include "platform/window_helpers.h"

namespace quillo {

TFamilyForm::TFamilyForm(JumpTableModel& model, bool north_american, bool large_fonts,
                         QWidget* parent)
    : QDialog(parent), model_(model), north_american_(north_american) {
  setObjectName("FamilyForm");
  setWindowTitle("Jump Table");
  if (large_fonts) ApplyLargeFont(this);
  FamilyGrid = new QTableWidget(this);
  FamilyGrid->setObjectName("FamilyGrid");
  FamilyGrid->horizontalHeader()->hide();
  FamilyGrid->verticalHeader()->hide();
  FamilyGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FamilyGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FamilyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FamilyGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // The context menu is suppressed so that a right press reaches the event filter, which uses it
  // to switch tables.
  FamilyGrid->setContextMenuPolicy(Qt::PreventContextMenu);
  // The filter is installed on both the grid and its viewport: key presses arrive at the grid,
  // while mouse presses arrive at the viewport.
  FamilyGrid->installEventFilter(this);
  FamilyGrid->viewport()->installEventFilter(this);
  FamilyPanel2 = new QLabel(this);
  FamilyPanel2->setObjectName("FamilyPanel2");
  FamilyPanel2->setFrameShape(QFrame::Panel);
  FamilyPanel2->setFrameShadow(QFrame::Sunken);
  TaxPanel = new QLabel("Right button for Families", this);
  TaxPanel->setObjectName("TaxPanel");
  TaxPanel->setFrameShape(QFrame::Panel);
  TaxPanel->setFrameShadow(QFrame::Sunken);
  TaxPanel->installEventFilter(this);
  BitBtn2 = new QPushButton(" &OK", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setDefault(true);
  BitBtn1 = new QPushButton("&Cancel", this);
  BitBtn1->setObjectName("BitBtn1");
  connect(FamilyGrid, &QTableWidget::cellDoubleClicked, this, [this] { FamilyGridDblClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { FamilyGridDblClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FamilyGrid, 1);
  layout->addWidget(FamilyPanel2);
  layout->addWidget(TaxPanel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn1);
  buttons->addStretch();
  layout->addLayout(buttons);
  FillFamilyGrid();
}

void TFamilyForm::FillFamilyGrid() {
  grid_ = quillo::FillFamilyGrid(model_, north_american_, second_half_);
  FamilyGrid->clear();
  FamilyGrid->setColumnCount(grid_.columns);
  FamilyGrid->setRowCount(grid_.rows);
  // Two-column tables get a wider minimum column width and shorter rows than other tables.
  const int width = grid_.columns == 2 ? 300 : 121;
  const int height = grid_.columns == 2 ? 16 : 19;
  // Each column as wide as its longest name at the window's font, so a long
  // family name is shown whole without widening every column.
  std::vector<int> widths(static_cast<size_t>(grid_.columns), width);
  for (int i = 0; i < static_cast<int>(grid_.cells.size()); ++i) {
    const QString text = DisplayText(grid_.cells[static_cast<size_t>(i)]);
    // Cells are placed column by column: index i goes to row i % rows, column i / rows, so with 10
    // rows cell 23 sits at row 3, column 2.
    FamilyGrid->setItem(i % grid_.rows, i / grid_.rows, new QTableWidgetItem(text));
    int& widest = widths[static_cast<size_t>(i / grid_.rows)];
    // The extra 10 pixels leave room around the text.
    widest = std::max(widest, FamilyGrid->fontMetrics().horizontalAdvance(text) + 10);
  }
  // Rows never get shorter than the preset height, but they grow with a larger font.
  const int row_height = std::max(height, FamilyGrid->fontMetrics().height() + 4);
  int total = 0;
  for (int c = 0; c < grid_.columns; ++c) {
    FamilyGrid->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    total += widths[static_cast<size_t>(c)];
  }
  for (int r = 0; r < grid_.rows; ++r) FamilyGrid->setRowHeight(r, row_height);
  // Scroll bars are off, so the grid is sized to show every cell; the extra 4 pixels cover its
  // frame.
  FamilyGrid->setFixedSize(total + 4, row_height * grid_.rows + 4);
  FamilyPanel2->setText(DisplayText(grid_.status));
  FamilyPanel2->setVisible(!grid_.tax_panel);
  TaxPanel->setVisible(grid_.tax_panel);
  FamilyGrid->setCurrentCell(0, 0);
  adjustSize();
}

void TFamilyForm::FamilyGridDblClick() {
  choice_ = JumpChoiceAt(grid_, FamilyGrid->currentColumn(), FamilyGrid->currentRow());
  accept();
}

void TFamilyForm::TypeLetter(QChar letter) {
  // Typed on soon after the last letter: the name grows; after a pause, or
  // the same letter again, the next name with that letter.
  const bool goes_on =
      typed_clock_.isValid() && typed_clock_.elapsed() <= QApplication::keyboardInputInterval();
  typed_clock_.start();
  // The current cell's index, in the same column-major order the cells were filled in.
  const int current = FamilyGrid->currentColumn() * grid_.rows + FamilyGrid->currentRow();
  QString text = goes_on ? typed_ + letter : QString(letter);
  int start = current;
  // A text made of one repeated letter, such as "a" or "aa", collapses to that letter and searches
  // from the cell after the current one. Pressing the same letter again therefore steps through
  // the names that start with it.
  if (text.count(letter) == text.size()) {
    text = letter;
    start = current + 1;
  }
  typed_ = text;
  // The search gets the text in CP1252. A negative result means no match, and the selection stays
  // where it is.
  const int cell = JumpCellTyped(grid_, ToCp1252(text), start);
  if (cell >= 0) FamilyGrid->setCurrentCell(cell % grid_.rows, cell / grid_.rows);
}

void TFamilyForm::ToggleTable() {
  // The typed prefix refers to the old table, so it is dropped.
  typed_.clear();
  if (north_american_) {
    // With north_american_ the model's taxonomic flag is flipped; otherwise the form switches to
    // the other half of the table.
    model_.taxonomic = !model_.taxonomic;
  } else {
    second_half_ = !second_half_;
  }
  FillFamilyGrid();
  FamilyGrid->setFocus();
}

void TFamilyForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FamilyGrid->setFocus();
  if (QScreen* screen = this->screen()) QCursor::setPos(screen->geometry().center());
}

bool TFamilyForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton || watched == TaxPanel)) {
    ToggleTable();
    return true;
  }
  if (watched == FamilyGrid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_J) {
      ToggleTable();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      FamilyGridDblClick();
      return true;
    }
    const auto* press = static_cast<QKeyEvent*>(event);
    // Only single printable characters without Ctrl or Alt go to the name search; other keys, such
    // as the arrows, keep the grid's own handling.
    const bool plain = !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && press->text().size() == 1 && press->text()[0].isPrint()) {
      TypeLetter(press->text()[0]);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::string ShowJumpTable(JumpTableModel& model, const AppState& state, bool large_fonts,
                          QWidget* parent) {
  // A missing model yields an empty string without the dialog ever being shown.
  if (model.missing) return {};
  const bool north_american = JumpNorthAmerican(state);
  TFamilyForm form(model, north_american, large_fonts, parent);
  if (form.exec() != QDialog::Accepted) return {};
  return TranslateJumpChoice(model, north_american, form.JumpChoice());
}

}  // namespace quillo
