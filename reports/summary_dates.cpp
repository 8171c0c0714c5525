/*
 * Validates and steps the numbers typed into the census date questions. Each mode's range and hint
 * come from SummaryDateModeOf. OK goes through AcceptSummaryDate, the spin arrows through
 * SpinSummaryDate and the day count through CheckDayCount, all reading digits with the same
 * trimmed Number helper.
 */
#include "reports/summary_dates.h"

#include <array>
#include <cctype>

#include "core/rules/dates.h"

namespace quillo {
namespace {

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Only spaces are trimmed; tabs stay and then fail the digit test.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A whole number of at most `width` digits, or nothing.
std::optional<int> Number(const std::string& text, size_t width) {
  // Only the first `width` characters are read: "123" with width 2 reads as 12.
  const std::string t = Trim(text.substr(0, width));
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (!IsDigit(c)) return std::nullopt;
  return std::stoi(t);
}

}  // namespace

const SummaryDateMode& SummaryDateModeOf(int mode) {
  static const std::array<SummaryDateMode, 3> kModes = {{
      {"    Enter Starting Month (1..12)", 1, 12, "1..12 Please"},
      {"    Enter Starting Year (30..29)", 0, 99, "30..29 Please"},
      {"    Enter Number of Years (1..99)", 1, 99, "1..99 Please"},
  }};
  // A mode outside 0..2 is read as month mode.
  return kModes[static_cast<size_t>(mode < 0 || mode > 2 ? 0 : mode)];
}

std::string SummaryDateOffer(int mode, int offered, int today_year2) {
  // A last answer of 0 is offered only in year mode, padded as "00"; in the other modes 0 is out
  // of range, so the default is offered instead.
  if (offered >= 0 && !(mode != 1 && offered == 0)) {
    if (mode == 1) return offered < 10 ? "0" + std::to_string(offered) : std::to_string(offered);
    return std::to_string(offered);
  }
  if (mode == 0) return "1";
  if (mode == 2) return "10";
  // Normalised to 0..99 whatever is passed: 2024 gives "24", -1 gives "99".
  const int yy = ((today_year2 % 100) + 100) % 100;
  return yy < 10 ? "0" + std::to_string(yy) : std::to_string(yy);
}

int SummaryDateLength(int mode) {
  return mode == kSummaryYearMode ? 4 : 2;
}

std::string FilterSummaryDateText(const std::string& text) {
  std::string t;
  for (char c : text)
    if (IsDigit(c)) t += c;
  return t;
}

std::optional<int> AcceptSummaryDate(int mode, const std::string& text) {
  if (mode == kSummaryYearMode) {
    // TypedYear answers 0 for a refused text; otherwise the year is cut to two digits, so 1987
    // gives 87.
    const int year = TypedYear(text);
    if (year == 0) return std::nullopt;
    return year % 100;
  }
  const SummaryDateMode& m = SummaryDateModeOf(mode);
  const std::optional<int> n = Number(text, 2);
  if (!n || *n < m.low || *n > m.high) return std::nullopt;
  return n;
}

std::string SummaryDateHint(int mode, const std::string& text) {
  // A year typed in full is refused by the years the dates hold.
  if (mode == kSummaryYearMode && Trim(text).size() > 2) return "1930..2029 Please";
  return SummaryDateModeOf(mode).hint;
}

SpinOutcome SpinSummaryDate(int mode, const std::string& text, bool up) {
  const SummaryDateMode& m = SummaryDateModeOf(mode);
  if (mode == kSummaryYearMode && Trim(text).size() > 2) {
    // A four-digit year steps as one, 2029 round to 1930.
    const int year = TypedYear(text);
    if (year == 0) return {text, true};
    int next = up ? year + 1 : year - 1;
    if (next > kLastYear) next = kFirstYear;
    if (next < kFirstYear) next = kLastYear;
    return {std::to_string(next), false};
  }
  const std::optional<int> n = Number(text, 2);
  if (!n) return {text, true};
  // Out of range, a month snaps to its nearest bound with the hint: "15" becomes "12" and "0"
  // becomes "1".
  if (*n < m.low || *n > m.high) {
    // Month: the nearest bound; years: the hint alone.
    if (mode == 0) return {std::to_string(*n < m.low ? m.low : m.high), true};
    return {text, true};
  }
  int next = up ? *n + 1 : *n - 1;
  // Steps wrap at the mode's bounds, so month 12 stepped up gives 1.
  if (next > m.high) next = m.low;
  if (next < m.low) next = m.high;
  return {std::to_string(next), false};
}

DayCountOutcome CheckDayCount(const std::string& text) {
  const std::string t = Trim(text);
  int n = 0;
  if (!t.empty()) {
    const std::optional<int> number = Number(t, t.size());
    // A non-digit or more than two digits clears the field; an empty field or "13" keeps it and
    // reports the range instead.
    if (!number || t.size() > 2)
      return {0, t + " is an invalid entry.  We need numbers 1..12", true};
    n = *number;
  }
  if (n < 1 || n > 12) return {0, "The entry must be in the range of 1..12", false};
  return {n, "", false};
}

}  // namespace quillo
