/*
 * Builds, converts and stores the date records of sightings. MakeDateRec derives every text and
 * number field from a four-digit year, month and day, and RebuildDateTexts does the same from the
 * month, day and two-digit year, which NextDay and BuildDaySeries use to step through days.
 * PackDateRec and UnpackDateRec move a record to and from its 48-byte form at the fixed offsets
 * below, with the same widths both ways. Date codes count years from 1930, so the two-digit year
 * helpers map 30..99 and then 00..29 onto 0..99.
 */
#include "core/rules/dates.h"

#include <ctime>

#include "core/text/bytes.h"

namespace quillo {

const std::array<const char*, 12> MonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
const std::array<const char*, 12> MonthAbbrevs = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Only 0..9 gain a leading zero: 5 gives "05", while 123 or -4 pass through unchanged.
std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return value < 10 && value >= 0 ? "0" + text : text;
}

// Field offsets of the 48-byte record.
enum : size_t {
  kMonthText = 0,
  kDayText = 3,
  kYear2Text = 6,
  kYear4Text = 9,
  kDateText = 14,
  kShortDateText = 25,
  kMonth = 34,
  kDay = 36,
  kYear2 = 38,
  kYear4 = 40,
  kYearsSince1930 = 42,
  kDateCode = 44,
};
}  // namespace

void PackDateRec(const DateRecType& r, uint8_t* out) {
  PutShortString(out + kMonthText, 2, r.month_text);
  PutShortString(out + kDayText, 2, r.day_text);
  PutShortString(out + kYear2Text, 2, r.year2_text);
  PutShortString(out + kYear4Text, 4, r.year4_text);
  PutShortString(out + kDateText, 10, r.date_text);
  PutShortString(out + kShortDateText, 8, r.short_date_text);
  PutI16(out + kMonth, r.month);
  PutI16(out + kDay, r.day);
  PutI16(out + kYear2, r.year2);
  PutI16(out + kYear4, r.year4);
  PutI16(out + kYearsSince1930, r.years_since_1930);
  PutI32(out + kDateCode, r.date_code);
}

DateRecType UnpackDateRec(const uint8_t* in) {
  DateRecType r;
  r.month_text = GetShortString(in + kMonthText, 2);
  r.day_text = GetShortString(in + kDayText, 2);
  r.year2_text = GetShortString(in + kYear2Text, 2);
  r.year4_text = GetShortString(in + kYear4Text, 4);
  r.date_text = GetShortString(in + kDateText, 10);
  r.short_date_text = GetShortString(in + kShortDateText, 8);
  r.month = GetI16(in + kMonth);
  r.day = GetI16(in + kDay);
  r.year2 = GetI16(in + kYear2);
  r.year4 = GetI16(in + kYear4);
  r.years_since_1930 = GetI16(in + kYearsSince1930);
  r.date_code = GetI32(in + kDateCode);
  return r;
}

// For example, 45 (1945) gives 15 and 05 (2005) gives 75. Year2FromYearsSince1930 turns 75 back
// into 5.
int YearsSince1930FromYear2(int year2) {
  return year2 >= 30 ? year2 - 30 : year2 + 70;
}
int Year2FromYearsSince1930(int years) {
  return years >= 70 ? years - 70 : years + 30;
}
std::string CenturyOfYear2(int year2) {
  return year2 >= 30 ? "19" : "20";
}

int FourDigitYear(int year2) { return year2 < 30 ? 2000 + year2 : 1900 + year2; }

int TypedYear(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  // Only the blanks at either end are dropped, so " 5 5" keeps its inner blank and fails the digit
  // check below.
  const std::string digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (digits.size() != 1 && digits.size() != 2 && digits.size() != 4) return 0;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  // For example, " 05 " gives 2005 and "45" gives 1945, while "1929" and "123" both answer 0.
  if (digits.size() <= 2) return FourDigitYear(value);
  return value >= kFirstYear && value <= kLastYear ? value : 0;
}

DateRecType MakeDateRec(int year, int month, int day) {
  DateRecType r;
  // Years 1930..1999 give 30..99, and 2000..2029 give 0..29.
  int year2 = year < 2000 ? year - 1900 : year - 2000;
  r.month_text = std::to_string(month).substr(0, 2);
  r.day_text = std::to_string(day).substr(0, 2);
  r.year2_text = TwoDigits(year2).substr(0, 2);
  r.year4_text = std::to_string(year).substr(0, 4);
  r.month = static_cast<int16_t>(month);
  r.day = static_cast<int16_t>(day);
  r.year2 = static_cast<int16_t>(year2);
  r.year4 = static_cast<int16_t>(year);
  r.years_since_1930 = static_cast<int16_t>(YearsSince1930FromYear2(year2));
  // For 5 March 2005: year2 5 gives 75 years since 1930, so the code is 75*10000 + 3*100 + 5 =
  // 750305.
  r.date_code = r.years_since_1930 * 10000 + month * 100 + day;
  r.date_text = r.month_text + "/" + r.day_text + "/" + r.year4_text;
  r.short_date_text = r.month_text + "/" + r.day_text + "/" + r.year2_text;
  return r;
}

