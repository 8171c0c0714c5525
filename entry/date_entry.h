#pragma once
// The rules of the date dialog through which every date is entered: three
// edits (month, day, two-digit year or the year in full) kept in step with a
// month calendar that holds the date, spin buttons, month and year buttons,
// Ditto for an end date.
// The calendar never holds an impossible date and never leaves 1930..2029.
// TDateEntryForm shows this model; tests drive it directly.
#include <cstdint>
#include <string>

#include "core/rules/dates.h"

namespace quillo {

class UiServices;

// The dates that sighting entry, trips and criteria hand to one another.
struct EntryDates {
  DateRecType WorkDateRec;  // the day the data set was opened: "this year"
  DateRecType SightDateRec, FromDateRec, ToDateRec;
  DateCodeType CurDate = 0, DateFrom = 0, DateTo = 0;
};

enum DateEntryMode : uint8_t {
  kSightingDate = 0,
  kStartingDate = 1,
  kEndingDate = 2,  // shows Ditto: repeat the starting date
  kEditSightingDate = 3,
  kTripDate = 4,
  // The end of a trip being edited: named as the end, without Ditto (the
  // starting date it would repeat is the listing's, not the trip's).
  kTripEndingDate = 5,
};

enum class DateField { kMonth = 1, kDay = 2, kYear = 3 };

// How the status line under the edits is coloured.
enum class StatusColour { kButtonFace, kWindow, kYellow };

// Whether a record holds a date the dialog can start from.
bool IsValidDateRec(const DateRecType& record);

class DateEntry {
 public:
  // Starts the calendar and the edits from `given` when it holds a valid
  // date, else from today. `work_date` gives this year (today when unset).
  DateEntry(uint8_t mode, const DateRecType& given, const DateRecType& work_date);

  uint8_t mode() const { return mode_; }
  const std::string& caption() const { return caption_; }
  // Said once before the window shows when today lies outside 1930..2029.
  const std::string& notice() const { return notice_; }

  // The calendar's date.
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }

  // The edits' texts; the window writes what the user typed here before it
  // calls an exit, spin or accept step.
  std::string month_edit, day_edit, year_edit;
  // The user typed in the Day edit since it last showed the calendar's day
  // (retyping the day it shows counts): leaving it then names the day meant.
  bool day_edit_typed = false;
  DateField current_field = DateField::kMonth;

  const std::string& status() const { return status_; }
  StatusColour status_colour() const { return status_colour_; }

  int this_year() const { return this_year_; }
  int last_year() const { return last_year_; }
  std::string ThisYearCaption() const;
  std::string LastYearCaption() const;
  bool ThisYearDown() const { return year_ == this_year_; }
  bool LastYearDown() const { return year_ == last_year_; }

  bool ditto() const { return ditto_; }
  bool cancelled() const { return cancelled_; }
  bool accepted() const { return accepted_; }

  // Entering an edit makes it the current field.
  void EnterField(DateField field) { current_field = field; }
  // Leaving an edit: false when its text was refused ("Invalid Date Entry",
  // the calendar's value back); the window then keeps the focus there.
  bool MonthEditExit();
  bool DayEditExit();
  bool YearEditExit();
  bool FieldExit(DateField field);

  void MonthSpin(bool up);
  void DaySpin(bool up);
  void YearSpin(bool up);
  void CMonthSpin(bool up);
  void CYearSpin(bool up);
  void MonthButton(int month);
  void ThisYrBtnClick();
  void LastYrBtnClick();
  // The user picked a day in the calendar.
  void CalChange(int year, int month, int day);

  // Up or Down: leaves the current field (false when it was refused) and
  // makes the next one current: Down goes Month, Day, Year; Up the other way.
  bool ArrowKey(bool down);
  // Enter without the OK-focus option: the next field, or from Year accept.
  // Returns true when the date was accepted.
  bool EnterKey(UiServices& ui);
  // OK: the field being typed is committed through its own checks first, so
  // the date handed back is always the calendar's. False when refused.
  // When the day meant does not exist in the month and year that stand at
  // OK, the day lowered to that month's last day is asked about first, with
  // No as the default; No leaves the dialog open on the Day.
  bool Accept(UiServices& ui);
  // The question Accept asks, or empty when the day meant exists.
  std::string CorrectionQuestion() const;
  // Ditto exists only for an end date.
  void Ditto() { ditto_ = mode_ == kEndingDate; }
  void Cancel();

  // The date record of the calendar's date.
  DateRecType Result() const { return MakeDateRec(year_, month_, day_); }

 private:
  void SetCalendar(int year, int month, int day);
  // The day meant, in `month` of `year`: lowered to the month's last day
  // ("Month End Correction") when that month is shorter. Run before every
  // change of month or year, so the calendar never holds an impossible
  // date, and a day lowered for a short month comes back in a longer one.
  void FitDayTo(int month, int year);
  void UpDateEdits();
  void ClearStatus();
  void Note(const std::string& text);
  void Invalid();
  void InvalidYear();

  uint8_t mode_;
  std::string caption_;
  std::string notice_;
  int year_ = kFirstYear, month_ = 1, day_ = 1;
  int this_year_ = kFirstYear, last_year_ = kFirstYear;
  std::string status_;
  StatusColour status_colour_ = StatusColour::kButtonFace;
  bool ditto_ = false;
  bool cancelled_ = false;
  bool accepted_ = false;
  // The day the user means: the day the dialog opened on, then the day last
  // typed, spun or picked in the calendar. It is judged against the month
  // and year as they stand at OK, never against those shown when it was
  // typed.
  int wanted_day_ = 1;
};

// Asks for a date; logic calls this, the program installs the window, tests
// a script. True when a date was accepted; on false `code` and `record` are
// left as they were.
class DateEntryService {
 public:
  virtual ~DateEntryService() = default;
  virtual bool GetDateEntry(DateCodeType& code, DateRecType& record, uint8_t mode) = 0;
};

// What GetDateEntry hands back once the dialog has closed: the caller's code
// and record are changed only when the result is true.
bool SettleDateEntry(const DateEntry& entry, const EntryDates& dates, DateCodeType& code,
                     DateRecType& record);

}  // namespace quillo
