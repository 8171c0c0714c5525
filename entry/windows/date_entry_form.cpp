/*
 * Builds the date dialog over a DateEntry model and keeps the two in step. The edit spins and the
 * arrow and Enter keys first copy the typed texts into the model (PushEdits), call the matching
 * model step, then repaint every control from the model (Refresh). The calendar-side controls move
 * focus to the calendar before their step. The event filter watches focus on the three edits: it
 * tells the model which field is entered, and runs the model's exit check when one is left,
 * sending focus back if the check fails; skip_exit_ and closing_ hold that check off while the
 * form itself moves focus or closes. QtDateEntry::GetDateEntry builds the model from the mode, the
 * record and the work date, runs the dialog modally and lets SettleDateEntry turn the model's
 * outcome into the result.
 */
#include "entry/windows/date_entry_form.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ui/ui_services.h"
#include "entry/windows/up_down_button.h"
#include "platform/context_help.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// Shared shape of the month, day and year edits: at most two characters, centred, with the text
// gate refusing letters; the constructor widens the year edit afterwards.
QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(2);
  // Numbers: a letter the files cannot hold is not taken.
  SetTextGateRule(edit, LetterRule::kRefused);
  edit->setFixedWidth(34);
  edit->setAlignment(Qt::AlignCenter);
  return edit;
}

QLabel* MakePanel(QWidget* parent, const char* name, int width) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignCenter);
  panel->setMinimumWidth(width);
  return panel;
}

// Quick-pick buttons are checkable so Refresh can show the model's month and year state as
// pressed. They take no focus, so a click never pulls focus off an edit and never sets off that
// edit's exit check.
QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setCheckable(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(30, 24);
  return button;
}

}  // namespace

