// The report criteria's date entries: plain and seasonal ranges, This Year
// and Last Year, the census encodings and clearing.
#include "reports/report_criteria.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

// Stores a seasonal range whose start month-day (November 15) comes after its end month-day
// (February 15), which the code marks as wrapping over the year end. The year indexes put 1995 at
// 65 and 1999 at 69, that is 1930 less than the year. Month-day is packed as month times 100 plus
// day.
TEST(ReportDates, SeasonOverTheYearEndWrapsAndFebruary28TakesTheLeapDay) {
  ReportCritType c;
  c.seasonal = true;
  ASSERT_TRUE(StoreDateRange(c, MakeDateRec(1995, 11, 15), MakeDateRec(1999, 2, 15)));
  EXPECT_TRUE(c.season_wraps);
  EXPECT_EQ(c.start_text, "11/15/1995");
  EXPECT_EQ(c.end_text, "02/15/1999");
  EXPECT_EQ(c.start_year_index, 65);
  EXPECT_EQ(c.end_year_index, 69);
  EXPECT_EQ(c.start_month_day, 1115);
  EXPECT_EQ(c.end_month_day, 215);

  struct Case {
    bool seasonal;
    int kind;
    int end_md_after;
  };
  // Each case gives the seasonal flag, the kind passed to PrepareDatesForRun and the end month-day
  // expected after it. Only seasonal runs of kinds 6 and 14 turn a February 28 end into 229; kind
  // 11 and a plain range keep 228.
  const Case cases[] = {{true, 6, 229}, {true, 14, 229}, {true, 11, 228}, {false, 6, 228}};
  for (const Case& k : cases) {
    ReportCritType s;
    s.seasonal = k.seasonal;
    ASSERT_TRUE(StoreDateRange(s, MakeDateRec(1995, 1, 10), MakeDateRec(1999, 2, 28)));
    PrepareDatesForRun(s, k.kind);
    EXPECT_EQ(s.end_month_day, k.end_md_after) << k.kind;
    PrepareDatesForRun(s, k.kind);  // a second run keeps it
    EXPECT_EQ(s.end_month_day, k.end_md_after) << k.kind;
    // January 10 to February 28 does not cross the year end, so neither run sets the wrap flag.
    EXPECT_FALSE(s.season_wraps);
  }
}

TEST(ReportDates, EndBeforeStartIsRefusedWithBothDates) {
  ReportCritType c;
  std::vector<std::string> messages;
  // May 2 to May 1 is refused: the optional message list gets the warning and then both dates as
  // text, and date_set stays false.
  EXPECT_FALSE(StoreDateRange(c, MakeDateRec(2004, 5, 2), MakeDateRec(2004, 5, 1), &messages));
  EXPECT_EQ(messages, (std::vector<std::string>{"Ending date EARLIER than starting date - re-enter",
                                                "05/02/2004 to 05/01/2004"}));
  EXPECT_FALSE(c.date_set);
}

TEST(ReportDates, ThisYearAndLastYearFromAnInjectedClock) {
  struct Case {
    int today_year;
    bool last;
    int year;
  };
  // The day is passed in rather than read from a clock. Last Year from 1930 gives 2029, not 1929,
  // so two-digit years fold into 1930 to 2029.
  const Case cases[] = {{2004, false, 2004}, {2005, true, 2004}, {1930, true, 2029}};
  for (const Case& k : cases) {
    const auto [from, to] = YearRange(MakeDateRec(k.today_year, 6, 15), k.last);
    EXPECT_EQ(from, MakeDateRec(k.year, 1, 1));
    EXPECT_EQ(to, MakeDateRec(k.year, 12, 31));
  }
}

TEST(ReportDates, CensusEncodingsPerKind) {
  struct Case {
    int kind;
    CensusAnswers answers;
    bool taken;
    int32_t start;
    std::string start_text, end_text;
  };
  CensusAnswers july99;
  july99.month = 7;
  july99.year2 = 99;
  CensusAnswers nine;
  nine.year2 = 3;
  nine.years = 4;
  CensusAnswers ten;
  ten.year2 = 0;
  CensusAnswers days;
  days.start = MakeDateRec(2004, 5, 10);
  days.day_count = 5;
  CensusAnswers cancelled_year = july99;
  cancelled_year.year2 = -1;
  CensusAnswers no_month = july99;
  no_month.month = 0;
  CensusAnswers no_days = days;
  no_days.day_count = 0;
  // Kind 8 packs year index times 10000 plus month times 100 (July 1999 gives 69*10000+700). Kind
  // 9 packs year index times 10000 plus the count of years, kind 10 stores the year index alone
  // (2000 gives 70), and kind 11 stores the start date's own code. A year2 of -1, a month of 0 or
  // a day count of 0 stores nothing.
  const Case cases[] = {
      {8, july99, true, 69 * 10000 + 700, "12 mo. Jul", "Start 99"},
      {9, nine, true, 73 * 10000 + 4, "4 years", "Start = 3"},
      {10, ten, true, 70, "10 years", "Start = 0"},
      {11, days, true, MakeDateRec(2004, 5, 10).date_code, "05/10/2004", ""},
      {8, cancelled_year, false, 0, "", ""},
      {10, cancelled_year, false, 0, "", ""},
      {8, no_month, false, 0, "", ""},
      {11, no_days, false, 0, "", ""},
  };
  for (const Case& k : cases) {
    ReportCritType c;
    EXPECT_EQ(StoreCensusDates(c, k.kind, k.answers), k.taken) << k.kind;
    EXPECT_EQ(c.date_set, k.taken);
    if (!k.taken) continue;
    EXPECT_EQ(c.start, k.start) << k.kind;
    EXPECT_EQ(c.start_text, k.start_text);
    EXPECT_EQ(c.end_text, k.end_text);
    EXPECT_EQ(c.end, 0);
    if (k.kind == 11) {
      EXPECT_EQ(c.start_year_index, 74);
      EXPECT_EQ(c.start_month_day, 510);
      EXPECT_EQ(c.end_year_index, 0);
      EXPECT_EQ(c.end_month_day, 0);
    }
  }
}

TEST(ReportDates, ClearingKeepsTheRangeFieldsAndIncidents) {
  ReportCritType c;
  // ClearReportCriteria drops the set flags, the key word and the seasonal flag but keeps
  // incidents and the stored range fields. ClearReportDates zeroes the range fields and leaves
  // seasonal set.
  c.place_set = c.key_word_set = c.checklist_set = c.incidents = c.seasonal = true;
  c.key_word = "NEST";
  ASSERT_TRUE(StoreDateRange(c, MakeDateRec(2004, 5, 1), MakeDateRec(2004, 6, 1)));
  ReportCritType cleared = c;
  ClearReportCriteria(cleared);
  EXPECT_FALSE(cleared.place_set || cleared.key_word_set || cleared.checklist_set ||
               cleared.date_set || cleared.seasonal);
  EXPECT_TRUE(cleared.key_word.empty());
  EXPECT_TRUE(cleared.incidents);
  EXPECT_EQ(cleared.start_month_day, 501);
  EXPECT_EQ(cleared.end_year_index, c.end_year_index);
  ClearReportDates(c);
  EXPECT_EQ(c.start_month_day, 0);
  EXPECT_TRUE(c.seasonal);
}

}  // namespace
}  // namespace quillo