// Only the year is checked. A year inside the range keeps its month and day as given, even
// impossible ones.
TodayStatus MakeClampedDateRec(int year, int month, int day, DateRecType& record) {
  if (year > kLastYear) {
    record = MakeDateRec(kLastYear, 12, 31);
    return TodayStatus::kAfterRange;
  }
  if (year < kFirstYear) {
    record = MakeDateRec(kFirstYear, 1, 1);
    return TodayStatus::kBeforeRange;
  }
  record = MakeDateRec(year, month, day);
  return TodayStatus::kInRange;
}

TodayStatus MakeTodayRec(DateRecType& record) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, hence the adjustments on the next line.
  localtime_r(&now, &local);
  return MakeClampedDateRec(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, record);
}

DateRecType UnpackDate(DateCodeType code) {
  // For example, 750305 gives 75 years, two-digit year 05, then 2005, month 3, day 5.
  int year2 = Year2FromYearsSince1930(code / 10000);
  return MakeDateRec(FourDigitYear(year2), (code % 10000) / 100, code % 100);
}

std::string FormatLongDate(DateCodeType code) {
  if (code < 0) code = 0;
  int month = (code % 10000) / 100;
  int day = code % 100;
  // The % 100 keeps the years in 0..99 even for a code above 999999, so the century lookup still
  // gets a two-digit year.
  int year2 = Year2FromYearsSince1930((code / 10000) % 100);
  std::string month_text = month >= 1 && month <= 12 ? MonthAbbrevs[month - 1] : "???";
  std::string day_text = std::to_string(day);
  if (day_text.size() < 2) day_text = " " + day_text;
  return month_text + " " + day_text + ", " + CenturyOfYear2(year2) + TwoDigits(year2);
}

DateRecType RebuildDateTexts(const DateRecType& in) {
  DateRecType r = in;
  r.month_text = std::to_string(r.month).substr(0, 2);
  r.day_text = std::to_string(r.day).substr(0, 2);
  r.year2_text = TwoDigits(r.year2).substr(0, 2);
  // The four-digit text comes from the century and the two-digit year, and the year4 number is
  // left as it is.
  r.year4_text = (CenturyOfYear2(r.year2) + r.year2_text).substr(0, 4);
  r.date_text = r.month_text + "/" + r.day_text + "/" + r.year4_text;
  r.short_date_text = r.month_text + "/" + r.day_text + "/" + r.year2_text;
  r.years_since_1930 = static_cast<int16_t>(YearsSince1930FromYear2(r.year2));
  r.date_code = r.years_since_1930 * 10000 + r.month * 100 + r.day;
  return r;
}

bool IsLeapTwoDigitYear(int year2) {
  // Every fourth two-digit year is a leap year. Within 1930..2029 this holds without exception,
  // since 2000 is a leap year.
  return year2 % 4 == 0;
}

int DaysInMonth(int month, int year2) {
  // A month outside 1..12 answers 31 rather than indexing outside kMonthDays.
  if (month < 1 || month > 12) return 31;
  if (month == 2) return IsLeapTwoDigitYear(year2) ? 29 : 28;
  return kMonthDays[month - 1];
}

DateRecType NextDay(const DateRecType& in) {
  DateRecType r = in;
  // For example, 28 February of year 05: day 29 exceeds 28, so the date becomes 1 March.
  if (r.day + 1 > DaysInMonth(r.month, r.year2)) {
    r.day = 1;
    r.month = static_cast<int16_t>(r.month + 1);
  } else {
    r.day = static_cast<int16_t>(r.day + 1);
  }
  if (r.month == 13) {
    r.month = 1;
    // Year 99 wraps to 0 (1999 to 2000), while year4 simply counts on.
    r.year2 = static_cast<int16_t>(r.year2 == 99 ? 0 : r.year2 + 1);
    r.year4 = static_cast<int16_t>(r.year4 + 1);
  }
  return RebuildDateTexts(r);
}

DaySeries BuildDaySeries(const DateRecType& start, int count) {
  DaySeries series{};
  series[0] = start;
  // A count of 1 or less leaves only the start date.
  if (count > 12) count = 12;
  // The last day the dates can hold ends the series: the next would wrap to
  // 1930, so later columns stay empty.
  for (int k = 1; k < count; ++k) {
    // Entries after the break keep the value-initialized state from series{}.
    if (series[k - 1].date_code >= kLastDateCode) break;
    series[k] = NextDay(series[k - 1]);
  }
  return series;
}

std::string DateKeyText(DateCodeType code) {
  std::string digits = std::to_string(code);
  // For example, 10101 (1 January 1931) gives " 10101", and 750305 is already six characters.
  return digits.size() < 6 ? std::string(6 - digits.size(), ' ') + digits : digits;
}

}  // namespace quillo
