// The date dialog's rules, and the real window driven offscreen.
#include "entry/date_entry.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>

#include "entry/windows/date_entry_form.h"
#include "entry/windows/up_down_button.h"
#include "tests/entry/window_steps.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

// One step of the date model: the date it starts on, what is done to it, and the date and status
// line that must follow.
struct DateCase {
  const char* name;
  int year, month, day;  // where the dialog starts
  std::function<void(DateEntry&)> act;
  int want_year, want_month, want_day;
  const char* want_status;
};

// Shared dialogs that answer every question No.
test::ScriptedUi& NoUi() {
  // It is static, so every test that uses it shares one instance and its record of shown messages.
  static test::ScriptedUi ui;
  return ui;
}

// Each helper enters its field first, as focusing the edit would, then writes the edit's text.
// Only TypeDay also marks the day as typed.
void TypeMonth(DateEntry& e, const char* text) {
  e.EnterField(DateField::kMonth);
  e.month_edit = text;
}
void TypeDay(DateEntry& e, const char* text) {
  e.EnterField(DateField::kDay);
  e.day_edit = text;
  e.day_edit_typed = true;
}
void TypeYear(DateEntry& e, const char* text) {
  e.EnterField(DateField::kYear);
  e.year_edit = text;
}

// A month button on the 31st lowers the day to the new month's last, 28 in 2001 and 29 in the leap
// years 2000 and 2004, with "Month End Correction". Two-digit years stay in 1930 to 2029: 29 spun
// up wraps to 1930 and 30 spun down to 2029, while 99 up gives 2000. Calendar months wrap within
// the year, so December spun up gives January of the same year. Refused entries keep the date and
// show "Invalid Date Entry".
TEST(DateEntryModel, StepsFromATable) {
  const DateCase cases[] = {
      {"month button on the 31st, common year", 2001, 1, 31, [](DateEntry& e) { e.MonthButton(2); },
       2001, 2, 28, "Month End Correction"},
      {"month button on the 31st, 2000", 2000, 1, 31, [](DateEntry& e) { e.MonthButton(2); }, 2000,
       2, 29, "Month End Correction"},
      {"month button on the 31st, 2004", 2004, 1, 31, [](DateEntry& e) { e.MonthButton(2); }, 2004,
       2, 29, "Month End Correction"},
      {"month button without a correction", 2004, 1, 15, [](DateEntry& e) { e.MonthButton(7); },
       2004, 7, 15, ""},
      {"29 February, year spun down", 2004, 2, 29, [](DateEntry& e) { e.YearSpin(false); }, 2003, 2,
       28, "Month End Correction"},
      {"two-digit 29 spun up", 2029, 5, 1, [](DateEntry& e) { e.YearSpin(true); }, 1930, 5, 1, ""},
      {"two-digit 30 spun down", 1930, 5, 1, [](DateEntry& e) { e.YearSpin(false); }, 2029, 5, 1,
       ""},
      {"two-digit 99 spun up", 1999, 5, 1, [](DateEntry& e) { e.YearSpin(true); }, 2000, 5, 1, ""},
      {"calendar year spun past 2029", 2029, 5, 1, [](DateEntry& e) { e.CYearSpin(true); }, 1930, 5,
       1, ""},
      {"calendar month spun past December", 2010, 12, 31, [](DateEntry& e) { e.CMonthSpin(true); },
       2010, 1, 31, ""},
      {"calendar month spun into April", 2010, 3, 31, [](DateEntry& e) { e.CMonthSpin(true); },
       2010, 4, 30, "Month End Correction"},
      {"month spin wraps down", 2010, 1, 5, [](DateEntry& e) { e.MonthSpin(false); }, 2010, 12, 5,
       ""},
      {"day spin up at the month's end", 2010, 4, 30, [](DateEntry& e) { e.DaySpin(true); }, 2010,
       4, 1, ""},
      {"day spin down at 1", 2010, 4, 1, [](DateEntry& e) { e.DaySpin(false); }, 2010, 4, 30, ""},
      {"day spin up from a typed -5", 2010, 4, 9,
       [](DateEntry& e) {
         // The day edit is written without entering the field, and the spin up from -5 still lands
         // on 1.
         e.day_edit = "-5";
         e.DaySpin(true);
       },
       2010, 4, 1, ""},
      {"typed year 00", 1990, 3, 3, [](DateEntry& e) { TypeYear(e, "00"), e.YearEditExit(); }, 2000,
       3, 3, ""},
      {"typed year 30", 1990, 3, 3, [](DateEntry& e) { TypeYear(e, "30"), e.YearEditExit(); }, 1930,
       3, 3, ""},
      {"typed year -5", 1990, 3, 3, [](DateEntry& e) { TypeYear(e, "-5"), e.YearEditExit(); }, 1990,
       3, 3, "Invalid Date Entry"},
      {"typed year not a number", 1990, 3, 3,
       [](DateEntry& e) { TypeYear(e, "x1"), e.YearEditExit(); }, 1990, 3, 3, "Invalid Date Entry"},
      {"typed day 0", 1990, 3, 3, [](DateEntry& e) { TypeDay(e, "0"), e.DayEditExit(); }, 1990, 3,
       3, "Invalid Date Entry"},
      {"typed day 32", 1990, 3, 3, [](DateEntry& e) { TypeDay(e, "32"), e.DayEditExit(); }, 1990, 3,
       3, "Invalid Date Entry"},
      {"typed day 31 in April", 1990, 4, 3, [](DateEntry& e) { TypeDay(e, "31"), e.DayEditExit(); },
       1990, 4, 30, "Month End Correction"},
      {"typed month 13", 1990, 4, 3, [](DateEntry& e) { TypeMonth(e, "13"), e.MonthEditExit(); },
       1990, 4, 3, "Invalid Date Entry"},
      {"typed month 2 on the 30th", 1990, 4, 30,
       [](DateEntry& e) { TypeMonth(e, " 2"), e.MonthEditExit(); }, 1990, 2, 28,
       "Month End Correction"},
      {"this year on 29 February", 2004, 2, 29, [](DateEntry& e) { e.ThisYrBtnClick(); }, 2005, 2,
       28, "Month End Correction"},
      {"last year", 2010, 6, 6, [](DateEntry& e) { e.LastYrBtnClick(); }, 2004, 6, 6, ""},
      {"a day picked in the calendar", 2010, 6, 6, [](DateEntry& e) { e.CalChange(1977, 11, 2); },
       1977, 11, 2, "Enter Sighting Date"},
      // OK commits the day being typed: never the typed day with the old month.
      {"OK takes the typed day", 2010, 6, 6,
       [](DateEntry& e) { TypeDay(e, "21"), e.Accept(NoUi()); }, 2010, 6, 21, ""},
      {"OK corrects a typed day past the month's end, then asks", 2010, 2, 6,
       [](DateEntry& e) { TypeDay(e, "31"), e.Accept(NoUi()); }, 2010, 2, 28,
       "Month End Correction"},
      {"OK refuses letters", 2010, 6, 6, [](DateEntry& e) { TypeMonth(e, "ab"), e.Accept(NoUi()); },
       2010, 6, 6, "Invalid Date Entry"},
  };
  // The year buttons take their years from this work date: this year is 2005 and last year 2004,
  // whatever year the dialog starts on, so 29 February 2004 moved to 2005 becomes the 28th.
  const DateRecType work = MakeDateRec(2005, 6, 1);
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are the kind of date, the date to start on and the work date.
    DateEntry entry(kSightingDate, MakeDateRec(c.year, c.month, c.day), work);
    c.act(entry);
    EXPECT_EQ(entry.year(), c.want_year);
    EXPECT_EQ(entry.month(), c.want_month);
    EXPECT_EQ(entry.day(), c.want_day);
    // The status is compared as well: a calendar pick puts back the caption for the kind of date,
    // here "Enter Sighting Date".
    EXPECT_EQ(entry.status(), c.want_status);
    // The edits always show the calendar's date once a step is done.
    EXPECT_EQ(entry.month_edit, std::to_string(c.want_month));
    EXPECT_EQ(entry.day_edit, std::to_string(c.want_day));
    // The year edit holds the last two digits and is always two characters, so 2000 shows as "00".
    EXPECT_EQ(std::stoi(entry.year_edit), c.want_year % 100);
    EXPECT_EQ(entry.year_edit.size(), 2u);
  }
}

