/*
 * Keeps a date dialog's model: a calendar date held within kFirstYear..kLastYear, three edit texts
 * rebuilt from it, and a remembered day the user meant. Edit exits, spins and buttons first check
 * their input. Changes of month or year then run FitDayTo for the target month and year, and every
 * change ends in SetCalendar, which rewrites the edits, so calendar and edits stay in step. The
 * status text and colour report refusals and month-end corrections, and most actions clear them
 * first. Accept commits the current field, may ask about a lowered day, and sets accepted_, which
 * SettleDateEntry reads together with cancelled_ and ditto_ once the dialog closes.
 */
#include "entry/date_entry.h"

#include <algorithm>

#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace {

constexpr char kInvalidDateEntry[] = "Invalid Date Entry";
constexpr char kMonthEndCorrection[] = "Month End Correction";
// A year typed in full that the dates cannot hold.
constexpr char kInvalidYear[] = "Years 1930..2029 only";

// Keeps the last two digits, zero-padded: 1987 gives "87" and 2005 gives 5, so "05".
std::string TwoDigitText(int year) {
  int year2 = year % 100;
  return (year2 < 10 ? "0" : "") + std::to_string(year2);
}

// DaysInMonth takes a two-digit year, so the four-digit year is reduced modulo 100 before the
// lookup.
int MonthLength(int month, int year) {
  return DaysInMonth(month, year % 100);
}

// Modes not listed, such as kTripDate, get the plain caption.
const char* CaptionOf(uint8_t mode) {
  switch (mode) {
    case kSightingDate:
    case kEditSightingDate:
      return "Enter Sighting Date";
    case kStartingDate:
      return "Enter STARTING Date";
    case kEndingDate:
    case kTripEndingDate:
      return "Enter ENDING Date";
    default:
      return "Enter Date";
  }
}

// Empty when today was in range; otherwise names which side of the range today fell on and the
// date the dialog opens on instead, taken from `used` after MakeTodayRec filled it.
std::string TodayNotice(TodayStatus status, const DateRecType& used) {
  if (status == TodayStatus::kInRange) return std::string();
  return std::string("Today's date lies ") +
         (status == TodayStatus::kAfterRange ? "after 2029" : "before 1930") +
         ", outside the dates 1930 to 2029 that sightings can carry; the dialog starts at " +
         used.date_text + " instead.";
}

}  // namespace

// The day is checked against the month's length for the record's two-digit year, so day 31 in a
// 30-day month is refused.
bool IsValidDateRec(const DateRecType& record) {
  return record.year2 >= 0 && record.year2 <= 99 && record.month >= 1 && record.month <= 12 &&
         record.day >= 1 && record.day <= DaysInMonth(record.month, record.year2);
}

DateEntry::DateEntry(uint8_t mode, const DateRecType& given, const DateRecType& work_date)
    : mode_(mode), caption_(CaptionOf(mode)) {
  DateRecType start = given;
  // An invalid given date is replaced by the record MakeTodayRec fills; the status it returns
  // decides whether a notice is kept for the window.
  if (!IsValidDateRec(start)) notice_ = TodayNotice(MakeTodayRec(start), start);
  year_ = FourDigitYear(start.year2);
  month_ = start.month;
  day_ = start.day;
  // The day the dialog opens on is the first day meant, so a later change of month can return to
  // it.
  wanted_day_ = day_;

  DateRecType work = work_date;
  // This year and last year come from the work date, or from today when the work date is not
  // valid.
  if (!IsValidDateRec(work)) MakeTodayRec(work);
  this_year_ = FourDigitYear(work.year2);
  // Adding 99 modulo 100 steps back one two-digit year with wrap: year2 0 gives 99, year2 45 gives
  // 44.
  last_year_ = FourDigitYear((work.year2 + 99) % 100);

  // The edits are filled before the caption goes to the status line, so the window opens on texts
  // that match the calendar.
  UpDateEdits();
  Note(caption_);
}

std::string DateEntry::ThisYearCaption() const {
  return TwoDigitText(this_year_);
}
std::string DateEntry::LastYearCaption() const {
  return TwoDigitText(last_year_);
}

// Leaves wanted_day_ alone: callers that take a new day as meant set it themselves after this
// call.
void DateEntry::SetCalendar(int year, int month, int day) {
  year_ = year;
  month_ = month;
  day_ = day;
  UpDateEdits();
}

// Example: wanted_day_ 31 in a 30-day month gives day_ 30 with the correction note; moving on to a
// 31-day month gives 31 again, because wanted_day_ is kept.
void DateEntry::FitDayTo(int month, int year) {
  const int length = MonthLength(month, year);
  day_ = std::min(wanted_day_, length);
  if (wanted_day_ > length) Note(kMonthEndCorrection);
}

