/*
 * Shows a column report in a dialog of two side-by-side columns of rows, with statistics, paging
 * buttons and a scroll bar. A ColumnReport owned by the form holds the position. Every button,
 * key, wheel turn, bar action and cell click calls one of its moves, and Move repaints the grid
 * through ShowRows only when the move answers true. The dialog ends with Print, after the printer
 * check, or with Quit, and ShowColumnReport answers whether Print was chosen.
 */
#include "reports/windows/column_form.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/after_work.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace {

constexpr int kColumnWidth = 266;
constexpr int kRowHeight = 17;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const char* hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  return button;
}

}  // namespace

TColumnForm::TColumnForm(const AppState& state, int kind, const ChecklistInput& input,
                         const std::string& title1, const std::string& title2, bool large_fonts,
                         QWidget* parent)
    : QDialog(parent), report_(std::make_unique<ColumnReport>(state, kind, input)) {
  setObjectName("ColumnForm");
  setWindowTitle(DisplayText(ColumnReport::Caption(kind, title1, title2)));

  // The grid neither scrolls, edits, selects nor takes focus; all movement goes through the
  // report, so the bar and buttons stay in step with it.
  ColumnGrid = new QTableWidget(ColumnReport::kRowsPerColumn, 2, this);
  ColumnGrid->setObjectName("ColumnGrid");
  ColumnGrid->horizontalHeader()->hide();
  ColumnGrid->verticalHeader()->hide();
  ColumnGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ColumnGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ColumnGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ColumnGrid->setSelectionMode(QAbstractItemView::NoSelection);
  ColumnGrid->setFocusPolicy(Qt::NoFocus);
  ColumnGrid->setWordWrap(false);
  // The tallest of 17 pixels, the font height plus 2 and the header's minimum section size, so a
  // larger font still fits its row.
  const int row_height = std::max({kRowHeight, ColumnGrid->fontMetrics().height() + 2,
                                   ColumnGrid->verticalHeader()->minimumSectionSize()});
  for (int c = 0; c < 2; ++c) ColumnGrid->setColumnWidth(c, kColumnWidth);
  for (int r = 0; r < ColumnReport::kRowsPerColumn; ++r) ColumnGrid->setRowHeight(r, row_height);
  // Fixed to show every row of both columns exactly: the frame counts on both sides, plus one
  // pixel.
  const int frame = 2 * ColumnGrid->frameWidth() + 1;
  ColumnGrid->setFixedSize(2 * kColumnWidth + frame,
                           ColumnReport::kRowsPerColumn * row_height + frame);
  // Every cell gets an item now, so ShowRows can set text and font on each without testing for
  // null.
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < ColumnReport::kRowsPerColumn; ++r)
      ColumnGrid->setItem(r, c, new QTableWidgetItem);
  ScrollBar1 = new QScrollBar(Qt::Vertical, this);
  ScrollBar1->setObjectName("ScrollBar1");
  // The range starts at 1 and is at least 1..1, so an empty report still gets a valid bar.
  ScrollBar1->setRange(1, std::max(1, report_->RowEnd()));
  ScrollBar1->setPageStep(ColumnReport::kRowsPerPage);
  ScrollBar1->setSingleStep(1);
  StatLabel = new QLabel(this);
  StatLabel->setObjectName("StatLabel");
  StatLabel->setAlignment(Qt::AlignCenter);
  StatLabel->setFrameShape(QFrame::Panel);
  StatLabel->setFrameShadow(QFrame::Sunken);
  StatLabel->setMinimumSize(80, 110);
  StatLabel->setText(DisplayText(report_->Statistics()));

  PrintButton = MakeButton(this, "PrintButton", "&Print", "Send this report to the printer");
  CancelButton = MakeButton(this, "CancelButton", "&Quit", "Quit this operation");
  ScrollUpButton = MakeButton(this, "ScrollUpButton", QString::fromUtf8("\u25B2"),
                              "Scroll up through the report");
  ScrollDownButton = MakeButton(this, "ScrollDownButton", QString::fromUtf8("\u25BC"),
                                "Scroll down through the report");
  UpButton =
      MakeButton(this, "UpButton", QString::fromUtf8("\u25B2\u25B2"), "Page up through the report");
  DownButton = MakeButton(this, "DownButton", QString::fromUtf8("\u25BC\u25BC"),
                          "Page Down through the report");
  // As the default, Page Down is what Return or Enter presses unless another button has the focus,
  // since keyPressEvent hands those keys to QDialog.
  DownButton->setDefault(true);
  // Held, the row buttons go on after 200 ms; the page buttons after 400 ms.
  for (QPushButton* button : {ScrollUpButton, ScrollDownButton}) {
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(200);
    button->setAutoRepeatInterval(30);
  }
  for (QPushButton* button : {UpButton, DownButton}) {
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(200);
  }

  auto* side = new QVBoxLayout;
  side->addWidget(StatLabel);
  side->addSpacing(8);
  side->addWidget(UpButton);
  side->addWidget(ScrollUpButton);
  side->addWidget(ScrollDownButton);
  side->addWidget(DownButton);
  side->addStretch();
  side->addWidget(PrintButton);
  side->addWidget(CancelButton);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ColumnGrid);
  layout->addWidget(ScrollBar1);
  layout->addLayout(side);
  layout->activate();
  // The dialog opens at least 635 by 449, larger if its layout needs it.
  resize(std::max(635, minimumSizeHint().width()), std::max(449, minimumSizeHint().height()));

  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(ScrollUpButton, &QPushButton::clicked, this, [this] { Move(report_->Up(1)); });
  connect(ScrollDownButton, &QPushButton::clicked, this, [this] { Move(report_->Down(1)); });
  connect(UpButton, &QPushButton::clicked, this, [this] {
    // With Ctrl held, the click jumps to the start instead of paging up.
    if (QApplication::keyboardModifiers() == Qt::ControlModifier)
      Move(report_->ToStart());
    else
      Move(report_->Up(ColumnReport::kRowsPerPage));
  });
  connect(DownButton, &QPushButton::clicked, this, [this] {
    if (QApplication::keyboardModifiers() == Qt::ControlModifier)
      Move(report_->ToLastPage());
    else
      Move(report_->Down(ColumnReport::kRowsPerPage));
  });
  connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        Move(report_->Down(1));
        break;
      case QAbstractSlider::SliderSingleStepSub:
        Move(report_->Up(1));
        break;
      case QAbstractSlider::SliderPageStepAdd:
        Move(report_->Down(ColumnReport::kRowsPerPage));
        break;
      case QAbstractSlider::SliderPageStepSub:
        Move(report_->Up(ColumnReport::kRowsPerPage));
        break;
      // Other actions, such as a drag, are left to sliderMoved or ignored.
      default:
        return;
    }
    // The bar shows the top row, not its own step.
    ScrollBar1->setSliderPosition(report_->TopRow());
  });
  connect(ScrollBar1, &QScrollBar::sliderMoved, this,
          [this](int position) { Move(report_->Thumb(position)); });
  // Qt gives the row first; the report takes the column first.
  connect(ColumnGrid, &QTableWidget::cellClicked, this,
          [this](int row, int column) { Move(report_->Click(column, row)); });
  // Wheel turns over the grid are caught in eventFilter, so they page like those over the dialog.
  ColumnGrid->installEventFilter(this);
  if (large_fonts) ApplyLargeFont(this);
  ShowRows();
}