TEST(DateEntryModel, StartsFromTheGivenDateOrToday) {
  // A valid start date is taken as given, with the caption naming the kind of date, the window
  // colour on the status line and no notice.
  DateEntry given(kStartingDate, MakeDateRec(1987, 7, 4), MakeDateRec(2005, 6, 1));
  EXPECT_EQ(given.caption(), "Enter STARTING Date");
  EXPECT_EQ(given.status(), "Enter STARTING Date");
  EXPECT_EQ(given.status_colour(), StatusColour::kWindow);
  EXPECT_EQ(given.Result(), MakeDateRec(1987, 7, 4));
  EXPECT_EQ(given.month_edit, "7");
  EXPECT_EQ(given.year_edit, "87");
  EXPECT_TRUE(given.notice().empty());

  // 29 February 2001 is not a date, so the dialog starts on today instead. With an empty work
  // date, this year is also today's.
  DateRecType broken = MakeDateRec(2001, 2, 28);
  broken.day = 29;  // not a leap year
  DateEntry today(kSightingDate, broken, DateRecType{});
  DateRecType expected;
  MakeTodayRec(expected);
  EXPECT_EQ(today.Result(), expected);
  EXPECT_EQ(today.day_edit, expected.day_text);
  EXPECT_EQ(today.this_year(), expected.year4);
}