// Empty whenever the calendar holds the day meant. MonthNames is indexed from 0, hence month_ - 1;
// the date text comes from Result, so it shows the lowered day.
std::string DateEntry::CorrectionQuestion() const {
  if (wanted_day_ <= day_) return std::string();
  return std::string(MonthNames[static_cast<size_t>(month_ - 1)]) + " " + std::to_string(year_) +
         " has no day " + std::to_string(wanted_day_) + ": the day was changed to " +
         std::to_string(day_) + ".\n\rUse the date " + Result().date_text + "?";
}

// Resets day_edit_typed, because the Day edit now shows the calendar's day and nothing has been
// typed since.
void DateEntry::UpDateEdits() {
  month_edit = std::to_string(month_);
  day_edit = std::to_string(day_);
  day_edit_typed = false;
  year_edit = TwoDigitText(year_);
}

// Empty text on the button-face colour is the idle state; Note, Invalid and InvalidYear each set
// their own colour.
void DateEntry::ClearStatus() {
  status_.clear();
  status_colour_ = StatusColour::kButtonFace;
}

void DateEntry::Note(const std::string& text) {
  status_ = text;
  status_colour_ = StatusColour::kWindow;
}

void DateEntry::Invalid() {
  status_ = kInvalidDateEntry;
  status_colour_ = StatusColour::kYellow;
}

void DateEntry::InvalidYear() {
  status_ = kInvalidYear;
  status_colour_ = StatusColour::kYellow;
}

// On refusal the edit goes back to the calendar's month and nothing else changes; on success the
// day is refitted to the new month before it is shown.
bool DateEntry::MonthEditExit() {
  ClearStatus();
  month_edit = TrimBlanks(month_edit);
  int32_t month = 0;
  if (!ParseWholeNumber(month_edit, month) || month < 1 || month > 12) {
    Invalid();
    month_edit = std::to_string(month_);
    return false;
  }
  FitDayTo(month, year_);
  SetCalendar(year_, month, day_);
  return true;
}

bool DateEntry::DayEditExit() {
  ClearStatus();
  day_edit = TrimBlanks(day_edit);
  int32_t day = 0;
  // Only 1..31 passes here; a day too large for the month is not refused but lowered by FitDayTo
  // below, with the correction note.
  if (!ParseWholeNumber(day_edit, day) || day <= 0 || day >= 32) {
    Invalid();
    day_edit = std::to_string(day_);
    return false;
  }
  // Leaving the edit with the day it already showed, untouched, keeps the
  // day meant (a day lowered for a short month is not taken as meant).
  if (day_edit_typed || day != day_) wanted_day_ = day;
  day_edit_typed = false;
  FitDayTo(month_, year_);
  SetCalendar(year_, month_, day_);
  return true;
}

bool DateEntry::YearEditExit() {
  ClearStatus();
  year_edit = TrimBlanks(year_edit);
  // Two digits, or the year in full; a sign ("-0" too) is refused.
  const int year = TypedYear(year_edit);
  // TypedYear gives 0 for text it refuses; more than two characters means a full year was tried,
  // so the range message is shown instead of the general one.
  if (year == 0) {
    if (year_edit.size() > 2) {
      InvalidYear();
    } else {
      Invalid();
    }
    year_edit = TwoDigitText(year_);
    return false;
  }
  FitDayTo(month_, year);
  SetCalendar(year, month_, day_);
  return true;
}

// Returns false for a value outside the three fields, as no exit runs then.
bool DateEntry::FieldExit(DateField field) {
  switch (field) {
    case DateField::kMonth:
      return MonthEditExit();
    case DateField::kDay:
      return DayEditExit();
    case DateField::kYear:
      return YearEditExit();
  }
  return false;
}

void DateEntry::MonthSpin(bool up) {
  ClearStatus();
  int32_t month = 0;
  // Spins from the month text as it stands in the edit, even before it is committed; bad text is
  // refused as it is on exit.
  if (!ParseWholeNumber(TrimBlanks(month_edit), month) || month < 1 || month > 12) {
    Invalid();
    month_edit = std::to_string(month_);
    return;
  }
  if (up)
    month = month == 12 ? 1 : month + 1;
  else
    month = month == 1 ? 12 : month - 1;
  FitDayTo(month, year_);
  SetCalendar(year_, month, day_);
}

void DateEntry::DaySpin(bool up) {
  ClearStatus();
  int32_t day = 0;
  if (!ParseWholeNumber(TrimBlanks(day_edit), day)) {
    Invalid();
    day_edit = std::to_string(day_);
    return;
  }
  // Wraps within the calendar's month: with 30 days, up from 30 gives 1 and down from 1 gives 30;
  // a typed day outside 1..length goes to 1 on up and to the last day on down.
  int length = MonthLength(month_, year_);
  if (up)
    day = day >= length || day < 1 ? 1 : day + 1;
  else
    day = day <= 1 || day > length ? length : day - 1;
  SetCalendar(year_, month_, day);
  // A spun day always fits the month, so it becomes the day meant without a correction.
  wanted_day_ = day;
}

