/*
 * Checks the date records for 1930 through 2029, where a date code is years since 1930 times 10000
 * plus month times 100 plus day. MakeDateRec fills every text and number field, and UnpackDate
 * must rebuild the same record from the code alone. PackDateRec and UnpackDateRec map a record to
 * and from 48 bytes. Other tests cover stepping by day, the twelve-character long date, clamping
 * of out-of-range dates, day series, two-digit leap years and the parsing of typed years.
 */
#include "core/rules/dates.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillo {
namespace {

// One expected record: the date, its texts, years since 1930 and the date code.
struct MakeCase {
  int year, month, day;
  const char *month_text, *day_text, *year2_text, *year4_text, *date_text, *short_text;
  int years_since_1930;
  DateCodeType code;
};

TEST(MakeDateRec, FillsEveryField) {
  // The cases cover the first and last dates of the range and the turn of 1999 into 2000. For
  // example, 2005-3-5 gives 75*10000 + 3*100 + 5 = 750305.
  const MakeCase cases[] = {
      {2000, 1, 1, "1", "1", "00", "2000", "1/1/2000", "1/1/00", 70, 700101},
      {2005, 3, 5, "3", "5", "05", "2005", "3/5/2005", "3/5/05", 75, 750305},
      {1930, 1, 1, "1", "1", "30", "1930", "1/1/1930", "1/1/30", 0, 101},
      {1999, 12, 31, "12", "31", "99", "1999", "12/31/1999", "12/31/99", 69, 691231},
      {2029, 12, 31, "12", "31", "29", "2029", "12/31/2029", "12/31/29", 99, 991231},
  };
  for (const MakeCase& c : cases) {
    SCOPED_TRACE(c.date_text);
    DateRecType r = MakeDateRec(c.year, c.month, c.day);
    EXPECT_EQ(r.month_text, c.month_text);
    EXPECT_EQ(r.day_text, c.day_text);
    EXPECT_EQ(r.year2_text, c.year2_text);
    EXPECT_EQ(r.year4_text, c.year4_text);
    EXPECT_EQ(r.date_text, c.date_text);
    EXPECT_EQ(r.short_date_text, c.short_text);
    EXPECT_EQ(r.years_since_1930, c.years_since_1930);
    EXPECT_EQ(r.year4, c.year);
    EXPECT_EQ(r.date_code, c.code);
    EXPECT_EQ(UnpackDate(c.code), r);
  }
}

TEST(DateKeyText, IsSixCharactersRightAligned) {
  // Codes shorter than six digits are padded on the left with blanks, so that text order follows
  // date order.
  EXPECT_EQ(DateKeyText(101), "   101");
  EXPECT_EQ(DateKeyText(750305), "750305");
}

TEST(DateRec, PacksToTheExactFortyEightBytes) {
  DateRecType r = MakeDateRec(2005, 3, 5);
  uint8_t bytes[kDateRecSize];
  // Filling with 0xAA first shows that PackDateRec writes all 48 bytes, zeroing the unused room of
  // each text.
  std::fill(std::begin(bytes), std::end(bytes), 0xAA);
  PackDateRec(r, bytes);
  // Texts are a length byte plus fixed room (2, 2, 2, 4, 10, 8). Then come five 16-bit
  // little-endian numbers (2005 is 0xD5 0x07), then the 32-bit code: 0x000B72E1 is 750305.
  const std::vector<uint8_t> expected = {
      1,    '3',  0,                                            // month text
      1,    '5',  0,                                            // day text
      2,    '0',  '5',                                          // two-digit year
      4,    '2',  '0',  '0',  '5',                              // four-digit year
      8,    '3',  '/',  '5',  '/', '2', '0',  '0',  '5', 0, 0,  // 3/5/2005
      6,    '3',  '/',  '5',  '/', '0', '5',  0,    0,          // 3/5/05
      3,    0,    5,    0,    5,   0,   0xD5, 0x07, 75,  0,     // month, day, yy, year, YY
      0xE1, 0x72, 0x0B, 0x00,                                   // 750305
  };
  ASSERT_EQ(expected.size(), kDateRecSize);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kDateRecSize), expected);
  EXPECT_EQ(UnpackDateRec(bytes), r);
}

TEST(DateRec, DamagedLengthBytesAreClamped) {
  // All other bytes are zero; only the month text's length byte is too large.
  uint8_t bytes[kDateRecSize] = {};
  bytes[0] = 250;  // month text claims 250 characters in a field of 2
  bytes[1] = '1';
  bytes[2] = '2';
  EXPECT_EQ(UnpackDateRec(bytes).month_text, "12");
}

