#include "reports/windows/sum_form.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <fstream>

#include "core/text/path_text.h"
#include "platform/after_work.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// The pixel width of the single column, and the least row height.
constexpr int kColumnWidth = 958;
constexpr int kRowHeight = 17;
// 22 characters long, the same count Load cuts from the front of the first state-letter line, so
// the letters after the label keep their columns.
const char* const kRowLabel = "Vert. state abbrev.-> ";

void SetUpGrid(QTableWidget* grid, const QFont& font) {
  grid->setColumnCount(1);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setFont(font);
  grid->setColumnWidth(0, kColumnWidth);
  // Rows are at least 17 pixels and grow to the font's height, so the 16-pixel face is not
  // clipped.
  grid->verticalHeader()->setDefaultSectionSize(std::max(kRowHeight, QFontMetrics(font).height()));
  grid->setShowGrid(true);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setWordWrap(false);
  // Long lines are cut at the edge, not ended with an ellipsis.
  grid->setTextElideMode(Qt::ElideNone);
}

QFont GridFont(bool bold) {
  // A typewriter face: the 64 state columns line up under their letters.
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  // If the named face does not resolve to a fixed-pitch font, the system's fixed font is used
  // instead.
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(16);
  font.setBold(bold);
  return font;
}

}  // namespace

TSumForm::TSumForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TSumForm");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  fixed_rows_ = new QTableWidget(this);
  fixed_rows_->setObjectName("SumGridFixedRows");
  SumGrid = new QTableWidget(this);
  SumGrid->setObjectName("SumGrid");
  // Both tables share settings and font, so their column 0 text lines up character for character.
  for (QTableWidget* grid : {fixed_rows_, SumGrid}) SetUpGrid(grid, GridFont(true));
  fixed_rows_->setRowCount(2);
  fixed_rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_rows_->setFocusPolicy(Qt::NoFocus);
  // Exactly two rows tall, plus 2 pixels, since this table never scrolls.
  fixed_rows_->setFixedHeight(2 * fixed_rows_->verticalHeader()->defaultSectionSize() + 2);
  SumGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SumGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  SumGrid->viewport()->installEventFilter(this);
  fixed_rows_->viewport()->installEventFilter(this);

  guide_ = new QFrame(this);
  guide_->setObjectName("GuideLine");
  guide_->setStyleSheet("background: red;");
  // Clicks pass through the line to the grid beneath, so a new click can land where the line is.
  guide_->setAttribute(Qt::WA_TransparentForMouseEvents);
  guide_->hide();

  SumLabel = new QLabel(this);
  SumLabel->setObjectName("SumLabel");
  SumLabel->setAlignment(Qt::AlignCenter);
  SumLabel->setFrameShape(QFrame::Panel);
  SumLabel->setFrameShadow(QFrame::Sunken);
  SumLabel->setMinimumHeight(2 * SumLabel->fontMetrics().height() + 12);

  PrintBtn = new QPushButton("&Print", this);
  PrintBtn->setObjectName("PrintBtn");
  PrintBtn->setToolTip("Send this job to the printer");
  FontBtn = new QPushButton("&Normal", this);
  FontBtn->setObjectName("FontBtn");
  FontBtn->setToolTip("Switch between bold and normal font");
  QuitBtn = new QPushButton("&Quit", this);
  QuitBtn->setObjectName("QuitBtn");
  QuitBtn->setToolTip("Quit this operation");
  QuitBtn->setDefault(true);

  auto* grids = new QVBoxLayout;
  grids->setSpacing(0);
  grids->addWidget(fixed_rows_);
  grids->addWidget(SumGrid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SumLabel, 1);
  buttons->addWidget(PrintBtn);
  buttons->addWidget(FontBtn);
  buttons->addWidget(QuitBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grids, 1);
  layout->addLayout(buttons);
  // The column width plus the scroll bar plus 30 pixels for margins, and never under 975 pixels.
  const int width = kColumnWidth + SumGrid->verticalScrollBar()->sizeHint().width() + 30;
  resize(std::max(975, width), 666);

  connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
  connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
  setTabOrder(SumGrid, PrintBtn);
  setTabOrder(PrintBtn, FontBtn);
  setTabOrder(FontBtn, QuitBtn);
}