TEST(DateEntryModel, YearButtonsAndCaptions) {
  // The captions are the two-digit work year and the year before it, so in 2000 last year is 1999
  // and shows "99". ThisYearDown is true when the start date lies in the work year, and false when
  // the work year is 2009 but the start is in 2000.
  DateEntry in_2000(kSightingDate, MakeDateRec(2000, 1, 1), MakeDateRec(2000, 3, 3));
  EXPECT_EQ(in_2000.ThisYearCaption(), "00");
  EXPECT_EQ(in_2000.LastYearCaption(), "99");
  EXPECT_EQ(in_2000.last_year(), 1999);
  EXPECT_TRUE(in_2000.ThisYearDown());
  EXPECT_FALSE(in_2000.LastYearDown());
  DateEntry in_2009(kSightingDate, MakeDateRec(2000, 1, 1), MakeDateRec(2009, 3, 3));
  EXPECT_EQ(in_2009.LastYearCaption(), "08");
  EXPECT_FALSE(in_2009.ThisYearDown());
}

TEST(DateEntryModel, KeysMoveAmongTheEdits) {
  // ArrowKey(true) cycles Month, Day, Year and back to Month, and false goes the other way. A year
  // edit holding "-0" is refused, so the field stays.
  DateEntry entry(kSightingDate, MakeDateRec(2010, 6, 6), MakeDateRec(2010, 6, 6));
  EXPECT_TRUE(entry.ArrowKey(true));
  EXPECT_EQ(entry.current_field, DateField::kDay);
  EXPECT_TRUE(entry.ArrowKey(true));
  EXPECT_EQ(entry.current_field, DateField::kYear);
  EXPECT_TRUE(entry.ArrowKey(true));
  EXPECT_EQ(entry.current_field, DateField::kMonth);
  EXPECT_TRUE(entry.ArrowKey(false));
  EXPECT_EQ(entry.current_field, DateField::kYear);
  entry.year_edit = "-0";
  EXPECT_FALSE(entry.ArrowKey(false));  // refused: stays in Year
  EXPECT_EQ(entry.current_field, DateField::kYear);

  // Enter in Month or Day commits the edit, moves to the next field and returns false. Enter in
  // Year with a valid year returns true and accepts, so 9, 6 and 07 give 2007-09-06.
  entry.EnterField(DateField::kMonth);
  entry.month_edit = "9";
  EXPECT_FALSE(entry.EnterKey(NoUi()));
  EXPECT_EQ(entry.current_field, DateField::kDay);
  EXPECT_EQ(entry.month(), 9);
  EXPECT_FALSE(entry.EnterKey(NoUi()));
  EXPECT_EQ(entry.current_field, DateField::kYear);
  entry.year_edit = "07";
  EXPECT_TRUE(entry.EnterKey(NoUi()));
  EXPECT_EQ(entry.Result(), MakeDateRec(2007, 9, 6));
}

