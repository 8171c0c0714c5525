#pragma once
// Dates of sightings. A date code is (year - 1930) * 10000 + month * 100 + day
// for 1 January 1930 to 31 December 2029; two-digit years 30..99 are 19xx and
// 00..29 are 20xx.
#include <array>
#include <cstdint>
#include <string>

namespace quillo {

using DateCodeType = int32_t;

constexpr int kFirstYear = 1930;
constexpr int kLastYear = 2029;
// 31 December 2029, the last date a code can hold.
constexpr int32_t kLastDateCode = 991231;

extern const std::array<const char*, 12> MonthNames;
extern const std::array<const char*, 12> MonthAbbrevs;

// The date record carried by the date dialog, criteria, stored listings and
// reports and trips: 48 bytes on disk (see PackDateRec).
struct DateRecType {
  std::string month_text;       // "3", "12": no leading zero
  std::string day_text;         // no leading zero
  std::string year2_text;       // always two digits: "05"
  std::string year4_text;       // "2005"
  std::string date_text;        // "3/5/2005"
  std::string short_date_text;  // "3/5/05"
  int16_t month = 0;            // 1..12
  int16_t day = 0;              // 1..31
  int16_t year2 = 0;            // 0..99
  int16_t year4 = 0;
  int16_t years_since_1930 = 0;  // 0..99
  DateCodeType date_code = 0;

  bool operator==(const DateRecType&) const = default;
};

constexpr size_t kDateRecSize = 48;
void PackDateRec(const DateRecType& record, uint8_t* out);
DateRecType UnpackDateRec(const uint8_t* in);

// Two-digit year <-> years since 1930.
int YearsSince1930FromYear2(int year2);
int Year2FromYearsSince1930(int years_since_1930);
std::string CenturyOfYear2(int year2);  // "19" or "20"

// The four-digit year of a two-digit one: 00..29 are 2000..2029, 30..99 are
// 1930..1999.
int FourDigitYear(int year2);

// A year typed into a year field, as a four-digit year: one or two digits
// are a two-digit year (00..29 are 2000..2029, 30..99 are 1930..1999), four
// digits the year itself, 1930..2029. Blanks around it are ignored; anything
// else (a sign, three digits, a year the dates cannot hold) answers 0.
int TypedYear(const std::string& text);

// A whole record from a four-digit year, month and day (used unchecked).
DateRecType MakeDateRec(int year, int month, int day);

enum class TodayStatus { kInRange, kAfterRange, kBeforeRange };
// Today's date, or the nearest end of the date range when today lies outside
// it, so a date never wraps silently to 1930; the result tells the caller so
// that it can say so.
TodayStatus MakeTodayRec(DateRecType& record);
// The same for a given calendar date (the clock's date in MakeTodayRec).
TodayStatus MakeClampedDateRec(int year, int month, int day, DateRecType& record);

DateRecType UnpackDate(DateCodeType code);
// "Mar  5, 2005": always 12 characters. A damaged code (month outside 1..12)
// gives "???" for the month instead of reading outside the table.
std::string FormatLongDate(DateCodeType code);
// Texts, years since 1930 and code from the month, day and two-digit year;
// the four-digit year number is left as it is.
DateRecType RebuildDateTexts(const DateRecType& record);

bool IsLeapTwoDigitYear(int year2);
int DaysInMonth(int month, int year2);
DateRecType NextDay(const DateRecType& record);

// The day-by-day census columns: `count` (1..12) consecutive days from
// `start`, never past 31 December 2029; the rest of the table is zeroed.
using DaySeries = std::array<DateRecType, 12>;
DaySeries BuildDaySeries(const DateRecType& start, int count);

// The date as a six-character right-aligned sighting-file key.
std::string DateKeyText(DateCodeType code);

}  // namespace quillo