bool TSumForm::Load(const std::filesystem::path& file, int count, int kind, bool summary_only,
                    int margin, std::string& error) {
  // Each Load starts with no guide line and no Print choice, so a reused window forgets the
  // previous run.
  guide_x_ = -1;
  guide_->hide();
  print_chosen_ = false;
  guides_on_ = !summary_only;
  const std::string label = summary_only ? "" : kRowLabel;
  SumGrid->viewport()->setCursor(guides_on_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setWindowTitle(kind == 14 ? "State and Province Sighting Summary" : "State Checklist Detail");
  bold_ = false;
  // With bold_ false, the toggle turns it true, so each load starts bold with the button offering
  // Normal.
  FontBtnClick();  // bold, the button offering "Normal"
  const int rows = summary_only ? 60 : std::max(count - 3, 2);
  SumGrid->clearContents();
  SumGrid->setRowCount(rows);
  fixed_rows_->clearContents();

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "The summary file " + PathText(file) + " could not be opened.";
    return false;
  }
  std::string line2, line3;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    // CRLF line ends leave a trailing carriage return, which is dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A margin longer than the line empties the line rather than failing.
    line.erase(0, std::min<size_t>(line.size(), static_cast<size_t>(margin)));
    if (n == 2) line2 = line.substr(0, 80);
    if (n == 3) line3 = line.substr(0, 80);
    if (n < 4) continue;
    // The first state-letter line makes room for its label; a summary
    // without detail has its criteria there, kept whole.
    if (n == 4 && !summary_only) line = label + line.substr(std::min<size_t>(line.size(), 22));
    const int row = n - 4;
    if (row >= rows) break;
    auto* item = new QTableWidgetItem(ShownField(line));
    SumGrid->setItem(row, 0, item);
    // The two top rows are also copied into the upper table, which gets its own cloned items.
    if (row < 2) fixed_rows_->setItem(row, 0, item->clone());
  }
  // Reaching the end of the file is normal; only a stream error fails the load.
  if (in.bad()) {
    error = "Reading the summary file " + PathText(file) + " failed.";
    return false;
  }
  // Rows 0 and 1 stay in view above the grid.
  for (int row = 0; row < 2 && row < rows; ++row) SumGrid->setRowHidden(row, true);
  SumLabel->setText(ShownField(line2) + "\n" + ShownField(line3));
  return true;
}

bool TSumForm::ShowModal() {
  SumGrid->setFocus();
  PointAt(QuitBtn);
  ExecAfterWork(this);
  return print_chosen_;
}

void TSumForm::PrintBtnClick() {
  if (!printer_check_.PrintMayClose()) return;
  print_chosen_ = true;
  accept();
}

void TSumForm::FontBtnClick() {
  bold_ = !bold_;
  // Both tables change together, so the fixed rows keep the grid's character widths.
  for (QTableWidget* grid : {fixed_rows_, SumGrid}) grid->setFont(GridFont(bold_));
  FontBtn->setText(bold_ ? "&Normal" : "&Bold");
  SumGrid->clearSelection();
  SumGrid->viewport()->update();
}

void TSumForm::SumGridMouseUp(int x) {
  // Summaries without detail have no state columns, so clicks place no line.
  if (!guides_on_) return;
  guide_x_ = x;
  PlaceGuide();
}

void TSumForm::PlaceGuide() {
  // There is nothing to place before the first click.
  if (guide_x_ < 0) return;
  // From the top of the fixed rows to the foot of the grid.
  const QPoint top = fixed_rows_->mapTo(this, QPoint(0, 0));
  const int bottom = SumGrid->mapTo(this, QPoint(0, SumGrid->height())).y();
  // guide_x_ is in grid viewport coordinates and is mapped into the dialog, where the line, a
  // child of the dialog, is placed 2 pixels wide.
  const int x = SumGrid->viewport()->mapTo(this, QPoint(guide_x_, 0)).x();
  guide_->setGeometry(x, top.y(), 2, bottom - top.y());
  guide_->show();
  guide_->raise();
}

void TSumForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A resize makes the layout move the tables, so the line is placed again from the kept x.
  PlaceGuide();
}

bool TSumForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SumGrid->viewport() || watched == fixed_rows_->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The release may come from either viewport. Mapping through global coordinates puts it in
      // the grid viewport's frame, so a click on the fixed rows also places the line.
      const QPoint at = SumGrid->viewport()->mapFromGlobal(
          static_cast<QWidget*>(watched)->mapToGlobal(mouse->position().toPoint()));
      SumGridMouseUp(at.x());
    }
    // The wheel scrolls the rows under the guide line, which stays put; over
    // the two fixed rows it scrolls the rows below them.
    if (event->type() == QEvent::Wheel && watched == fixed_rows_->viewport()) {
      QCoreApplication::sendEvent(SumGrid->verticalScrollBar(), event);
      return true;
    }
  }
  // Every other event, and the mouse release too, still reaches the tables.
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