// The day meant (the day the dialog opened on, or the one typed, spun or
// picked since) is judged against the month and year that stand at OK: a
// day that does not exist there is lowered, but never taken unnoticed:
// accepting asks about it once, with No as the default, naming that month
// and year. A day lowered for a month shown on the way comes back when the
// final month has it.
TEST(DateEntryModel, ATypedDayThatWasLoweredIsConfirmedBeforeItIsTaken) {
  struct Case {
    const char* name;
    int year, month, day;  // where the dialog starts
    std::function<void(DateEntry&)> act;
    const char* question;  // empty: accepted without a question
    DateRecType taken;     // the date after Yes (or without a question)
  };
  // Each case runs once answered Yes and once No. For example, 2, 31 and 24 typed from 12/13/2026
  // first give 28 February 2026; 2024 is a leap year, so the day becomes 29, and the question
  // still names the 31 typed. From 2/29/2024, a 31 typed in 2025 is asked about as 31, not the 29
  // it passed through.
  const Case cases[] = {
      {"day 31 typed in February", 2010, 2, 6, [](DateEntry& e) { TypeDay(e, "31"); },
       "February 2010 has no day 31: the day was changed to 28.\n\rUse the date 2/28/2010?",
       MakeDateRec(2010, 2, 28)},
      {"month 2 typed on the 31st", 2010, 1, 31,
       [](DateEntry& e) { TypeMonth(e, "2"), e.MonthEditExit(), e.EnterField(DateField::kYear); },
       "February 2010 has no day 31: the day was changed to 28.\n\rUse the date 2/28/2010?",
       MakeDateRec(2010, 2, 28)},
      {"year 03 typed on 29 February", 2004, 2, 29, [](DateEntry& e) { TypeYear(e, "03"); },
       "February 2003 has no day 29: the day was changed to 28.\n\rUse the date 2/28/2003?",
       MakeDateRec(2003, 2, 28)},
      {"the month put right after the day was lowered", 2010, 2, 6,
       [](DateEntry& e) { TypeDay(e, "31"), e.DayEditExit(), TypeMonth(e, "3"); }, "",
       MakeDateRec(2010, 3, 31)},
      // 2, 31, 24 typed from 12/13/26: 2026 has no 29th, 2024 has.
      {"2, 31, 24 typed in turn", 2026, 12, 13,
       [](DateEntry& e) {
         TypeMonth(e, "2"), e.MonthEditExit(), TypeDay(e, "31"), e.DayEditExit();
         TypeYear(e, "24");
       },
       "February 2024 has no day 31: the day was changed to 29.\n\rUse the date 2/29/2024?",
       MakeDateRec(2024, 2, 29)},
      // 6, 30, 24 typed from 12/31/23: the 30th exists in June 2024.
      {"6, 30, 24 typed from the 31st", 2023, 12, 31,
       [](DateEntry& e) {
         TypeMonth(e, "6"), e.MonthEditExit(), TypeDay(e, "30"), e.DayEditExit();
         TypeYear(e, "24");
       },
       "", MakeDateRec(2024, 6, 30)},
      // 2, 31, 25 typed from 2/29/24: the day typed was 31, not the 29 it
      // became on the way.
      {"2, 31, 25 typed from 29 February", 2024, 2, 29,
       [](DateEntry& e) {
         TypeMonth(e, "2"), e.MonthEditExit(), TypeDay(e, "31"), e.DayEditExit();
         TypeYear(e, "25");
       },
       "February 2025 has no day 31: the day was changed to 28.\n\rUse the date 2/28/2025?",
       MakeDateRec(2025, 2, 28)},
      {"a day typed afresh", 2010, 2, 6,
       [](DateEntry& e) { TypeDay(e, "31"), e.DayEditExit(), TypeDay(e, "14"); }, "",
       MakeDateRec(2010, 2, 14)},
      {"the lowered day left as it shows", 2010, 2, 6,
       [](DateEntry& e) { TypeDay(e, "31"), e.DayEditExit(), e.EnterField(DateField::kDay); },
       "February 2010 has no day 31: the day was changed to 28.\n\rUse the date 2/28/2010?",
       MakeDateRec(2010, 2, 28)},
      {"the lowered day typed again", 2010, 2, 6,
       [](DateEntry& e) { TypeDay(e, "31"), e.DayEditExit(), TypeDay(e, "28"); }, "",
       MakeDateRec(2010, 2, 28)},
      {"a day picked in the calendar", 2010, 2, 6,
       [](DateEntry& e) { TypeDay(e, "31"), e.DayEditExit(), e.CalChange(2010, 2, 27); }, "",
       MakeDateRec(2010, 2, 27)},
      {"a day spun", 2010, 2, 6,
       [](DateEntry& e) { TypeDay(e, "31"), e.DayEditExit(), e.DaySpin(false); }, "",
       MakeDateRec(2010, 2, 27)},
      {"a month button on the 31st", 2010, 1, 31, [](DateEntry& e) { e.MonthButton(2); },
       "February 2010 has no day 31: the day was changed to 28.\n\rUse the date 2/28/2010?",
       MakeDateRec(2010, 2, 28)},
      {"month buttons through February to March", 2010, 1, 31,
       [](DateEntry& e) { e.MonthButton(2), e.MonthButton(3); }, "", MakeDateRec(2010, 3, 31)},
      {"a day that exists", 2010, 2, 6, [](DateEntry& e) { TypeDay(e, "28"); }, "",
       MakeDateRec(2010, 2, 28)},
  };
  for (const Case& c : cases) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? ", Yes" : ", No"));
      test::ScriptedUi ui;
      // The dialogs answer the question with this round's choice.
      ui.answers = {yes};
      DateEntry entry(kSightingDate, MakeDateRec(c.year, c.month, c.day), MakeDateRec(2010, 6, 1));
      c.act(entry);
      const bool accepted = entry.Accept(ui);
      // An empty question means Accept must succeed without showing anything.
      if (*c.question == '\0') {
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_EQ(entry.Result(), c.taken);
        continue;
      }
      EXPECT_EQ(entry.Result(), c.taken);
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].text, c.question);
      // The question defaults to No.
      EXPECT_TRUE(ui.shown[0].no_default);
      EXPECT_EQ(accepted, yes);
      EXPECT_EQ(entry.accepted(), yes);
      if (yes) continue;
      // No: the dialog stays on the Day with the correction shown; the next
      // OK takes the date as it now stands.
      EXPECT_EQ(entry.current_field, DateField::kDay);
      EXPECT_EQ(entry.status(), "Month End Correction");
      EXPECT_TRUE(entry.Accept(ui));
      EXPECT_EQ(ui.shown.size(), 1u);
    }
  }
}