TColumnForm::~TColumnForm() = default;

void TColumnForm::ShowRows() {
  for (int c = 0; c < 2; ++c) {
    for (int r = 0; r < ColumnReport::kRowsPerColumn; ++r) {
      bool bold = false;
      QTableWidgetItem* item = ColumnGrid->item(r, c);
      item->setText(DisplayText(report_->CellText(c, r, &bold)));
      QFont font = ColumnGrid->font();
      font.setBold(bold);
      item->setFont(font);
    }
  }
  // After each repaint the bar follows the top row, with its signals blocked meanwhile.
  const QSignalBlocker block(ScrollBar1);
  ScrollBar1->setValue(report_->TopRow());
}

// The report's moves answer false when the view did not change, and nothing is repainted then.
void TColumnForm::Move(bool moved) {
  if (moved) ShowRows();
}

void TColumnForm::PrintButtonClick() {
  // When the printer check says no, the dialog stays open.
  if (!printer_check_.PrintMayClose()) return;
  // Recorded before accept, since Quit and Escape close the dialog without it.
  print_ = true;
  accept();
}

void TColumnForm::CancelButtonClick() {
  reject();
}

void TColumnForm::keyPressEvent(QKeyEvent* event) {
  // Ctrl must be the only modifier held.
  const bool ctrl = event->modifiers() == Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Home:
      Move(ctrl ? report_->ToStart() : report_->Up(ColumnReport::kRowsPerPage));
      break;
    // Downward keys use DownFromKeys, not Down as the buttons do; Home and End page like Page Up
    // and Page Down unless Ctrl is held.
    case Qt::Key_PageDown:
    case Qt::Key_End:
      Move(ctrl ? report_->ToLastPage() : report_->DownFromKeys(ColumnReport::kRowsPerPage));
      break;
    case Qt::Key_Up:
      Move(report_->Up(1));
      break;
    case Qt::Key_Down:
      Move(report_->DownFromKeys(1));
      break;
    case Qt::Key_Escape:
      CancelButtonClick();
      break;
    case Qt::Key_Return:
    // These go to QDialog so Return and Enter press the default button and Tab moves the focus;
    // the event is not accepted here.
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      QDialog::keyPressEvent(event);
      return;
    default:
      // Letters and the left and right arrows do nothing here.
      break;
  }
  // Every other key is taken here, so it goes no further.
  event->accept();
}

void TColumnForm::wheelEvent(QWheelEvent* event) {
  const bool ctrl = event->modifiers() == Qt::ControlModifier;
  // A plain wheel turn pages; with Ctrl held it moves a single row.
  const int rows = ctrl ? 1 : ColumnReport::kRowsPerPage;
  // Only the vertical turn counts; a horizontal one does nothing.
  if (event->angleDelta().y() > 0)
    Move(report_->Up(rows));
  else if (event->angleDelta().y() < 0)
    Move(report_->DownFromKeys(rows));
  event->accept();
}

bool TColumnForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ColumnGrid && event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    // True keeps the grid from handling the wheel itself.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool ShowColumnReport(const AppState& state, int kind, const ChecklistInput& input,
                      const std::string& title1, const std::string& title2, bool large_fonts,
                      QWidget* parent, PrinterCheck printer) {
  // Only kinds 3 to 7 are shown; any other opens no window and answers false.
  if (kind < 3 || kind > 7) return false;
  TColumnForm form(state, kind, input, title1, title2, large_fonts, parent);
  form.CheckPrinterWith(std::move(printer));
  ExecAfterWork(&form);
  return form.PrintChosen();
}

}  // namespace quillo
