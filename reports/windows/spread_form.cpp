/*
 * Builds the census spreadsheet dialog and runs it. ShowSpreadsheet asks MakeCensusSheet for a
 * CensusSheet, and ShowSheet copies its caption, title, headings and cells into a read-only grid.
 * The modal run ends on OK or on Print. Print first asks the PrinterCheck given to
 * CheckPrinterWith and closes only when that check allows it. The caller learns of the choice from
 * PrintChosen, which ShowSpreadsheet returns.
 */
#include "reports/windows/spread_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/after_work.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// Pixel widths of the name column, of columns 1 to 12 and of column 13. Together they make 166 +
// 12 × 33 + 38 = 600 pixels, leaving 33 pixels of the 633-pixel minimum grid width for the
// always-on vertical scroll bar and frame.
constexpr int kNameWidth = 166;
constexpr int kCountWidth = 33;
constexpr int kTotalWidth = 38;
constexpr int kRowHeight = 18;

// The grid's own face, 8-point Arial. It is also used for the header and, made bold, for the bold
// rows.
QFont GridFont() {
  QFont font("Arial");
  font.setPointSize(8);
  return font;
}

}  // namespace

TSpreadForm::TSpreadForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TSpreadForm");
  setWindowTitle("Census Spreadsheet");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  SpreadGrid = new QTableWidget(this);
  SpreadGrid->setObjectName("SpreadGrid");
  SpreadGrid->setColumnCount(kSheetColumns);
  SpreadGrid->setFont(GridFont());
  SpreadGrid->verticalHeader()->hide();
  SpreadGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  SpreadGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SpreadGrid->horizontalHeader()->setFont(GridFont());
  SpreadGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SpreadGrid->horizontalHeader()->setHighlightSections(false);
  SpreadGrid->setColumnWidth(0, kNameWidth);
  for (int c = 1; c <= 12; ++c) SpreadGrid->setColumnWidth(c, kCountWidth);
  SpreadGrid->setColumnWidth(13, kTotalWidth);
  SpreadGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SpreadGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SpreadGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SpreadGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  SpreadGrid->setWordWrap(false);
  SpreadGrid->setMinimumSize(633, 405);

  BtnPanel = new QFrame(this);
  BtnPanel->setObjectName("BtnPanel");
  TitleLabel = new QLabel("Census Spreadsheet", BtnPanel);
  TitleLabel->setObjectName("TitleLabel");
  TitleLabel->setAlignment(Qt::AlignCenter);
  TitleLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  TitleLabel->setMinimumWidth(420);
  PrintBtn = new QPushButton("&Print", BtnPanel);
  PrintBtn->setObjectName("PrintBtn");
  PrintBtn->setToolTip("Send this report to the printer");
  PrintBtn->setAutoDefault(false);
  OKBtn = new QPushButton("&OK", BtnPanel);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setToolTip("Close this dialog");
  OKBtn->setDefault(true);
  auto* buttons = new QHBoxLayout(BtnPanel);
  buttons->setContentsMargins(4, 4, 4, 4);
  buttons->addWidget(PrintBtn);
  buttons->addWidget(TitleLabel, 1);
  buttons->addWidget(OKBtn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(SpreadGrid, 1);
  layout->addWidget(BtnPanel);
  resize(634, 455);
  setTabOrder(SpreadGrid, PrintBtn);
  setTabOrder(PrintBtn, OKBtn);

  connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TSpreadForm::ShowSheet(const CensusSheet& sheet) {
  setWindowTitle(ShownField(sheet.caption));
  TitleLabel->setText(ShownField(sheet.title));
  QStringList headings;
  for (const std::string& heading : sheet.headings) headings << ShownField(heading);
  SpreadGrid->setHorizontalHeaderLabels(headings);
  SpreadGrid->setRowCount(static_cast<int>(sheet.rows.size()));
  QFont bold = GridFont();
  bold.setBold(true);
  for (size_t r = 0; r < sheet.rows.size(); ++r) {
    const bool is_bold = sheet.Bold(r);
    for (int c = 0; c < kSheetColumns; ++c) {
      // Bold rows (families, the empty rows) show their name only.
      if (is_bold && c > 0) continue;
      // Cells are read as rows[r][c]. Items are enabled and selectable but carry no editable flag,
      // so the grid stays read-only.
      auto* item = new QTableWidgetItem(ShownField(sheet.rows[r][static_cast<size_t>(c)]));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (is_bold) item->setFont(bold);
      // The name column is left-aligned and every count column right-aligned, so the figures line
      // up by units.
      item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                    : Qt::AlignRight | Qt::AlignVCenter);
      SpreadGrid->setItem(static_cast<int>(r), c, item);
    }
  }
}

void TSpreadForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus is set from a zero-delay timer, after the show event has been handled, so the grid holds
  // focus once the window is up.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TSpreadForm::FormActivate() {
  SpreadGrid->setFocus();
}

void TSpreadForm::PrintBtnClick() {
  // Told here, the user keeps the census on screen instead of running it again.
  if (!printer_check_.PrintMayClose()) return;
  // Set only once the check allows closing, so PrintChosen is true only when the window closed
  // through Print.
  print_chosen_ = true;
  accept();
}

void TSpreadForm::OKBtnClick() {
  // OK empties the grid before closing; Print leaves it filled.
  SpreadGrid->setRowCount(0);
  accept();
}

bool ShowSpreadsheet(const AppState& state, UiServices& ui, int kind, const std::string& title1,
                     const std::string& title2, const CensusInfo& info,
                     const std::filesystem::path& file, QWidget* parent,
                     std::function<bool()> has_printer) {
  CensusSheet sheet;
  std::string error;
  // A sheet that cannot be made shows MakeCensusSheet's message and answers false without opening
  // the window.
  if (!MakeCensusSheet(state, kind, title1, title2, info, file, sheet, error)) {
    ui.ShowMess(error);
    return false;
  }
  TSpreadForm form(parent);
  // Large fonts enlarge the dialog, but the grid goes back to its 8-point face so its text still
  // fits the fixed pixel column widths.
  if (ui.LargeFonts) {
    ApplyLargeFont(&form);
    form.SpreadGrid->setFont(GridFont());
  }
  form.ShowSheet(sheet);
  // The UI services and has_printer make up the PrinterCheck; an empty has_printer is passed on as
  // it is.
  form.CheckPrinterWith({&ui, std::move(has_printer)});
  ExecAfterWork(&form);
  // True only when the user left through Print and the printer check let the window close.
  return form.PrintChosen();
}

}  // namespace quillo