TEST(DateEntryModel, WhatTheCallerGetsBack) {
  // FromDateRec and DateFrom stand for the start already entered, while WorkDateRec is left
  // default.
  EntryDates dates;
  dates.FromDateRec = MakeDateRec(2003, 4, 5);
  dates.DateFrom = dates.FromDateRec.date_code;
  const DateRecType before = MakeDateRec(1999, 12, 31);

  DateEntry ditto(kEndingDate, before, dates.WorkDateRec);
  ditto.CalChange(2011, 1, 1);
  // Ditto on an ending date replaces the calendar's pick with the starting date and its code.
  ditto.Ditto();
  DateCodeType code = 7;
  DateRecType record = before;
  EXPECT_TRUE(SettleDateEntry(ditto, dates, code, record));
  EXPECT_EQ(record, dates.FromDateRec);
  EXPECT_EQ(code, dates.DateFrom);

  DateEntry no_ditto(kSightingDate, before, dates.WorkDateRec);
  no_ditto.Ditto();  // only an end date repeats the start
  EXPECT_FALSE(no_ditto.ditto());

  DateEntry cancelled(kSightingDate, before, dates.WorkDateRec);
  cancelled.MonthButton(3);
  // A cancelled entry leaves the code and record as the caller passed them, even after a month
  // button.
  cancelled.Cancel();
  code = 7;
  record = before;
  EXPECT_FALSE(SettleDateEntry(cancelled, dates, code, record));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(record, before);

  DateEntry accepted(kSightingDate, MakeDateRec(2005, 5, 7), dates.WorkDateRec);
  ASSERT_TRUE(accepted.Accept(NoUi()));
  // Settling an accepted entry fills the record's texts, its four-digit year and the date code.
  EXPECT_TRUE(SettleDateEntry(accepted, dates, code, record));
  EXPECT_EQ(record.date_text, "5/7/2005");
  EXPECT_EQ(record.short_date_text, "5/7/05");
  EXPECT_EQ(record.year4, 2005);
  EXPECT_EQ(code, 750507);
}

