#include "reports/windows/preview_window.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "platform/after_work.h"
#include "platform/text_gate.h"
#include "platform/window_trace.h"
#include "reports/report_file_names.h"
#include "reports/report_output.h"
#include "reports/windows/page_view.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// The width `text` takes when each of its digits is the font's widest, so
// that any page number of as many digits fits in it.
int WidestDigitsWidth(const QFontMetrics& metrics, QString text) {
  QChar widest = QLatin1Char('0');
  for (char digit = '1'; digit <= '9'; ++digit)
    if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
      widest = QLatin1Char(digit);
  for (QChar& c : text)
    if (c.isDigit()) c = widest;
  return metrics.horizontalAdvance(text);
}

}  // namespace

TReportForm::TReportForm(UiServices& ui, const fs::path& page_file, QWidget* parent,
                         const std::function<bool()>& stopped)
    : QDialog(parent), ui_(ui), page_file_(page_file) {
  setObjectName("TReportForm");
  setWindowTitle("Print Preview");
  std::string error;
  opened_ = reader_.Open(page_file, error, stopped);
  if (!opened_ && !error.empty()) ui_.ShowMess(error);

  PreviewBox = new PageView(this);
  PreviewBox->setObjectName("PreviewBox");
  PreviewBox->installEventFilter(this);
  for (QWidget* child : PreviewBox->findChildren<QWidget*>()) child->installEventFilter(this);
  // For the tests that drive the program: the page is on screen.
  connect(PreviewBox, &PageView::PageDrawn, this, [this](int number) {
    TraceWindowEvent("PAGE", QStringLiteral("%1/%2").arg(number).arg(PageCount()));
    TracePlaces(this);
  });

  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  ZoomOutBtn = button("ZoomOutBtn", "Z &Out");
  ZoomInBtn = button("ZoomInBtn", "Z &In");
  PageWideBtn = button("PageWideBtn", "Pg &Wide");
  GoToBtn = button("GoToBtn", "&Go to");
  FirstBtn = button("FirstBtn", "&1st");
  LastBtn = button("LastBtn", "&Lst");
  PgUpBtn = button("PgUpBtn", "Pg&Up");
  PgDnBtn = button("PgDnBtn", "Pg&Dn");
  PgDnBtn->setDefault(true);
  PrintBtn = button("PrintBtn", "&Print");
  PdfBtn = button("PdfBtn", "PD&F");
  RtfBtn = button("RtfBtn", "&RTF");
  HtmBtn = button("HtmBtn", "&HTM");
  QuitBtn = button("QuitBtn", "&Quit");
  PageEdit = new QLineEdit(this);
  PageEdit->setObjectName("PageEdit");
  SetTextGateRule(PageEdit, LetterRule::kRefused);
  SetTextGateNumber(PageEdit, kWholeNumberCharacters, "a page number");
  PageEdit->installEventFilter(this);
  PageLabel = new QLabel(this);
  PageLabel->setObjectName("PageLabel");
  FitPageFields();

  auto* bar = new QHBoxLayout;
  // Thirteen buttons, the page field and the label of a report of tens of
  // thousands of pages in one row: close enough to fit a screen 1280 wide.
  bar->setSpacing(4);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ZoomOutBtn, ZoomInBtn, PageWideBtn, PageEdit, GoToBtn,
                                       PageLabel, FirstBtn, PgUpBtn, PgDnBtn, LastBtn})
    bar->addWidget(w);
  bar->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{PrintBtn, PdfBtn, RtfBtn, HtmBtn, QuitBtn})
    bar->addWidget(w);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(PreviewBox, 1);

  connect(ZoomOutBtn, &QPushButton::clicked, this, [this] { ZoomOutClick(); });
  connect(ZoomInBtn, &QPushButton::clicked, this, [this] { ZoomInClick(); });
  connect(PageWideBtn, &QPushButton::clicked, this, [this] { PageWideClick(); });
  connect(GoToBtn, &QPushButton::clicked, this, [this] { GoToClick(); });
  connect(FirstBtn, &QPushButton::clicked, this, [this] { FirstClick(); });
  connect(LastBtn, &QPushButton::clicked, this, [this] { LastClick(); });
  connect(PgUpBtn, &QPushButton::clicked, this, [this] { PageUpClick(); });
  connect(PgDnBtn, &QPushButton::clicked, this, [this] { PageDownClick(); });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintClick(); });
  connect(PdfBtn, &QPushButton::clicked, this, [this] { ConvertClick("PDF"); });
  connect(RtfBtn, &QPushButton::clicked, this, [this] { ConvertClick("RTF"); });
  connect(HtmBtn, &QPushButton::clicked, this, [this] { ConvertClick("HTM"); });
  connect(QuitBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(PageEdit, &QLineEdit::editingFinished, this, [this] { GoToClick(); });

  ChooseFile = [this](const std::string& filter, const std::string& suffix) -> fs::path {
    const fs::path folder = SaveFolder.empty() ? page_file_.parent_path() : SaveFolder;
    const QString start = PathQString(folder / ("report." + suffix));
    QFileDialog dialog(this, "Save Report As", start, QString::fromStdString(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets its kind's, asked about as typed.
    dialog.setDefaultSuffix(QString::fromStdString(suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const fs::path chosen = PathFromQString(dialog.selectedFiles().front());
    // The next report is saved beside this one, not back in the data set.
    SaveFolder = chosen.parent_path();
    return chosen;
  };
  resize(1000, 760);
  setWindowState(windowState() | Qt::WindowMaximized);
  // The first page is read before the window shows.
  if (opened_) GoToPage(1);
}

TReportForm::~TReportForm() = default;

void TReportForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QTimer::singleShot(0, this, [this] {
    if (ui_.BusyShown()) ui_.WaitOff();
    PreviewBox->setFocus();
    // The whole first page, its head at the top: a page as wide as the
    // window would open scrolled into it, its first lines out of view.
    // Pg Wide gives the full width when it is wanted.
    PreviewBox->FitInView();
    if (CurrentPage() != 1) GoToPage(1);
    if (!UserWithAnotherProgram()) QCursor::setPos(PgDnBtn->mapToGlobal(PgDnBtn->rect().center()));
    ShowPageNumber();
  });
}

int TReportForm::CurrentPage() const {
  return current_;
}

int TReportForm::PageCount() const {
  return opened_ ? reader_.PageCount() : 0;
}

void TReportForm::GoToPage(int page) {
  if (PageCount() == 0) return;
  page = std::clamp(page, 1, PageCount());
  if (page != current_) {
    PageImage image;
    std::string error;
    if (reader_.ReadPage(page - 1, image, error)) {
      current_ = page;
      PreviewBox->ShowPage(std::move(image), page);
    } else {
      ui_.ShowMess(error);
    }
  }
  ShowPageNumber();
}

void TReportForm::ShowPageNumber() {
  const int current = CurrentPage();
  if (!PageEdit->hasFocus()) PageEdit->setText(QString::number(current));
  PageLabel->setText(PageLabelText(current));
  if (TracingWindows()) TraceWindowEvent("PAGE-LABEL", PageLabel->text());
}

QString TReportForm::PageLabelText(int page) const {
  // The count of pages reads as every count does: "1/36,417".
  return QString::fromStdString(WithThousands(page) + "/" + WithThousands(PageCount()));
}

void TReportForm::FitPageFields() {
  // The field takes every page number of the report (4 digits at least, as
  // it always has), and the label keeps the width of its longest text, so
  // the buttons beside it stay where they are as the pages turn.
  const int digits = std::max(4, static_cast<int>(QString::number(PageCount()).size()));
  PageEdit->setMaxLength(digits);
  PageEdit->setFixedWidth(
      WidestDigitsWidth(PageEdit->fontMetrics(), QString(std::max(digits, 5), QLatin1Char('0'))) +
      12);
  const int last = std::max(PageCount(), 9999);
  PageLabel->setFixedWidth(WidestDigitsWidth(PageLabel->fontMetrics(), PageLabelText(last)) + 8);
}

void TReportForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitPageFields();
}

void TReportForm::ZoomOutClick() {
  PreviewBox->ZoomOut();
}

void TReportForm::ZoomInClick() {
  PreviewBox->ZoomIn();
}

void TReportForm::PageWideClick() {
  PreviewBox->FitToWidth();
}

void TReportForm::GoToClick() {
  bool ok = false;
  const int page = PageEdit->text().trimmed().toInt(&ok);
  if (ok && page != CurrentPage()) GoToPage(page);
}

void TReportForm::PrintClick() {
  if (!PrinterCheck{&ui_, HasPrinter}.PrintMayClose()) return;
  print_chosen_ = true;
  accept();
}

void TReportForm::ConvertClick(const char* kind) {
  const std::string type = kind;
  const std::string filter = type == "PDF"   ? "PDF Files (*.pdf)"
                             : type == "RTF" ? "Rich Text Files (*.rtf)"
                                             : "HTML Files (*.htm *.html)";
  const std::string suffix = type == "PDF" ? "pdf" : type == "RTF" ? "rtf" : "htm";
  // The name typed gets its kind's ending unless it has it (a period inside
  // a name is no ending), and a file it then names is asked about.
  const fs::path out = ChooseReportFile(
      ui_, [&] { return ChooseFile ? ChooseFile(filter, suffix) : fs::path(); },
      PageDocumentEndings(type));
  if (out.empty()) return;
  if (!WritePreviewDocument(ui_, type, page_file_, out, RecordsFolder)) return;
  if (OpenLocal && ui_.Confirm(PathText(out) + " was written.\n\rOpen it now?")) OpenLocal(out);
}

void TReportForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
      PageUpClick();
      return;
    case Qt::Key_PageDown:
      PageDownClick();
      return;
    case Qt::Key_End:
      LastClick();
      return;
    case Qt::Key_Home:
      FirstClick();
      return;
    case Qt::Key_Minus:
      ZoomOutClick();
      return;
    case Qt::Key_Plus:
      ZoomInClick();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

bool TReportForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    // Enter in the page edit goes to the page typed, and only there: the
    // window's default button (PgDn) does not take it too.
    if (watched == PageEdit && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
      GoToClick();
      PageEdit->setText(QString::number(CurrentPage()));
      PageEdit->selectAll();
      return true;
    }
    // The page edit keeps its digits; the page keys work anywhere.
    if (watched == PageEdit && k != Qt::Key_PageUp && k != Qt::Key_PageDown) return false;
    if (k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_End || k == Qt::Key_Home ||
        k == Qt::Key_Minus || k == Qt::Key_Plus) {
      keyPressEvent(key);
      return true;
    }
  }
  if (event->type() == QEvent::Wheel && watched != PageEdit) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->angleDelta().y() < 0)
      PageDownClick();
    else if (wheel->angleDelta().y() > 0)
      PageUpClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