TDateEntryForm::TDateEntryForm(UiServices& ui, DateEntry& entry, bool date_ok_focus,
                               QWidget* parent)
    : QDialog(parent), ui_(ui), entry_(entry), date_ok_focus_(date_ok_focus) {
  setObjectName("DateEntryForm");
  // Title bar only, with no close button, so the window closes through OK, Ditto, Cancel, Escape
  // or reject.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromStdString(entry.caption()));

  MonthEdit = MakeEdit(this, "MonthEdit");
  DayEdit = MakeEdit(this, "DayEdit");
  YearEdit = MakeEdit(this, "YearEdit");
  // The year may be typed in full (2023) as well as in two digits.
  YearEdit->setMaxLength(4);
  YearEdit->setFixedWidth(44);
  MonthSpin = new UpDownButton("MonthSpin", this);
  DaySpin = new UpDownButton("DaySpin", this);
  YearSpin = new UpDownButton("YearSpin", this);
  // The form filters these edits' key and focus events; see eventFilter.
  for (QLineEdit* edit : {MonthEdit, DayEdit, YearEdit}) edit->installEventFilter(this);

  DateOKButton = new QPushButton("  &OK", this);
  DateOKButton->setObjectName("DateOKButton");
  // Like the other two buttons, OK takes no focus, so clicking it leaves focus on the edit being
  // typed in and the edit's exit check does not run before Accept.
  DateOKButton->setFocusPolicy(Qt::NoFocus);
  DittoBtn = new QPushButton("\"", this);
  DittoBtn->setObjectName("DittoBtn");
  DittoBtn->setToolTip("Repeat Start Date and Close");
  DittoBtn->setFixedWidth(32);
  DittoBtn->setFocusPolicy(Qt::NoFocus);
  CancelButton = new QPushButton(this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  CancelButton->setToolTip("Cancel");
  CancelButton->setFocusPolicy(Qt::NoFocus);
  // No button becomes default merely by taking focus. OK is the default only when date_ok_focus_
  // is set, which matches HandleKey sending Enter straight to DateOKButtonClick in that case.
  for (QPushButton* button : {DateOKButton, DittoBtn, CancelButton}) button->setAutoDefault(false);
  DateOKButton->setDefault(date_ok_focus_);

  BadDatePanel = MakePanel(this, "BadDatePanel", 150);
  BadDatePanel->setAutoFillBackground(true);

  // The exclusive group uses the month numbers 1 to 12 as ids, so idClicked hands the month
  // straight to MonthButton; the button captioned 3 sends 3.
  auto* months = new QButtonGroup(this);
  months->setExclusive(true);
  for (int k = 0; k < 12; ++k) {
    MonthButtons[k] =
        MakeSpeedButton(this, QString("SpeedButton%1").arg(k + 1), QString::number(k + 1));
    months->addButton(MonthButtons[k], k + 1);
  }
  ThisYrBtn = MakeSpeedButton(this, "ThisYrBtn", QString());
  LastYrBtn = MakeSpeedButton(this, "LastYrBtn", QString());
  CMonthPanel = MakePanel(this, "CMonthPanel", 90);
  CMonthSpin = new UpDownButton("CMonthSpin", this);
  CYearPanel = MakePanel(this, "CYearPanel", 50);
  CYearSpin = new UpDownButton("CYearSpin", this);

  Cal = new QCalendarWidget(this);
  Cal->setObjectName("Cal");
  Cal->setFirstDayOfWeek(Qt::Sunday);
  Cal->setNavigationBarVisible(false);
  Cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Cal->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  // The calendar cannot be moved outside the years kFirstYear to kLastYear.
  Cal->setDateRange(QDate(kFirstYear, 1, 1), QDate(kLastYear, 12, 31));
  Cal->setFocusPolicy(Qt::ClickFocus);
  // The calendar's inner view is what receives keys, so the filter goes on it too. Up, Down, Enter
  // and Escape then do the same there as in the edits, rather than moving the calendar's
  // selection.
  if (auto* view = Cal->findChild<QAbstractItemView*>()) {
    view->setFocusPolicy(Qt::ClickFocus);
    view->installEventFilter(this);
  }
  Cal->setMinimumSize(260, 170);

  // Pushing the typed texts first makes the model step from what is on screen, not from its last
  // copy.
  connect(MonthSpin, &UpDownButton::clicked, this, [this](bool up) {
    PushEdits();
    entry_.MonthSpin(up);
    Refresh();
  });
  connect(DaySpin, &UpDownButton::clicked, this, [this](bool up) {
    PushEdits();
    entry_.DaySpin(up);
    Refresh();
  });
  connect(YearSpin, &UpDownButton::clicked, this, [this](bool up) {
    PushEdits();
    entry_.YearSpin(up);
    Refresh();
  });
  // Giving the calendar focus first makes a focused edit lose focus, so that edit's exit check
  // runs on its typed text before the calendar step.
  connect(CMonthSpin, &UpDownButton::clicked, this, [this](bool up) {
    Cal->setFocus();
    entry_.CMonthSpin(up);
    Refresh();
  });
  connect(CYearSpin, &UpDownButton::clicked, this, [this](bool up) {
    Cal->setFocus();
    entry_.CYearSpin(up);
    Refresh();
  });
  connect(months, &QButtonGroup::idClicked, this, [this](int month) {
    Cal->setFocus();
    entry_.MonthButton(month);
    Refresh();
  });
  connect(ThisYrBtn, &QToolButton::clicked, this, [this] {
    Cal->setFocus();
    entry_.ThisYrBtnClick();
    Refresh();
  });
  connect(LastYrBtn, &QToolButton::clicked, this, [this] {
    Cal->setFocus();
    entry_.LastYrBtnClick();
    Refresh();
  });
  // Refresh blocks the calendar's signals while it sets the date, so only a user's pick arrives
  // here.
  connect(Cal, &QCalendarWidget::selectionChanged, this, [this] { CalChange(); });
  // A double-click on a day accepts the date as OK would.
  connect(Cal, &QCalendarWidget::activated, this, [this] { CalDblClick(); });
  connect(DateOKButton, &QPushButton::clicked, this, [this] { DateOKButtonClick(); });
  connect(DittoBtn, &QPushButton::clicked, this, [this] { DittoBtnClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

  // Left: the three edits with their spins, the status line and the buttons.
  auto* edits = new QGridLayout;
  edits->setHorizontalSpacing(2);
  const std::array<QLineEdit*, 3> edit_list = {MonthEdit, DayEdit, YearEdit};
  const std::array<UpDownButton*, 3> spin_list = {MonthSpin, DaySpin, YearSpin};
  const std::array<const char*, 3> labels = {"Month", "Day", "Year"};
  // Each label spans its edit's and spin's columns 2k and 2k+1 in row 0; the edit and spin sit
  // below it in row 1.
  for (int k = 0; k < 3; ++k) {
    auto* label = new QLabel(labels[k], this);
    label->setBuddy(edit_list[k]);
    edits->addWidget(label, 0, 2 * k, 1, 2);
    edits->addWidget(edit_list[k], 1, 2 * k);
    edits->addWidget(spin_list[k], 1, 2 * k + 1);
    edits->setColumnMinimumWidth(2 * k + 1, 26);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DateOKButton, 1);
  buttons->addWidget(DittoBtn);
  buttons->addWidget(CancelButton);
  auto* left = new QVBoxLayout;
  left->addLayout(edits);
  left->addWidget(BadDatePanel);
  left->addStretch();
  left->addLayout(buttons);

  // Right: month buttons, year buttons, the calendar's month and year.
  auto* month_grid = new QGridLayout;
  month_grid->setSpacing(1);
  // Months fill two rows of six: button k goes to row k/6, column k%6, so month 8 (k = 7) lands in
  // row 1, column 1. Column 6 holds the this-year and last-year buttons.
  for (int k = 0; k < 12; ++k) month_grid->addWidget(MonthButtons[k], k / 6, k % 6);
  month_grid->addWidget(ThisYrBtn, 0, 6);
  month_grid->addWidget(LastYrBtn, 1, 6);
  auto* panels = new QHBoxLayout;
  panels->addWidget(CMonthPanel, 1);
  panels->addWidget(CMonthSpin);
  panels->addSpacing(8);
  panels->addWidget(CYearPanel);
  panels->addWidget(CYearSpin);
  auto* right = new QVBoxLayout;
  right->addLayout(month_grid);
  right->addLayout(panels);
  right->addWidget(Cal, 1);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addSpacing(8);
  layout->addLayout(right, 1);
  setTabOrder(MonthEdit, DayEdit);
  setTabOrder(DayEdit, YearEdit);

  // Repeating the start date only makes sense when an ending date is asked for.
  DittoBtn->setVisible(entry.mode() == kEndingDate);
  FormActivate();
}

void TDateEntryForm::FormActivate() {
  // Sets the large font when chosen, takes the two year captions from the model and repaints
  // everything.
  if (ui_.LargeFonts) ApplyLargeFont(this);
  ThisYrBtn->setText(QString::fromStdString(entry_.ThisYearCaption()));
  LastYrBtn->setText(QString::fromStdString(entry_.LastYearCaption()));
  Refresh();
}

void TDateEntryForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each opening starts at the month field with its text selected.
  MoveToField(DateField::kMonth);
  entry_.EnterField(DateField::kMonth);
  MonthEdit->selectAll();
  PointAt(DateOKButton);
}

QLineEdit* TDateEntryForm::EditOf(DateField field) const {
  switch (field) {
    case DateField::kMonth:
      return MonthEdit;
    case DateField::kDay:
      return DayEdit;
    case DateField::kYear:
      return YearEdit;
  }
  // Fallback for any value outside the three cases.
  return MonthEdit;
}

void TDateEntryForm::PushEdits() {
  entry_.month_edit = MonthEdit->text().toStdString();
  entry_.day_edit = DayEdit->text().toStdString();
  // Refresh clears the Day edit's modified flag, so this tells the model whether the user typed
  // the day or it still shows the calendar's day.
  entry_.day_edit_typed = DayEdit->isModified();
  entry_.year_edit = YearEdit->text().toStdString();
}

void TDateEntryForm::Refresh() {
  auto show = [](QLineEdit* edit, const std::string& text) {
    QString shown = QString::fromStdString(text);
    // Only a changed text is set, so an edit that already matches keeps its cursor and selection.
    if (edit->text() != shown) edit->setText(shown);
  };
  show(MonthEdit, entry_.month_edit);
  show(DayEdit, entry_.day_edit);
  show(YearEdit, entry_.year_edit);
  // From here the Day edit shows the calendar's day until the user types.
  DayEdit->setModified(false);
  {
    // Without the blocker, setting the date would emit selectionChanged and run CalChange and
    // Refresh again.
    QSignalBlocker block(Cal);
    Cal->setCurrentPage(entry_.year(), entry_.month());
    Cal->setSelectedDate(QDate(entry_.year(), entry_.month(), entry_.day()));
  }
  // month() is used as a 1-based index: month 12 checks MonthButtons[11].
  MonthButtons[entry_.month() - 1]->setChecked(true);
  ThisYrBtn->setChecked(entry_.ThisYearDown());
  LastYrBtn->setChecked(entry_.LastYearDown());
  CMonthPanel->setText(MonthNames[entry_.month() - 1]);
  CYearPanel->setText(QString::number(entry_.year()));
  BadDatePanel->setText(QString::fromStdString(entry_.status()));
  // The status panel is painted with the button colour by default, the base colour for kWindow and
  // yellow for kYellow; autoFillBackground makes the Window role show.
  QPalette palette = BadDatePanel->palette();
  QColor colour = palette.color(QPalette::Button);
  if (entry_.status_colour() == StatusColour::kWindow) colour = palette.color(QPalette::Base);
  if (entry_.status_colour() == StatusColour::kYellow) colour = Qt::yellow;
  palette.setColor(QPalette::Window, colour);
  BadDatePanel->setPalette(palette);
}

void TDateEntryForm::MoveToField(DateField field) {
  // The flag is cleared right after setFocus, so it only covers the focus events sent during that
  // call.
  skip_exit_ = true;
  QLineEdit* edit = EditOf(field);
  edit->setFocus();
  edit->selectAll();
  skip_exit_ = false;
}

void TDateEntryForm::CalChange() {
  QDate date = Cal->selectedDate();
  // The calendar's pick goes into the model, and Refresh then rewrites the three edits from it.
  entry_.CalChange(date.year(), date.month(), date.day());
  Refresh();
}

void TDateEntryForm::CalDblClick() {
  Cal->setFocus();
  DateOKButtonClick();
}

void TDateEntryForm::DateOKButtonClick() {
  // When Accept refuses, the form stays open with focus on the field the model names as current.
  // closing_ is set before accept so that the focus loss during closing runs no exit check.
  PushEdits();
  if (!entry_.Accept(ui_)) {
    Refresh();
    MoveToField(entry_.current_field);
    return;
  }
  Refresh();
  closing_ = true;
  accept();
}

void TDateEntryForm::DittoBtnClick() {
  // No Accept check here: the model's Ditto alone decides the result.
  entry_.Ditto();
  closing_ = true;
  accept();
}

void TDateEntryForm::CancelButtonClick() {
  entry_.Cancel();
  closing_ = true;
  // Calls the base reject, because this class's reject override calls CancelButtonClick and would
  // otherwise recurse.
  QDialog::reject();
}

// Returns true when the key was used. Down calls ArrowKey(true) and Up calls ArrowKey(false).
// Enter acts as OK when date_ok_focus_ is set; otherwise the model's EnterKey either finishes the
// entry or names the field to move to.
bool TDateEntryForm::HandleKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      PushEdits();
      entry_.ArrowKey(key == Qt::Key_Down);
      Refresh();
      MoveToField(entry_.current_field);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (date_ok_focus_) {
        DateOKButtonClick();
        return true;
      }
      PushEdits();
      if (entry_.EnterKey(ui_)) {
        Refresh();
        closing_ = true;
        accept();
        return true;
      }
      Refresh();
      MoveToField(entry_.current_field);
      return true;
    case Qt::Key_Escape:
      CancelButtonClick();
      return true;
    default:
      return false;
  }
}