class DateWindow : public ::testing::Test {
 protected:
  // SetUp gives a work date of 2005-06-01 and a starting date of 2005-01-02 for ditto.
  void SetUp() override {
    ui.FormsReady = true;
    dates.WorkDateRec = MakeDateRec(2005, 6, 1);
    dates.FromDateRec = MakeDateRec(2005, 1, 2);
    dates.DateFrom = dates.FromDateRec.date_code;
  }
  QApplication& app_ = test::EnsureQtApp();
  test::ScriptedUi ui;
  EntryDates dates;
  bool ok_focus = false;
  // It is declared after the members it is given, so ui, dates and ok_focus are built before it.
  QtDateEntry service{ui, dates, ok_focus};
};

// The dialog opens on the record passed in, 2004-03-31. Typing 2 into Month and tabbing lowers the
// 31st to 29, since 2004 is a leap year. Day 32 with Down is refused, and Day shows 29 again. The
// 14 typed afterwards is taken by OK.
TEST_F(DateWindow, KeysTabAndOK) {
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* month = window->findChild<QLineEdit*>("MonthEdit");
    auto* day = window->findChild<QLineEdit*>("DayEdit");
    auto* status = window->findChild<QLabel*>("BadDatePanel");
    EXPECT_TRUE(month->hasFocus());
    EXPECT_EQ(status->text(), "Enter Sighting Date");
    EXPECT_EQ(window->windowTitle(), "Enter Sighting Date");
    // The Ditto button is hidden for a sighting date.
    EXPECT_FALSE(window->findChild<QPushButton*>("DittoBtn")->isVisible());
    QTest::keyClicks(month, "2");
    QTest::keyClick(month, Qt::Key_Tab);
    EXPECT_TRUE(day->hasFocus());
    // 31 March became 29 February on leaving the month.
    EXPECT_EQ(day->text(), "29");
    EXPECT_EQ(status->text(), "Month End Correction");
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(day, "32");
    QTest::keyClick(day, Qt::Key_Down);  // refused: stays in Day
    EXPECT_EQ(status->text(), "Invalid Date Entry");
    EXPECT_EQ(day->text(), "29");
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(day, "14");
    // OK takes the day still being typed.
    QTest::mouseClick(window->findChild<QPushButton*>("DateOKButton"), Qt::LeftButton);
  });
  DateCodeType code = 0;
  DateRecType record = MakeDateRec(2004, 3, 31);
  ASSERT_TRUE(service.GetDateEntry(code, record, kSightingDate));
  EXPECT_EQ(record, MakeDateRec(2004, 2, 14));
  EXPECT_EQ(code, record.date_code);
}

// From 2005-07-09, SpeedButton11 gives November, and the year spin makes it 2006. This Year goes
// back to the work year 2005 and stays down. Enter in Month and in Day moves on, and Enter after
// 96 in Year accepts 1996-11-09.
TEST_F(DateWindow, SpinsButtonsAndEnterFromYear) {
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* year = window->findChild<QLineEdit*>("YearEdit");
    QTest::mouseClick(window->findChild<QToolButton*>("SpeedButton11"), Qt::LeftButton);
    auto* spin = window->findChild<UpDownButton*>("YearSpin");
    QTest::mouseClick(spin->up(), Qt::LeftButton);
    EXPECT_EQ(year->text(), "06");
    EXPECT_EQ(window->findChild<QLabel*>("CMonthPanel")->text(), "November");
    EXPECT_EQ(window->findChild<QLabel*>("CYearPanel")->text(), "2006");
    EXPECT_FALSE(window->findChild<QToolButton*>("ThisYrBtn")->isChecked());
    QTest::mouseClick(window->findChild<QToolButton*>("ThisYrBtn"), Qt::LeftButton);
    EXPECT_TRUE(window->findChild<QToolButton*>("ThisYrBtn")->isChecked());
    EXPECT_EQ(window->findChild<QCalendarWidget*>("Cal")->selectedDate(), QDate(2005, 11, 9));
    auto* month = window->findChild<QLineEdit*>("MonthEdit");
    QTest::keyClick(month, Qt::Key_Return);
    QTest::keyClick(window->findChild<QLineEdit*>("DayEdit"), Qt::Key_Return);
    ASSERT_TRUE(year->hasFocus());
    QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(year, "96");
    QTest::keyClick(year, Qt::Key_Return);
  });
  DateCodeType code = 0;
  DateRecType record = MakeDateRec(2005, 7, 9);
  ASSERT_TRUE(service.GetDateEntry(code, record, kStartingDate));
  EXPECT_EQ(record, MakeDateRec(1996, 11, 9));
}

