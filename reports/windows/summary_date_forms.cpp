/*
 * Two small modal dialogs. TSmDateForm asks for one summary date value. The rules for each mode
 * come from the summary-date functions: the instruction, the offered value, its length, the filter
 * on typed text, the spin steps, the acceptance test and the hint. The form only shows their
 * results. AskSummaryDates runs it with today's year2 and returns what OK accepted. TDayCountForm
 * asks for the number of days in a trip spreadsheet and a dots option; while the number is
 * refused, it shows CheckDayCount's message and stays open.
 */
#include "reports/windows/summary_date_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/rules/dates.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"
#include "reports/summary_dates.h"

namespace quillo {

TSmDateForm::TSmDateForm(int mode, int offered, int today_year2, bool large_fonts, QWidget* parent)
    : QDialog(parent), mode_(mode) {
  setObjectName("SmDateForm");
  setWindowTitle("Date Entry");
  const SummaryDateMode& m = SummaryDateModeOf(mode);
  // The mode's instruction is read as Latin-1 text and shown in a read-only field that takes no
  // focus.
  InstEdit = new QLineEdit(QString::fromLatin1(m.instruction), this);
  InstEdit->setObjectName("InstEdit");
  InstEdit->setReadOnly(true);
  InstEdit->setFocusPolicy(Qt::NoFocus);
  // The starting value comes from the offered value and today's year2, as formatted for the mode.
  SmDateEdit =
      new QLineEdit(QString::fromStdString(SummaryDateOffer(mode, offered, today_year2)), this);
  SmDateEdit->setObjectName("SmDateEdit");
  SmDateEdit->setMaxLength(SummaryDateLength(mode));
  // Letters are refused as they are typed, and the field is gated to whole-number characters.
  SetTextGateRule(SmDateEdit, LetterRule::kRefused);
  SetTextGateNumber(SmDateEdit, kWholeNumberCharacters, "a whole number");
  // The year mode gets a wider field.
  SmDateEdit->setFixedWidth(mode == kSummaryYearMode ? 80 : 60);
  SmDateEdit->setAlignment(Qt::AlignCenter);
  QFont big = SmDateEdit->font();
  big.setPointSize(big.pointSize() + 6);
  SmDateEdit->setFont(big);
  SpinUp = new QToolButton(this);
  SpinUp->setObjectName("SpinUp");
  SpinUp->setArrowType(Qt::UpArrow);
  SpinDown = new QToolButton(this);
  SpinDown->setObjectName("SpinDown");
  SpinDown->setArrowType(Qt::DownArrow);
  ErrLabel = new QLabel(this);
  ErrLabel->setObjectName("ErrLabel");
  ErrLabel->setAlignment(Qt::AlignCenter);
  // Auto-fill lets the background colour set in ShowHint show.
  ErrLabel->setAutoFillBackground(true);
  ErrLabel->setMinimumHeight(24);
  OKBtn = new QPushButton("  &OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");

  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(SpinUp);
  spin->addWidget(SpinDown);
  auto* number = new QHBoxLayout;
  number->addStretch();
  number->addWidget(SmDateEdit);
  number->addLayout(spin);
  number->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(InstEdit);
  layout->addStretch();
  layout->addLayout(number);
  layout->addStretch();
  layout->addWidget(ErrLabel);
  layout->addLayout(buttons);
  setFixedSize(269, 249);

  connect(SmDateEdit, &QLineEdit::textChanged, this, [this] { TextChanged(); });
  connect(SpinUp, &QToolButton::clicked, this, [this] { SpinUpClick(); });
  connect(SpinDown, &QToolButton::clicked, this, [this] { SpinDownClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  if (large_fonts) ApplyLargeFont(this);
  // The form starts with an empty hint in the button colour.
  ShowHint(false);
}

void TSmDateForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SmDateEdit->setFocus();
  // All the text is selected, so typing replaces the offered value.
  SmDateEdit->selectAll();
}

void TSmDateForm::ShowHint(bool shown) {
  const std::string hint = SummaryDateHint(mode_, SmDateEdit->text().toStdString());
  ErrLabel->setText(shown ? QString::fromStdString(hint) : QString());
  QPalette p = ErrLabel->palette();
  // When shown, the hint sits on the base colour so it stands out; when hidden, the label takes
  // the button colour.
  p.setColor(QPalette::Window, palette().color(shown ? QPalette::Base : QPalette::Button));
  ErrLabel->setPalette(p);
}

void TSmDateForm::TextChanged() {
  // setText below emits textChanged again; the flag makes that second call return at once.
  if (filtering_) return;
  const std::string text = SmDateEdit->text().toStdString();
  const std::string kept = FilterSummaryDateText(text);
  // Text that is already acceptable is left as typed, and no setText is made.
  if (kept == text) return;
  filtering_ = true;
  SmDateEdit->setText(QString::fromStdString(kept));
  filtering_ = false;
}

void TSmDateForm::OKBtnClick() {
  const std::optional<int> n = AcceptSummaryDate(mode_, SmDateEdit->text().toStdString());
  // A refused value keeps the dialog open and shows the mode's hint for that text.
  if (!n) {
    ShowHint(true);
    return;
  }
  result_ = n;
  accept();
}

void TSmDateForm::CancelBtnClick() {
  // Cancel clears any stored value, so Result reads empty afterwards.
  result_.reset();
  reject();
}

void TSmDateForm::Spin(bool up) {
  // SpinSummaryDate works out the next or previous value and whether its hint should show. The
  // text is replaced and selected, so typing overwrites it.
  const SpinOutcome outcome = SpinSummaryDate(mode_, SmDateEdit->text().toStdString(), up);
  SmDateEdit->setText(QString::fromStdString(outcome.text));
  SmDateEdit->selectAll();
  ShowHint(outcome.hint);
}

std::optional<int> AskSummaryDates(int mode, int offered, bool large_fonts, QWidget* parent) {
  DateRecType today;
  MakeTodayRec(today);
  TSmDateForm form(mode, offered, today.year2, large_fonts, parent);
  // The exec result is unused; the caller gets whatever Result holds.
  form.exec();
  return form.Result();
}

TDayCountForm::TDayCountForm(UiServices& ui, bool dots, bool large_fonts, QWidget* parent)
    : QDialog(parent), ui_(ui) {
  setObjectName("DayCountForm");
  setWindowTitle("Spreadsheet Day Count");
  Label1 = new QLabel("How many days in this trip spreadsheet?", this);
  Label2 = new QLabel("Enter any number from 1 to 12", this);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  // Starts at 12, takes at most two characters, and refuses letters.
  Edit1 = new QLineEdit("12", this);
  Edit1->setObjectName("Edit1");
  Edit1->setMaxLength(2);
  SetTextGateRule(Edit1, LetterRule::kRefused);
  SetTextGateNumber(Edit1, kWholeNumberCharacters, "a whole number");
  Edit1->setFixedWidth(60);
  Edit1->setAlignment(Qt::AlignCenter);
  DotsBox = new QCheckBox("Use &Dots and X's for\nPreview and Printer", this);
  DotsBox->setObjectName("DotsBox");
  DotsBox->setChecked(dots);
  DotsBox->setStyleSheet("QCheckBox { background: yellow; padding: 6px; }");
  OKBtn = new QPushButton(" &OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");

  auto* edit_row = new QHBoxLayout;
  edit_row->addStretch();
  edit_row->addWidget(Edit1);
  edit_row->addStretch();
  auto* dots_row = new QHBoxLayout;
  dots_row->addStretch();
  dots_row->addWidget(DotsBox);
  dots_row->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1, 0, Qt::AlignHCenter);
  layout->addWidget(Label2, 0, Qt::AlignHCenter);
  layout->addLayout(edit_row);
  layout->addLayout(dots_row);
  layout->addStretch();
  layout->addLayout(buttons);
  resize(435, 291);

  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // Enter in the edit also runs the OK check.
  connect(Edit1, &QLineEdit::returnPressed, this, [this] { OKBtnClick(); });
  if (large_fonts) ApplyLargeFont(this);
}

void TDayCountForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Edit1->setFocus();
  Edit1->selectAll();
}

bool TDayCountForm::Dots() const {
  return DotsBox->isChecked();
}

void TDayCountForm::OKBtnClick() {
  const DayCountOutcome outcome = CheckDayCount(Edit1->text().toStdString());
  // Zero days means the number was refused. The message is shown, the edit is emptied when the
  // outcome asks for it, and the dialog stays open.
  if (outcome.days == 0) {
    ui_.ShowInfo(outcome.message);
    if (outcome.clear) Edit1->clear();
    return;
  }
  // Set only when CheckDayCount accepts a number.
  result_ = outcome.days;
  accept();
}

void TDayCountForm::CancelBtnClick() {
  // 0 marks a cancel, since an accepted count is never zero.
  result_ = 0;
  reject();
}

}  // namespace quillo
