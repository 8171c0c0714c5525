/*
 * Validates and stores the date part of a report's criteria, and runs checklist reports. A date
 * code is split into a year index (code / 10000) and a month-day value (the remainder,
 * month*100+day). Entry functions fill ReportCritType: StoreDateRange for plain and seasonal
 * ranges, YearRange for the year buttons, and StoreCensusDates for kinds 8-11. PrepareDatesForRun
 * adjusts that state just before a run. ExecuteChecklistReport swaps the World list in as the
 * current list while the checklist report is built.
 */
#include "reports/report_criteria.h"

#include <cstdio>

namespace quillo {

namespace {
// Month-day values in the month*100+day form that StoreDateRange produces, so 228 is February 28.
constexpr int kFebruary28 = 228;
constexpr int kFebruary29 = 229;
constexpr int kDayCountCensus = 11;
}  // namespace

// Copies the criteria, resets every field to its default, then puts back the kept fields. Start,
// end, their texts and date_set come out cleared even though the split range survives.
void ClearReportCriteria(ReportCritType& c) {
  const ReportCritType kept = c;
  c = ReportCritType{};
  c.start_year_index = kept.start_year_index;
  c.end_year_index = kept.end_year_index;
  c.start_month_day = kept.start_month_day;
  c.end_month_day = kept.end_month_day;
  c.incidents = kept.incidents;
}

void ClearReportDates(ReportCritType& c) {
  c.date_set = false;
  c.start = c.end = 0;
  c.start_text.clear();
  c.end_text.clear();
  c.start_year_index = c.end_year_index = 0;
  c.start_month_day = c.end_month_day = 0;
}

namespace {
std::string LongDate(const DateRecType& r) {
  char text[40];  // room for any int the fields hold, not only dates
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", r.month, r.day, r.year4);
  return text;
}
}  // namespace

bool StoreDateRange(ReportCritType& c, const DateRecType& from, const DateRecType& to,
                    std::vector<std::string>* messages) {
  // Whole date codes compare in date order because the year index sits above the month-day digits.
  if (to.date_code < from.date_code) {
    if (messages) {
      messages->push_back("Ending date EARLIER than starting date - re-enter");
      messages->push_back(LongDate(from) + " to " + LongDate(to));
    }
    // A refused range clears the dates rather than keeping the previous ones.
    ClearReportDates(c);
    return false;
  }
  c.start = from.date_code;
  c.start_text = LongDate(from);
  c.end = to.date_code;
  c.end_text = LongDate(to);
  // For example, a code of 451231 splits into year index 45 and month-day 1231.
  c.start_year_index = c.start / 10000;
  c.end_year_index = c.end / 10000;
  c.start_month_day = c.start - c.start_year_index * 10000;
  c.end_month_day = c.end - c.end_year_index * 10000;
  // A season such as 1101 to 0228 wraps over the year end: its start month-day is greater than its
  // end.
  c.season_wraps = c.seasonal && c.start_month_day > c.end_month_day;
  c.date_set = true;
  return true;
}

std::pair<DateRecType, DateRecType> YearRange(const DateRecType& today, bool last_year) {
  int year = today.year4;
  // Going back one year from 1930 gives 2029.
  if (last_year) year = year == 1930 ? 2029 : year - 1;
  return {MakeDateRec(year, 1, 1), MakeDateRec(year, 12, 31)};
}

void PrepareDatesForRun(ReportCritType& c, int kind) {
  if (!c.date_set) return;
  // Recomputed here because the seasonal flag may have changed since the range was stored.
  c.season_wraps = c.seasonal && c.start_month_day > c.end_month_day;
  // A season ending 0228 is widened to 0229 so that leap-day sightings fall inside it. The
  // day-count census keeps its dates as entered.
  if (kind != kDayCountCensus && c.seasonal && c.end_month_day == kFebruary28)
    c.end_month_day = kFebruary29;
}

bool StoreCensusDates(ReportCritType& c, int kind, const CensusAnswers& a) {
  const auto year_text = [](int yy) { return std::to_string(yy); };
  // Only the start carries the census answer; the end fields are zeroed for every kind.
  c.end = 0;
  c.end_year_index = 0;
  c.end_month_day = 0;
  if (kind == kDayCountCensus) {
    // A zero date code means no start date was entered; the day count must be from 1 to 12.
    if (a.start.date_code == 0 || a.day_count < 1 || a.day_count > 12) return false;
    c.start = a.start.date_code;
    c.start_text = LongDate(a.start);
    c.end_text.clear();
    c.start_year_index = c.start / 10000;
    c.start_month_day = c.start - c.start_year_index * 10000;
  } else {
    if (a.year2 < 0 || a.year2 > 99) return false;
    const int y = YearsSince1930FromYear2(a.year2);
    if (kind == 8) {
      if (a.month < 1 || a.month > 12) return false;
      // For example, year index 20 and month 3 give 200300: the month takes the place of the
      // month-day with day 0.
      c.start = y * 10000 + a.month * 100;
      c.start_text = std::string("12 mo. ") + MonthAbbrevs[a.month - 1];
      c.end_text = "Start " + year_text(a.year2);
    } else if (kind == 9) {
      if (a.years < 1) return false;
      // The number of years is packed into the low digits. Year index 20 with 5 years gives
      // 200005, which CensusCountAsked reads back with % 10000.
      c.start = y * 10000 + a.years;
      c.start_text = std::to_string(a.years) + " years";
      c.end_text = "Start = " + year_text(a.year2);
    } else if (kind == 10) {
      // Kind 10 stores the bare year index with nothing beside it.
      c.start = y;
      c.start_text = "10 years";
      c.end_text = "Start = " + year_text(a.year2);
    } else {
      return false;
    }
  }
  c.date_set = true;
  return true;
}

bool ReportMayRun(const AppState& state) {
  return !state.ListPickMode && !state.CLMarking;
}

bool ExecuteChecklistReport(AppState& state, UiServices& ui, ReportRunner& runner,
                            const ChecklistReportSetup& setup) {
  if (!ReportMayRun(state)) return false;
  if (setup.kind == kInvokedChecklist && !state.CLInvoked) {
    ui.ShowMess("No checklist is invoked.");
    return false;
  }
  PrintOptType options;
  if (!runner.GetPrintOptions(setup.kind, options)) return false;
  // The checklist reports read the World list; the active list comes back
  // whole afterwards, head and tail together.
  SpeciesNode* const head = state.ListHead;
  SpeciesNode* const tail = state.ListTail;
  state.ListHead = state.WorldList.head();
  state.ListTail = state.WorldList.tail();
  const bool made = AssembleChecklistReport(state, ui, *runner.devices, *runner.sightings, options,
                                            setup, nullptr, runner.report_state);
  state.ListHead = head;
  state.ListTail = tail;
  return made;
}

}  // namespace quillo
