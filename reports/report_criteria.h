#pragma once
// Running the reports of the Reports menu: the checks before a report, the
// list a checklist report reads, and the print options before the output.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "reports/checklist_report.h"
#include "reports/report_output.h"

namespace quillo {

class SightingFile;

// The output side of a report run: the print options window and the engine's
// devices.
struct ReportRunner {
  std::function<bool(int kind, PrintOptType& options)> GetPrintOptions;
  ReportDevices* devices = nullptr;
  ReportState* report_state = nullptr;
  SightingFile* sightings = nullptr;
};

// Clears the place, dates, attributes, key word, checklist and the season;
// the year indexes, months and days of the range and the incidents flag keep
// their values.
void ClearReportCriteria(ReportCritType& criteria);
// Clears the date part; the seasonal flag keeps its value.
void ClearReportDates(ReportCritType& criteria);

// Takes a start and end entered for a plain or seasonal range: false (with
// the two messages in `messages`) when the end is before the start.
bool StoreDateRange(ReportCritType& criteria, const DateRecType& from, const DateRecType& to,
                    std::vector<std::string>* messages = nullptr);
// This Year and Last Year: January 1 to December 31 of the year of `today`
// or the year before (1930 counts back to 2029, the last the dates cover).
std::pair<DateRecType, DateRecType> YearRange(const DateRecType& today, bool last_year);
// What Run does to the dates before the report: the wrap flag recomputed and,
// outside kind 11, a season ending February 28 takes February 29 in.
void PrepareDatesForRun(ReportCritType& criteria, int kind);

// The census answers: the month (1-12, kind 8), the two-digit year as typed,
// the number of years (kind 9); kind 11 takes its start date and day count.
// False when an answer is missing (a cancelled question).
struct CensusAnswers {
  int month = 0;
  int year2 = -1;  // -1: cancelled
  int years = 0;
  DateRecType start;  // kind 11
  int day_count = 0;  // kind 11: 1-12, 0 cancelled
};
bool StoreCensusDates(ReportCritType& criteria, int kind, const CensusAnswers& answers);

// Whether a report may start now: not while the main list picks a species for
// the listing criteria or a checklist is being marked.
bool ReportMayRun(const AppState& state);

// Runs a checklist report (kinds 3-7) on the World list, made current for the
// run with its head and tail and put back after. False when the report may
// not run now or was not made; every refusal is told inside.
bool ExecuteChecklistReport(AppState& state, UiServices& ui, ReportRunner& runner,
                            const ChecklistReportSetup& setup);

}  // namespace quillo