// Month 2, day 31, year 10 typed with Enter: the dialog lowers the day, and
// before it closes asks whether 2/28/2010 is meant; No keeps it open on the
// Day, where the user puts the month right.
TEST_F(DateWindow, ALoweredTypedDayIsShownAndConfirmedBeforeTheDialogCloses) {
  // The one answer is No. ui keeps every message across both openings, so the second run's count
  // is 2.
  ui.answers = {false};
  std::vector<bool> open_after_no;
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    auto* month = window->findChild<QLineEdit*>("MonthEdit");
    auto* day = window->findChild<QLineEdit*>("DayEdit");
    auto* year = window->findChild<QLineEdit*>("YearEdit");
    QTest::keyClicks(month, "2");
    QTest::keyClick(month, Qt::Key_Return);
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(day, "31");
    QTest::keyClick(day, Qt::Key_Return);
    QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(year, "10");
    QTest::keyClick(year, Qt::Key_Return);
    // The window reports itself visible after the No, so it is still open.
    open_after_no.push_back(window->isVisible());
    EXPECT_TRUE(day->hasFocus());
    EXPECT_EQ(day->text(), "28");
    EXPECT_EQ(window->findChild<QLabel*>("BadDatePanel")->text(), "Month End Correction");
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      window->grab().save(QString(folder) + "/date_entry_corrected.png");
    // The month was meant to be March.
    QTest::mouseClick(month, Qt::LeftButton);
    QTest::keyClick(month, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(month, "3");
    QTest::keyClick(month, Qt::Key_Return);
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(day, "31");
    QTest::mouseClick(window->findChild<QPushButton*>("DateOKButton"), Qt::LeftButton);
  });
  DateCodeType code = 0;
  DateRecType record = MakeDateRec(2010, 1, 6);
  ASSERT_TRUE(service.GetDateEntry(code, record, kSightingDate));
  // Only one question was asked in the first opening: March 31st is accepted without asking.
  EXPECT_EQ(open_after_no, std::vector<bool>{true});
  ASSERT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_EQ(ui.Texts("confirm")[0],
            "February 2010 has no day 31: the day was changed to 28.\n\rUse the date 2/28/2010?");
  EXPECT_EQ(record, MakeDateRec(2010, 3, 31));
  EXPECT_EQ(code, record.date_code);

  // Yes takes the lowered day.
  ui.answers = {true};
  // The dialog opens on 2009-02-06, and the 30 typed in February 2009 is lowered to 28, asked
  // about and taken.
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* day = window->findChild<QLineEdit*>("DayEdit");
    QTest::keyClick(window->findChild<QLineEdit*>("MonthEdit"), Qt::Key_Tab);
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(day, "30");
    QTest::mouseClick(window->findChild<QPushButton*>("DateOKButton"), Qt::LeftButton);
  });
  record = MakeDateRec(2009, 2, 6);
  ASSERT_TRUE(service.GetDateEntry(code, record, kTripDate));
  EXPECT_EQ(record, MakeDateRec(2009, 2, 28));
  EXPECT_EQ(ui.Texts("confirm").size(), 2u);
}