bool TDateEntryForm::eventFilter(QObject* watched, QEvent* event) {
  // Key presses are handled for every watched object, the edits and the calendar view; focus
  // events only for the edits.
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (event->type() == QEvent::KeyPress) {
    if (HandleKey(static_cast<QKeyEvent*>(event)->key())) return true;
  } else if (edit && event->type() == QEvent::FocusIn) {
    // The model learns the entered field at once, while selecting its text waits for the next turn
    // of the event loop.
    entry_.EnterField(edit == MonthEdit ? DateField::kMonth
                      : edit == DayEdit ? DateField::kDay
                                        : DateField::kYear);
    // Never over digits typed meanwhile, which the next digit would replace.
    QTimer::singleShot(0, edit, [edit, shown = edit->text()] {
      if (edit->text() == shown) edit->selectAll();
    });
  } else if (edit && event->type() == QEvent::FocusOut && !skip_exit_ && !closing_) {
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus lost to another window or to a popup does not leave the field, so the exit check waits
    // for a move within the form.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      DateField field = edit == MonthEdit ? DateField::kMonth
                        : edit == DayEdit ? DateField::kDay
                                          : DateField::kYear;
      PushEdits();
      bool passed = entry_.FieldExit(field);
      Refresh();
      // After a failed check the model is put back at the field, and focus returns to it on the
      // next turn of the event loop, once the focus change under way has finished.
      if (!passed) {
        entry_.EnterField(field);
        QTimer::singleShot(0, this, [this, field] { MoveToField(field); });
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// exec's result is not used. The outcome, a cancel included, is held in the model, and
// SettleDateEntry turns it into the code, the record and the return value. A notice from the model
// is shown before the window opens.
bool QtDateEntry::GetDateEntry(DateCodeType& code, DateRecType& record, uint8_t mode) {
  DateEntry entry(mode, record, dates_.WorkDateRec);
  if (!entry.notice().empty()) ui_.ShowInfo(entry.notice());
  TDateEntryForm form(ui_, entry, date_ok_focus_, parent_);
  // A date other than a sighting's (a trip's, a listing's or report's
  // range) is about the window that asks for it.
  if (mode != kSightingDate) FollowAskingWindow(&form);
  form.exec();
  return SettleDateEntry(entry, dates_, code, record);
}

}  // namespace quillo
