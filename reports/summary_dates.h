#pragma once
// The rules of the census date questions: "Date Entry" asks one number (the
// starting month, the starting two-digit year or the number of years) and
// "Spreadsheet Day Count" the days of the day-by-day census.
#include <optional>
#include <string>

namespace quillo {

struct SummaryDateMode {
  const char* instruction;
  int low, high;
  const char* hint;
};
// Modes 0 month, 1 two-digit year, 2 number of years.
const SummaryDateMode& SummaryDateModeOf(int mode);
inline constexpr int kSummaryYearMode = 1;
// The characters the number field takes: the year may be typed in full.
int SummaryDateLength(int mode);

// The text first offered: the last answer (`offered`, -1 for none), else
// "1", today's two-digit year or "10".
std::string SummaryDateOffer(int mode, int offered, int today_year2);

// Typing: characters that are not digits go.
std::string FilterSummaryDateText(const std::string& text);

// OK: the number when the text (blanks trimmed) is one within the mode's
// range; empty otherwise (the dialog shows the range hint and stays). The
// year is two digits (30..99 are 19xx, 00..29 20xx) or a year 1930..2029
// typed in full; either answers the two-digit year.
std::optional<int> AcceptSummaryDate(int mode, const std::string& text);
// The hint shown when OK refuses `text`.
std::string SummaryDateHint(int mode, const std::string& text);

// A spin arrow: the new text, and whether the range hint shows.
struct SpinOutcome {
  std::string text;
  bool hint = false;
};
SpinOutcome SpinSummaryDate(int mode, const std::string& text, bool up);

// OK of the day count: the count 1..12, or 0 with the message to show (an
// empty field counts as 0, which is out of range). `clear` empties the field.
struct DayCountOutcome {
  int days = 0;
  std::string message;
  bool clear = false;
};
DayCountOutcome CheckDayCount(const std::string& text);

}  // namespace quillo