void DateEntry::YearSpin(bool up) {
  ClearStatus();
  int year = TypedYear(year_edit);
  if (year == 0) {
    Invalid();
    year_edit = TwoDigitText(year_);
    return;
  }
  // 2029 is followed by 1930, as the two-digit years 29 and 30.
  if (up)
    year = year == kLastYear ? kFirstYear : year + 1;
  else
    year = year == kFirstYear ? kLastYear : year - 1;
  FitDayTo(month_, year);
  SetCalendar(year, month_, day_);
}

void DateEntry::CMonthSpin(bool up) {
  ClearStatus();
  // Spins the calendar's own month, not the edit text, so nothing can be refused here: 12 up gives
  // 1, 1 down gives 12.
  int month = up ? (month_ == 12 ? 1 : month_ + 1) : (month_ == 1 ? 12 : month_ - 1);
  FitDayTo(month, year_);
  SetCalendar(year_, month, day_);
}

void DateEntry::CYearSpin(bool up) {
  ClearStatus();
  // The >= and <= tests make a year outside the range wrap to the other end as well.
  int year = up ? (year_ >= kLastYear ? kFirstYear : year_ + 1)
                : (year_ <= kFirstYear ? kLastYear : year_ - 1);
  FitDayTo(month_, year);
  SetCalendar(year, month_, day_);
}

void DateEntry::MonthButton(int month) {
  ClearStatus();
  // A month outside 1..12 is ignored once the status is cleared.
  if (month < 1 || month > 12) return;
  FitDayTo(month, year_);
  SetCalendar(year_, month, day_);
}

// this_year_ and last_year_ were fixed at construction from the work date.
void DateEntry::ThisYrBtnClick() {
  ClearStatus();
  FitDayTo(month_, this_year_);
  SetCalendar(this_year_, month_, day_);
}

void DateEntry::LastYrBtnClick() {
  ClearStatus();
  FitDayTo(month_, last_year_);
  SetCalendar(last_year_, month_, day_);
}

void DateEntry::CalChange(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > MonthLength(month, year)) {
    return;  // the calendar is limited to the range; nothing else can come
  }
  SetCalendar(year, month, day);
  // A picked day has passed the check above, so it becomes the day meant.
  wanted_day_ = day;
}

bool DateEntry::ArrowKey(bool down) {
  if (!FieldExit(current_field)) return false;
  int field = static_cast<int>(current_field);
  // Down maps fields 1, 2, 3 to 2, 3, 1 and Up maps them to 3, 1, 2; a refused field stays
  // current.
  field = down ? field % 3 + 1 : (field + 1) % 3 + 1;
  current_field = static_cast<DateField>(field);
  return true;
}

// Enter on Month or Day only moves on and never accepts, so it returns false even when that field
// was committed.
bool DateEntry::EnterKey(UiServices& ui) {
  switch (current_field) {
    case DateField::kMonth:
      if (MonthEditExit()) current_field = DateField::kDay;
      return false;
    case DateField::kDay:
      if (DayEditExit()) current_field = DateField::kYear;
      return false;
    case DateField::kYear:
      return Accept(ui);
  }
  return false;
}

bool DateEntry::Accept(UiServices& ui) {
  // Commits the current field so text typed but not yet exited is checked and enters the calendar
  // first.
  if (!FieldExit(current_field)) return false;
  if (const std::string question = CorrectionQuestion(); !question.empty()) {
    // Asked once: after No the user sees the day and may keep it.
    wanted_day_ = day_;
    // Set before the Confirm call so No is the default answer.
    ui.ConfirmNoDefault = true;
    if (!ui.Confirm(question)) {
      // After No the note explains the lowered day and the focus returns to Day so the user can
      // change it.
      Note(kMonthEndCorrection);
      current_field = DateField::kDay;
      return false;
    }
  }
  ClearStatus();
  accepted_ = true;
  return true;
}

void DateEntry::Cancel() {
  cancelled_ = true;
  // Clears accepted_ as well, so a cancel after an accept still reports no date.
  accepted_ = false;
  ClearStatus();
}

bool SettleDateEntry(const DateEntry& entry, const EntryDates& dates, DateCodeType& code,
                     DateRecType& record) {
  // Ditto wins over cancel and accept: the starting date's record and code are handed back.
  if (entry.ditto()) {
    record = dates.FromDateRec;
    code = dates.DateFrom;
    return true;
  }
  // On false the caller's code and record stay untouched.
  if (entry.cancelled() || !entry.accepted()) return false;
  record = entry.Result();
  code = record.date_code;
  return true;
}

}  // namespace quillo