TEST(NextDay, CrossesMonthAndYearEnds) {
  struct Case {
    int y, m, d, ny, nm, nd;
  } cases[] = {
      {2000, 2, 28, 2000, 2, 29}, {2000, 2, 29, 2000, 3, 1},    {1999, 2, 28, 1999, 3, 1},
      {1999, 12, 31, 2000, 1, 1}, {2004, 4, 30, 2004, 5, 1},    {1930, 1, 31, 1930, 2, 1},
      {1996, 2, 28, 1996, 2, 29}, {2029, 12, 30, 2029, 12, 31},
  };
  for (const Case& c : cases) {
    DateRecType next = NextDay(MakeDateRec(c.y, c.m, c.d));
    DateRecType expected = MakeDateRec(c.ny, c.nm, c.nd);
    EXPECT_EQ(next, expected) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(NextDay, YearEndMovesTwoDigitYearAndCode) {
  // The two-digit year wraps from 99 to 0 while years since 1930 goes from 69 to 70, so the code
  // becomes 700101.
  DateRecType next = NextDay(MakeDateRec(1999, 12, 31));
  EXPECT_EQ(next.year2, 0);
  EXPECT_EQ(next.years_since_1930, 70);
  EXPECT_EQ(next.date_code, 700101);
}

TEST(FormatLongDate, IsAlwaysTwelveCharacters) {
  const std::pair<DateCodeType, const char*> cases[] = {
      {750305, "Mar  5, 2005"}, {981228, "Dec 28, 2028"}, {690101, "Jan  1, 1999"},
      {850610, "Jun 10, 2015"}, {101, "Jan  1, 1930"},    {991231, "Dec 31, 2029"},
      {751305, "???  5, 2005"}, {750005, "???  5, 2005"}, {-5, "???  0, 1930"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(FormatLongDate(code), text) << code;
    EXPECT_EQ(FormatLongDate(code).size(), 12u);
  }
}

TEST(Today, OutsideTheRangeIsClampedAndSaid) {
  DateRecType r;
  // Out-of-range dates are clamped to 31 December 2029 or 1 January 1930, and the status says
  // which end was reached. 2026-12-12 is 96 years on, so 961212.
  EXPECT_EQ(MakeClampedDateRec(2031, 6, 1, r), TodayStatus::kAfterRange);
  EXPECT_EQ(r.date_code, 991231);
  EXPECT_EQ(MakeClampedDateRec(1920, 6, 1, r), TodayStatus::kBeforeRange);
  EXPECT_EQ(r.date_code, 101);
  EXPECT_EQ(MakeClampedDateRec(2026, 12, 12, r), TodayStatus::kInRange);
  EXPECT_EQ(r.date_code, 961212);
}

TEST(DaySeries, RunsOverTheYearEnd) {
  // Twelve days from 25 December 2005: place 6 is the 31st and place 11 is 5 January 2006. A
  // series of one leaves the later places default.
  DaySeries series = BuildDaySeries(MakeDateRec(2005, 12, 25), 12);
  EXPECT_EQ(series[0].date_code, 751225);
  EXPECT_EQ(series[6].date_code, 751231);
  EXPECT_EQ(series[11], MakeDateRec(2006, 1, 5));
  DaySeries one = BuildDaySeries(MakeDateRec(2005, 12, 25), 1);
  EXPECT_EQ(one[1], DateRecType{});
}

TEST(DaySeries, NeverStepsPastTheLastDate) {
  // Twelve columns from 28 December 2029: four days, then empty columns
  // instead of 1 January 1930.
  DaySeries series = BuildDaySeries(MakeDateRec(2029, 12, 28), 12);
  EXPECT_EQ(series[3].date_code, 991231);
  for (size_t k = 4; k < series.size(); ++k) EXPECT_EQ(series[k], DateRecType{}) << k;
}

// Only the two-digit year is tested; within 1930 to 2029 divisibility by four agrees with the full
// rule, since 2000 is a leap year.
TEST(Leap, TwoDigitYearsDivisibleByFour) {
  EXPECT_TRUE(IsLeapTwoDigitYear(0));
  EXPECT_TRUE(IsLeapTwoDigitYear(96));
  EXPECT_FALSE(IsLeapTwoDigitYear(99));
  EXPECT_EQ(DaysInMonth(2, 0), 29);
  EXPECT_EQ(DaysInMonth(2, 1), 28);
}

TEST(TypedYear, TwoDigitsOrTheYearInFull) {
  struct Case {
    const char* text;
    int year;  // 0: refused
  };
  // One or two digits give 00-29 as 2000s and 30-99 as 1900s, and four digits are taken only
  // within 1930-2029. Surrounding blanks are trimmed; signs, letters, three or five digits, and
  // empty or blank text are refused as 0.
  for (const Case& c :
       {Case{"23", 2023}, Case{"5", 2005}, Case{"00", 2000}, Case{"29", 2029}, Case{"30", 1930},
        Case{"99", 1999}, Case{" 2023 ", 2023}, Case{"1930", 1930}, Case{"2029", 2029},
        Case{"1929", 0}, Case{"2030", 0}, Case{"202", 0}, Case{"02023", 0}, Case{"-5", 0},
        Case{"-0", 0}, Case{"+5", 0}, Case{"2a", 0}, Case{"", 0}, Case{"  ", 0}}) {
    EXPECT_EQ(TypedYear(c.text), c.year) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace quillo