// Month, day and year typed in turn with Enter: the day typed is judged
// against the month and year at the end, and only a day that does not exist
// there is asked about, naming that month and year.
TEST_F(DateWindow, TheTypedDayIsJudgedAgainstTheMonthAndYearAtTheEnd) {
  struct Case {
    const char* name;
    DateRecType start;
    const char *month, *day, *year;
    const char* question;  // empty: none
    DateRecType taken;     // Yes to the question
  };
  const Case cases[] = {
      {"2, 31, 24 from 12/13/26", MakeDateRec(2026, 12, 13), "2", "31", "24",
       "February 2024 has no day 31: the day was changed to 29.\n\rUse the date 2/29/2024?",
       MakeDateRec(2024, 2, 29)},
      {"6, 30, 24 from 12/31/23", MakeDateRec(2023, 12, 31), "6", "30", "24", "",
       MakeDateRec(2024, 6, 30)},
      {"2, 31, 25 from 2/29/24", MakeDateRec(2024, 2, 29), "2", "31", "25",
       "February 2025 has no day 31: the day was changed to 28.\n\rUse the date 2/28/2025?",
       MakeDateRec(2025, 2, 28)},
      {"2, 29, 24 from 1/31/23", MakeDateRec(2023, 1, 31), "2", "29", "24", "",
       MakeDateRec(2024, 2, 29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages and answers are reset for each case.
    ui.shown.clear();
    ui.answers = {true};
    test::WhenModalShows([&c](QWidget* window) {
      test::Activate(window);
      auto* month = window->findChild<QLineEdit*>("MonthEdit");
      auto* day = window->findChild<QLineEdit*>("DayEdit");
      auto* year = window->findChild<QLineEdit*>("YearEdit");
      QTest::keyClicks(month, c.month);
      QTest::keyClick(month, Qt::Key_Return);
      QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(day, c.day);
      QTest::keyClick(day, Qt::Key_Return);
      QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(year, c.year);
      QTest::keyClick(year, Qt::Key_Return);
      // A question answered, or none asked: the dialog has closed either way.
      if (window->isVisible()) {
        ADD_FAILURE() << "still open";
        // Escape closes a window left open, so GetDateEntry returns.
        QTest::keyClick(year, Qt::Key_Escape);
      }
    });
    DateCodeType code = 0;
    DateRecType record = c.start;
    ASSERT_TRUE(service.GetDateEntry(code, record, kSightingDate));
    const auto asked = ui.Texts("confirm");
    if (*c.question == '\0') {
      // asked.front() is read only when the expectation fails, that is, when asked is not empty.
      EXPECT_TRUE(asked.empty()) << asked.front();
    } else {
      EXPECT_EQ(asked, std::vector<std::string>{c.question});
    }
    EXPECT_EQ(record, c.taken);
  }
}

// Escape after typing 4 returns false and leaves the code and record as they were.
TEST_F(DateWindow, EscapeAndDitto) {
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    QTest::keyClicks(window->findChild<QLineEdit*>("MonthEdit"), "4");
    QTest::keyClick(window->findChild<QLineEdit*>("MonthEdit"), Qt::Key_Escape);
  });
  DateCodeType code = 5;
  const DateRecType before = MakeDateRec(2005, 7, 9);
  DateRecType record = before;
  EXPECT_FALSE(service.GetDateEntry(code, record, kSightingDate));
  EXPECT_EQ(record, before);
  EXPECT_EQ(code, 5);

  // For an ending date Ditto shows, and clicking it closes the dialog with the starting date and
  // its code.
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* ditto = window->findChild<QPushButton*>("DittoBtn");
    EXPECT_TRUE(ditto->isVisible());
    QTest::mouseClick(ditto, Qt::LeftButton);
  });
  EXPECT_TRUE(service.GetDateEntry(code, record, kEndingDate));
  EXPECT_EQ(record, dates.FromDateRec);
  EXPECT_EQ(code, dates.DateFrom);
}

// With ok_focus set, Enter in Day accepts the date at once instead of moving on to Year, so 3
// gives 2005-07-03.
TEST_F(DateWindow, EnterWithTheOkOptionAcceptsTheTypedDay) {
  ok_focus = true;
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* day = window->findChild<QLineEdit*>("DayEdit");
    QTest::keyClick(window->findChild<QLineEdit*>("MonthEdit"), Qt::Key_Tab);
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(day, "3");
    QTest::keyClick(day, Qt::Key_Return);
  });
  DateCodeType code = 0;
  DateRecType record = MakeDateRec(2005, 7, 9);
  ASSERT_TRUE(service.GetDateEntry(code, record, kTripDate));
  EXPECT_EQ(record, MakeDateRec(2005, 7, 3));
}

}  // namespace
}  // namespace quillo
