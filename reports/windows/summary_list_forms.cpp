/*
 * Builds the modal summary window: a fixed-pitch list, a sunken count panel with Print and Quit
 * beside it, and two title labels under the list. Fill loads the lines, count and titles, and
 * ShowSummary fills the window, runs it modally and reports whether Print closed it. Print first
 * asks printer_check_, so it can leave the window open. The Q and P keys reach HandleKey both
 * through the dialog's own key handler and through a filter on the list, so they work wherever the
 * focus is. The two subclasses only supply the caption, the object name and the sizes, and give
 * List a second name.
 */
#include "reports/windows/summary_list_forms.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "platform/window_helpers.h"

namespace quillo {

SummaryListForm::SummaryListForm(const char* caption, const char* list_name, int list_width,
                                 int list_height, QSize client, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  List = new QListWidget(this);
  List->setObjectName(list_name);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(13);
  List->setFont(fixed);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setUniformItemSizes(true);
  // The filter lets eventFilter see the list's key presses before the list acts on them, so Q and
  // P are not taken by the list.
  List->installEventFilter(this);
  // Whole lines of 38 characters fit without a horizontal scroll bar.
  const int text_width = QFontMetrics(fixed).horizontalAdvance(QString(38, 'M')) + 24;
  // The larger of the caller's width and the measured text width wins; with list_width 345 and a
  // text width of 300, the list keeps 345.
  List->setMinimumSize(std::max(list_width, text_width), list_height);

  CountPanel = new QFrame(this);
  CountPanel->setObjectName("CountPanel");
  CountPanel->setFrameShape(QFrame::Panel);
  CountPanel->setFrameShadow(QFrame::Sunken);
  CountLabel = new QLabel(CountPanel);
  CountLabel->setObjectName("CountLabel");
  CountLabel->setAlignment(Qt::AlignCenter);
  QFont bold = CountLabel->font();
  bold.setBold(true);
  CountLabel->setFont(bold);
  auto* panel_layout = new QVBoxLayout(CountPanel);
  panel_layout->addWidget(CountLabel);

  PrintBtn = new QPushButton("  &Print", this);
  PrintBtn->setObjectName("PrintBtn");
  BitBtn1 = new QPushButton("  &Quit", this);
  BitBtn1->setObjectName("BitBtn1");
  // Enter closes through Quit unless another button has the focus.
  BitBtn1->setDefault(true);
  Hdr1Label = new QLabel(this);
  Hdr1Label->setObjectName("Hdr1Label");
  Hdr1Label->setAlignment(Qt::AlignCenter);
  Hdr1Label->setFont(bold);
  Hdr2Label = new QLabel(this);
  Hdr2Label->setObjectName("Hdr2Label");
  Hdr2Label->setAlignment(Qt::AlignCenter);
  Hdr2Label->setWordWrap(true);

  auto* side = new QVBoxLayout;
  side->addWidget(CountPanel);
  side->addStretch();
  side->addWidget(PrintBtn);
  side->addWidget(BitBtn1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(List, 0, 0);
  grid->addLayout(side, 0, 1);
  grid->addWidget(Hdr1Label, 1, 0);
  grid->addWidget(Hdr2Label, 2, 0);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(0, 1);
  resize(client);

  connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  // Quit rejects, so ShowSummary returns print_chosen_ unchanged from the false that Fill set.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  setTabOrder(List, PrintBtn);
  setTabOrder(PrintBtn, BitBtn1);
}

void SummaryListForm::Fill(const std::vector<std::string>& lines, const std::string& count_text,
                           const std::string& title1, const std::string& title2) {
  // A form that is filled again must not report a Print chosen in an earlier showing.
  print_chosen_ = false;
  List->clear();
  // Every line passes through ShownField before it becomes a list item.
  for (const std::string& line : lines) List->addItem(ShownField(line));
  // The count's words stand one to a line.
  CountLabel->setText(FromCp1252(count_text));
  Hdr1Label->setText(FromCp1252(title1));
  Hdr2Label->setText(FromCp1252(title2));
}

bool SummaryListForm::ShowSummary(const std::vector<std::string>& lines,
                                  const std::string& count_text, const std::string& title1,
                                  const std::string& title2) {
  Fill(lines, count_text, title1, title2);
  List->setFocus();
  PointAt(BitBtn1);
  // This blocks until Print accepts, or until Quit, Q or the close button rejects.
  exec();
  return print_chosen_;
}

void SummaryListForm::PrintBtnClick() {
  // When the printer check refuses, print_chosen_ keeps its value and the dialog does not close.
  if (!printer_check_.PrintMayClose()) return;
  print_chosen_ = true;
  accept();
}

bool SummaryListForm::HandleKey(QKeyEvent* key) {
  const QString text = key->text();
  // The test is on the key's text, so both cases of the letter act, and keys that give no text
  // fall through.
  if (text == "q" || text == "Q") {
    reject();
    return true;
  }
  if (text == "p" || text == "P") {
    PrintBtnClick();
    return true;
  }
  return false;
}

void SummaryListForm::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event)) QDialog::keyPressEvent(event);
}

bool SummaryListForm::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the list never sees a handled Q or P.
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

TWorldListForm::TWorldListForm(QWidget* parent)
    : SummaryListForm("World Summary", "WorldListBox", 221, 347, QSize(338, 453), parent) {
  setObjectName("TWorldListForm");
  // WorldListBox is the same widget as List, not a second list.
  WorldListBox = List;
}

TCountyForm::TCountyForm(QWidget* parent)
    : SummaryListForm("County Summary", "CountyListBox", 345, 424, QSize(483, 507), parent) {
  setObjectName("TCountyForm");
  CountyListBox = List;
}

}  // namespace quillo
