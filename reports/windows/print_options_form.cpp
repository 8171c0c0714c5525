/*
 * Builds and runs the print options dialog over a PrintOptionsState that the caller owns and that
 * outlives each showing. The constructor lays the widgets out in groups and wires the buttons, the
 * spin arrows and the out-of-range notices. GetPrintOptions does its steps in a fixed order: it
 * enables the controls for the report kind, activates the state, copies the state into the
 * controls, and runs the dialog modally. When a destination is chosen, it reads the controls back
 * into the state and fills the caller's options. ShowControls and ReadControls are the two
 * directions of that copy, and text crosses between them as cp1252.
 */
#include "reports/windows/print_options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "platform/text_gate.h"
#include "reports/report_canvas.h"
#include "reports/report_output.h"
#include "reports/windows/legend_form.h"

namespace quillo {

namespace {

// Converts cp1252 state text into a QString for a widget; ToCp1252 does the reverse when controls
// are read back.
QString Q(const std::string& text) {
  return FromCp1252(text);
}

// Auto-repeat lets a held arrow keep stepping its number instead of needing one click per step.
QToolButton* Arrow(QWidget* parent, const char* name, Qt::ArrowType type) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(type);
  button->setAutoRepeat(true);
  return button;
}

// An edit with its up and down arrows.
QWidget* SpinRow(QWidget* parent, QLineEdit* edit, QToolButton* up, QToolButton* down) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // The edit is capped at 48 pixels and a trailing stretch follows the arrows, so the arrows sit
  // against the edit rather than spreading across the grid cell.
  edit->setMaximumWidth(48);
  layout->addWidget(edit);
  layout->addWidget(up);
  layout->addWidget(down);
  layout->addStretch();
  return row;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the usual system
// buttons.
TPrintOptForm::TPrintOptForm(UiServices& ui, PrintOptionsState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      ui_(ui),
      state_(state) {
  setObjectName("TPrintOptForm");
  setWindowTitle("Report/Listing Print Options");

  KindLabel = new QLabel(this);
  KindLabel->setObjectName("KindLabel");
  QFont big = KindLabel->font();
  big.setBold(true);
  // The kind label is 1.3 times the inherited size; for example, a 9 point font becomes 11.7
  // points.
  big.setPointSizeF(big.pointSizeF() * 1.3);
  KindLabel->setFont(big);
  KindLabel->setAlignment(Qt::AlignCenter);

  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // With auto-default off, Enter does not go to whichever button has focus; it goes to
    // PreviewBtn, the one default button.
    b->setAutoDefault(false);
    return b;
  };
  PreviewBtn = button("PreviewBtn", "Print P&review");
  PreviewBtn->setDefault(true);
  PrinterBtn = button("PrinterBtn", "&Printer");
  ViewerBtn = button("ViewerBtn", "Report &Viewer");
  TextFileBtn = button("TextFileBtn", "Te&xt File or Palm File");
  CancelBtn = button("CancelBtn", "&Cancel");

  auto box = [this](const char* name, const char* caption) {
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(name);
    return b;
  };
  FieldNoteBox = box("FieldNoteBox", "Include Fiel&d Notes");
  ItalBox = box("ItalBox", "&Italics");
  BoldBox = box("BoldBox", "&Bold");
  LatinBox = box("LatinBox", "&Latin Names");
  FamilyBox = box("FamilyBox", "&Family Names");
  NoCommentBox = box("NoCommentBox", "&No Comments");

  ColLabel = new QLabel("Nu&mber of Columns", this);
  ColLabel->setObjectName("ColLabel");
  ColCountEdit = new QLineEdit(this);
  ColCountEdit->setObjectName("ColCountEdit");
  ColLabel->setBuddy(ColCountEdit);
  ColUp = Arrow(this, "ColUp", Qt::UpArrow);
  ColDown = Arrow(this, "ColDown", Qt::DownArrow);
  CopiesEdit = new QLineEdit(this);
  CopiesEdit->setObjectName("CopiesEdit");
  CopiesUp = Arrow(this, "CopiesUp", Qt::UpArrow);
  CopiesDown = Arrow(this, "CopiesDown", Qt::DownArrow);
  SizeEdit = new QLineEdit(this);
  SizeEdit->setObjectName("SizeEdit");
  SizeUp = Arrow(this, "SizeUp", Qt::UpArrow);
  SizeDown = Arrow(this, "SizeDown", Qt::DownArrow);

  PortRadio = new QRadioButton("Print P&ortrait", this);
  PortRadio->setObjectName("PortRadio");
  LandRadio = new QRadioButton("Print L&andscape", this);
  LandRadio->setObjectName("LandRadio");

  PageSetList = new QComboBox(this);
  PageSetList->setObjectName("PageSetList");
  // The leading blanks are part of the item text. Index 3 ("Define") is the one whose typed pages
  // ReadControls keeps.
  PageSetList->addItems({" All", " Odd", " Even", " Define"});
  ComplexEdit = new QLineEdit(this);
  ComplexEdit->setObjectName("ComplexEdit");
  ComplexEdit->setToolTip("Ex: 1,2,5-6");
  ComplexEdit->setMaxLength(24);
  // Numbers and page lists: a letter the files cannot hold is not taken;
  // a number is taken whole or not at all.
  for (QLineEdit* edit : {ColCountEdit, CopiesEdit, SizeEdit, ComplexEdit})
    SetTextGateRule(edit, LetterRule::kRefused);
  // Only the three number fields get the whole-number rule; ComplexEdit must still take commas and
  // dashes such as "1,2,5-6".
  for (QLineEdit* edit : {ColCountEdit, CopiesEdit, SizeEdit})
    SetTextGateNumber(edit, kWholeNumberCharacters, "a whole number");

  FontPanel = new QLabel(this);
  FontPanel->setObjectName("FontPanel");
  FontPanel->setFrameShape(QFrame::StyledPanel);
  FontBtn = button("FontBtn", "Fon&t");
  PrinterPanel = new QLabel(this);
  PrinterPanel->setObjectName("PrinterPanel");
  PrinterPanel->setFrameShape(QFrame::StyledPanel);
  // S is the copies' letter, E the printer's; the legend takes G.
  SelectPrinterBtn = button("SelectPrinterBtn", "S&elect Printer");
  LegendBox = box("LegendBox", "&Use Legend");
  LegendBox->setToolTip("Add a legend to the bottom of the report");
  LegendBtn = button("LegendBtn", "Le&gend");
  LegendBtn->setToolTip("Create a legend");
  LegendPanel = new QLabel(this);
  LegendPanel->setObjectName("LegendPanel");
  LegendPanel->setFrameShape(QFrame::StyledPanel);
  LegendPanel->setMinimumWidth(360);

  auto* destinations = new QGroupBox("Print To:", this);
  auto* dest_layout = new QVBoxLayout(destinations);
  for (QPushButton* b : {PreviewBtn, PrinterBtn, ViewerBtn, TextFileBtn}) dest_layout->addWidget(b);
  dest_layout->addStretch();
  dest_layout->addWidget(CancelBtn);

  auto* style = new QGroupBox("Style", this);
  auto* style_layout = new QGridLayout(style);
  style_layout->addWidget(ItalBox, 0, 0);
  style_layout->addWidget(BoldBox, 0, 1);
  style_layout->addWidget(LatinBox, 1, 0);
  style_layout->addWidget(FamilyBox, 1, 1);
  style_layout->addWidget(NoCommentBox, 2, 0);
  style_layout->addWidget(FieldNoteBox, 2, 1);
  style_layout->addWidget(ColLabel, 3, 0);
  style_layout->addWidget(SpinRow(this, ColCountEdit, ColUp, ColDown), 3, 1);

  auto* page = new QGroupBox("Pages", this);
  auto* page_layout = new QGridLayout(page);
  page_layout->addWidget(PortRadio, 0, 0);
  page_layout->addWidget(LandRadio, 0, 1);
  auto* copies_label = new QLabel("Copie&s", this);
  copies_label->setObjectName("CopiesLabel");
  copies_label->setBuddy(CopiesEdit);
  page_layout->addWidget(copies_label, 1, 0);
  page_layout->addWidget(SpinRow(this, CopiesEdit, CopiesUp, CopiesDown), 1, 1);
  auto* pages_label = new QLabel("&Which pages", this);
  pages_label->setObjectName("PageSetLabel");
  pages_label->setBuddy(PageSetList);
  page_layout->addWidget(pages_label, 2, 0);
  page_layout->addWidget(PageSetList, 2, 1);
  page_layout->addWidget(ComplexEdit, 3, 1);

  auto* font = new QGroupBox("Font", this);
  auto* font_layout = new QGridLayout(font);
  font_layout->addWidget(FontPanel, 0, 0, 1, 2);
  font_layout->addWidget(FontBtn, 0, 2);
  auto* size_label = new QLabel("Si&ze", this);
  size_label->setObjectName("SizeLabel");
  size_label->setBuddy(SizeEdit);
  font_layout->addWidget(size_label, 1, 0);
  font_layout->addWidget(SpinRow(this, SizeEdit, SizeUp, SizeDown), 1, 1);

  auto* printer = new QGroupBox("Printer", this);
  auto* printer_layout = new QHBoxLayout(printer);
  printer_layout->addWidget(PrinterPanel, 1);
  printer_layout->addWidget(SelectPrinterBtn);

  auto* legend = new QGroupBox("Legend", this);
  auto* legend_layout = new QHBoxLayout(legend);
  legend_layout->addWidget(LegendBox);
  legend_layout->addWidget(LegendPanel, 1);
  legend_layout->addWidget(LegendBtn);

  auto* left = new QVBoxLayout;
  left->addWidget(style);
  left->addWidget(page);
  left->addWidget(font);
  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addWidget(destinations);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(KindLabel);
  layout->addLayout(middle);
  layout->addWidget(printer);
  layout->addWidget(legend);
  // The width is fixed at 560; the height is whatever the layout asks for.
  resize(560, sizeHint().height());

  connect(PreviewBtn, &QPushButton::clicked, this, [this] { DestinationClick(kToPreview); });
  connect(PrinterBtn, &QPushButton::clicked, this, [this] { DestinationClick(kToPrinter); });
  connect(ViewerBtn, &QPushButton::clicked, this, [this] { DestinationClick(kToViewer); });
  connect(TextFileBtn, &QPushButton::clicked, this, [this] { DestinationClick(kToTextFile); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Each arrow passes its field's text to SpinStep with the field's default, limits and step, and
  // writes the answer back into the field.
  auto spin = [this](QToolButton* b, QLineEdit* edit, int fallback, int min, int max, int step) {
    connect(b, &QToolButton::clicked, this,
            [=] { edit->setText(Q(SpinStep(ToCp1252(edit->text()), fallback, min, max, step))); });
  };
  // Columns default to 3 within 1 to 8, copies to 1 within 1 to 99, and font size to 10 within 4
  // to 24.
  spin(ColUp, ColCountEdit, 3, 1, 8, 1);
  spin(ColDown, ColCountEdit, 3, 1, 8, -1);
  spin(CopiesUp, CopiesEdit, 1, 1, 99, 1);
  spin(CopiesDown, CopiesEdit, 1, 1, 99, -1);
  spin(SizeUp, SizeEdit, 10, 4, 24, 1);
  spin(SizeDown, SizeEdit, 10, 4, 24, -1);
  // A number out of a field's range is told under the field as it is typed
  // (one too large at once, one too small once the field is left), with the
  // default that stands in for it: never replaced without a word.
  for (QLineEdit* edit : {ColCountEdit, CopiesEdit, SizeEdit}) {
    // textEdited fires only for the user's keystrokes, so setText from ShowControls or the arrows
    // raises no notice; editingFinished checks again with typing false.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { TellNumber(edit, true); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { TellNumber(edit, false); });
  }
  // Keeps Landscape the opposite of Portrait even when Portrait is changed by code.
  connect(PortRadio, &QRadioButton::toggled, this, [this](bool on) { LandRadio->setChecked(!on); });
  // activated fires only on a user's choice, not on setCurrentIndex, so ShowControls does not
  // reset the defined pages. The state decides whether the page list is editable and what it
  // shows.
  connect(PageSetList, &QComboBox::activated, this, [this](int index) {
    state_.ChoosePageSet(index);
    ComplexEdit->setEnabled(state_.defined_enabled);
    ComplexEdit->setText(Q(state_.defined_pages));
    if (state_.defined_enabled) ComplexEdit->setFocus();
  });
  connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
  connect(LegendBtn, &QPushButton::clicked, this, [this] { LegendBtnClick(); });
  connect(LegendBox, &QCheckBox::clicked, this, [this] { LegendBoxClick(); });
  connect(SelectPrinterBtn, &QPushButton::clicked, this, [this] { SelectPrinterClick(); });

  // The panel starts on the system default printer; SelectPrinterClick replaces it with the
  // printer the user picks.
  const QPrinterInfo current = QPrinterInfo::defaultPrinter();
  PrinterPanel->setText(
      " " + (current.isNull() ? QString("(no printer set up)") : current.printerName()));
  // Fills the controls from the shared state, so a reused state shows its last choices from the
  // start.
  ShowControls();
}

TPrintOptForm::~TPrintOptForm() {
  // A field that loses the keys as the window goes tells nothing.
  for (QLineEdit* edit : {ColCountEdit, CopiesEdit, SizeEdit})
    disconnect(edit, nullptr, this, nullptr);
}

void TPrintOptForm::ShowControls() {
  // The font is named as the face it prints in, whatever name it was stored under.
  state_.controls.font_panel = " " + PrintedFontFamily(TrimBlanks(state_.controls.font_panel));
  const PrintPrefControls& c = state_.controls;
  ColCountEdit->setText(Q(c.columns));
  LatinBox->setChecked(c.latin);
  ItalBox->setChecked(c.italics);
  BoldBox->setChecked(c.bold);
  FamilyBox->setChecked(c.family);
  NoCommentBox->setChecked(c.no_comments);
  LandRadio->setChecked(c.landscape);
  PortRadio->setChecked(!c.landscape);
  FieldNoteBox->setChecked(c.field_notes);
  FontPanel->setText(Q(c.font_panel));
  SizeEdit->setText(Q(c.size));
  CopiesEdit->setText(Q(c.copies));
  PageSetList->setCurrentIndex(state_.page_set);
  ComplexEdit->setEnabled(state_.defined_enabled);
  ComplexEdit->setText(Q(state_.defined_pages));
  ShowLegendPanel();
}

// Number fields are copied as raw text with no check; state_.Fill later puts defaults in place of
// unreadable numbers.
void TPrintOptForm::ReadControls() {
  PrintPrefControls& c = state_.controls;
  c.columns = ToCp1252(ColCountEdit->text());
  c.latin = LatinBox->isChecked();
  c.italics = ItalBox->isChecked();
  c.bold = BoldBox->isChecked();
  c.family = FamilyBox->isChecked();
  c.no_comments = NoCommentBox->isChecked();
  c.landscape = LandRadio->isChecked();
  c.field_notes = FieldNoteBox->isChecked();
  c.font_panel = ToCp1252(FontPanel->text());
  c.size = ToCp1252(SizeEdit->text());
  c.copies = ToCp1252(CopiesEdit->text());
  state_.page_set = PageSetList->currentIndex();
  // Typed pages are kept only while "Define" is chosen, so picking All, Odd or Even does not wipe
  // an earlier page list.
  if (state_.page_set == 3) state_.defined_pages = ToCp1252(ComplexEdit->text());
}

// Changes only whether each control can be used; checks and texts stay as the state set them.
void TPrintOptForm::EnableFor(int kind) {
  const PrintOptEnables e = PrintOptionsEnables(kind);
  FieldNoteBox->setEnabled(e.field_notes);
  ViewerBtn->setEnabled(e.viewer);
  // The text files of reports come with their writers.
  TextFileBtn->setEnabled(e.text_file && state_.text_files_available);
  // Only the exact caption "Text File or Palm File" keeps the Palm wording; every other caption
  // shows the ASCII one.
  TextFileBtn->setText(e.text_caption == "Text File or Palm File" ? "Te&xt File or Palm File"
                                                                  : "Te&xt (ASCII) File");
  ItalBox->setEnabled(e.italics);
  BoldBox->setEnabled(e.bold);
  LatinBox->setEnabled(e.latin);
  FamilyBox->setEnabled(e.family);
  // A mixed list of label, edit and tool buttons needs the explicit QWidget* initializer_list.
  for (QWidget* w : std::initializer_list<QWidget*>{ColLabel, ColCountEdit, ColUp, ColDown})
    w->setEnabled(e.columns);
  NoCommentBox->setEnabled(e.no_comments);
}

void TPrintOptForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Deferred to the next event-loop turn so that the button's global position is read after the
  // window has been placed; the pointer then lands on Print Preview.
  QTimer::singleShot(0, this, [this] {
    QCursor::setPos(PreviewBtn->mapToGlobal(PreviewBtn->rect().center()));
    PreviewBtn->setFocus();
  });
}

bool TPrintOptForm::GetPrintOptions(int kind, const std::string& checklist_name,
                                    PrintOptType& options, int count_asked) {
  kind_ = kind;
  EnableFor(kind);
  KindLabel->setText(Q(ReportKindLabel(kind, checklist_name, count_asked)));
  state_.Activate();
  ShowControls();
  // Only DestinationClick sets chosen_, so Cancel, Escape or closing the window all leave it false
  // and the options untouched.
  chosen_ = false;
  exec();
  if (!chosen_) return false;
  ReadControls();
  options = state_.Fill(kind, destination_);
  ShowControls();  // the edits show the defaults that replaced unreadable numbers
  return true;
}

// Any edit other than the columns and copies fields is treated as the font size.
PrintNumber TPrintOptForm::NumberOf(const QLineEdit* edit) const {
  return edit == ColCountEdit ? PrintNumber::kColumns
         : edit == CopiesEdit ? PrintNumber::kCopies
                              : PrintNumber::kFontSize;
}

bool TPrintOptForm::TellNumber(QLineEdit* edit, bool typing) {
  // Returns true when a notice was shown; told_ keeps the text this form put on each field.
  const QString notice = Q(PrintNumberNotice(NumberOf(edit), ToCp1252(edit->text()), typing));
  if (!notice.isEmpty()) {
    ShowTextGateNotice(edit, notice);
    told_[edit] = notice;
    return true;
  }
  // The field's own notice of a number out of range goes with the number.
  if (TextGateNotice(edit) == told_.value(edit)) HideTextGateNotice(edit);
  told_.remove(edit);
  return false;
}

// A refusal is shown and the dialog stays open with no destination set; otherwise the destination
// is recorded before accept() ends exec().
void TPrintOptForm::DestinationClick(PrintDestination destination) {
  const std::string refusal = DestinationRefusal(kind_, destination);
  if (!refusal.empty()) {
    ui_.ShowMess(refusal);
    return;
  }
  // When the printer check answers false, the dialog stays open with nothing chosen.
  if (destination == kToPrinter && !printer_check_.PrintMayClose()) return;
  destination_ = destination;
  chosen_ = true;
  accept();
}

// The dialog opens on the panel's face (its leading blank trimmed) and the size field's number.
// Text that is not a whole number, such as "abc", gives 10, and 500 is clamped to 200. Both fields
// change only when the dialog ends with OK.
void TPrintOptForm::FontBtnClick() {
  bool ok = false;
  QFont start(FontPanel->text().trimmed());
  int size = 10;
  if (!WholeNumber(ToCp1252(SizeEdit->text()), size)) size = 10;
  start.setPointSize(std::clamp(size, 1, 200));
  const QFont chosen = QFontDialog::getFont(&ok, start, this, "Font");
  if (!ok) return;
  FontPanel->setText(" " + Q(PrintedFontFamily(ToCp1252(chosen.family()))));
  SizeEdit->setText(QString::number(chosen.pointSize()));
}

void TPrintOptForm::ShowLegendPanel() {
  LegendBox->setChecked(state_.UseLegend);
  LegendPanel->setText(Q(state_.Legend));
  LegendPanel->setToolTip(Q(state_.Legend));
  QPalette palette = LegendPanel->palette();
  // A legend that is not in use is shown in grey (0x808080) instead of black.
  palette.setColor(QPalette::WindowText, state_.UseLegend ? Qt::black : QColor(0x808080));
  LegendPanel->setPalette(palette);
}

void TPrintOptForm::LegendBtnClick() {
  // When the hook is set, it stands in for the legend dialog; either way the legend is edited in
  // the state in place.
  if (EditLegendHook)
    EditLegendHook(state_.Legend);
  else
    EditLegend(state_.Legend, this);
  ShowLegendPanel();
}

void TPrintOptForm::LegendBoxClick() {
  // Ticking the box with no legend yet opens the editor first. UseLegend still follows the box if
  // the editor leaves the legend empty.
  if (LegendBox->isChecked() && state_.Legend.empty()) {
    if (EditLegendHook)
      EditLegendHook(state_.Legend);
    else
      EditLegend(state_.Legend, this);
  }
  state_.UseLegend = LegendBox->isChecked();
  ShowLegendPanel();
}

void TPrintOptForm::SelectPrinterClick() {
  // With no printer installed, nothing changes beyond the message.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    ui_.ShowMess(
        "No printer is set up on this system; Print Preview and its PDF button need none.");
    return;
  }
  QPrinter printer;
  printer.setPageOrientation(LandRadio->isChecked() ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
  int copies = 1;
  // An unreadable copy count is reset to 1 both in the dialog and in the field before the count is
  // clamped to 1 through 99.
  if (!WholeNumber(ToCp1252(CopiesEdit->text()), copies)) {
    copies = 1;
    CopiesEdit->setText("1");
  }
  printer.setCopyCount(std::clamp(copies, 1, 99));
  QPrintDialog dialog(&printer, this);
  // On cancel, orientation, copies and printer all stay as they were.
  if (dialog.exec() != QDialog::Accepted) {
    ui_.ShowMess("Setup cancelled");
    return;
  }
  // The orientation and copy count the user set in the system dialog are copied back into the
  // options.
  const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  LandRadio->setChecked(landscape);
  PortRadio->setChecked(!landscape);
  CopiesEdit->setText(QString::number(printer.copyCount()));
  PrinterPanel->setText(" " + printer.printerName());
  // toStdString yields UTF-8, unlike the cp1252 conversion used for the other fields.
  selected_printer = printer.printerName().toStdString();
}

}  // namespace quillo
