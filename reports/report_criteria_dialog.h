#pragma once
// The rules of the report criteria dialog ("... Report Criteria") and the
// run of a report kind: RunReport opens the dialog or runs at once, the
// dialog's buttons fill the criteria block, and ExecuteReport derives what
// the record filter needs, asks the print options and calls the kind's
// generator. The pickers and windows it opens are hooks the program fills
// with its windows and tests with scripts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "core/rules/record_criteria.h"
#include "core/ui/ui_services.h"
#include "entry/trip_file.h"
#include "reports/listing_criteria.h"
#include "reports/report_generators.h"
#include "reports/stored_reports.h"

namespace quillo {

struct ReportCriteriaHooks {
  // Shows the dialog modally; it stays open until Cancel.
  std::function<void()> ShowDialog;
  // The date entry dialog (mode 1 start, 2 end); true when a date was taken.
  std::function<bool(DateCodeType& code, DateRecType& record, uint8_t mode)> GetDateEntry;
  // The census questions: mode 0 the starting month, 1 the two-digit year,
  // 2 the number of years, each offering `offered` first (-1: nothing yet).
  // Empty when the question was cancelled.
  std::function<std::optional<int>(int mode, int offered)> AskSummaryDates;
  // The day count of the day-by-day census, 1..12, or 0 when cancelled;
  // `dots` is the dots-and-X's choice, shown and taken back.
  std::function<int(bool& dots)> AskDayCount;
  // The places table: the place number chosen, 0 when none.
  std::function<int()> PickPlace;
  std::function<void()> ShowZList;
  // The Checklists menu, where the user may invoke a checklist.
  std::function<void()> ShowChecklistMenu;
  std::function<std::string()> PickAttributes;
  std::function<std::string()> PickKeyWord;
  // The trip log in select mode: true with `trip` when one was chosen.
  std::function<bool(TripRecType& trip)> ShowTripLog;
  // The stored reports: the name to store under (empty: cancelled), the
  // store and the choice of one to load. The store sets `replaced` when it
  // replaced a set-up of that name, which it has told the user.
  std::function<std::string()> GetReportName;
  std::function<bool(const StoredReportType& report, bool& replaced)> StoreReport;
  std::function<bool(StoredReportType& report)> LoadReport;
  // The checklist slots in use and the invoking of one.
  std::function<int()> ChecklistCount;
  std::function<void(int slot)> InvokeChecklist;
  // The print options of the kind; false when cancelled.
  std::function<bool(int kind, PrintOptType& options)> GetPrintOptions;
  // The dialog and the main window paint themselves before a long run.
  std::function<void()> Repaint;
  // The keyboard focus (and the pointer) go back to the Date Range button.
  std::function<void()> ParkPointer;
  // Today's date for This Year and Last Year; the clock's when unset.
  std::function<DateRecType()> Today;
};

// The dialog's title part of each kind: "Species Seen " for kind 6.
std::string ReportCriteriaTitle(int kind);
// The kind's failure message when its generator answers false; empty for
// the checklist kinds 3-7, whose generator has told why.
std::string ReportFailureMessage(int kind);
// Whether the invoked checklist's area can be tested for holding a place:
// continents, oceans, the areas without a nation table and the Z-LIST
// answer "no" by rule, which would make the place warning false.
bool ChecklistAreaTestable(const AppState& state, int area_place);

class ReportCriteria {
 public:
  ReportCriteria(AppState& state, UiServices& ui, ReportGenerators& generators,
                 ReportCriteriaHooks hooks = {});
  ReportCriteriaHooks& Hooks() { return hooks_; }

  // The report kinds 3-11, 13, 14, 16, 20: opens the dialog or runs at once.
  // False only when no report may run now (a species pick or a checklist
  // marking is under way); a cancel inside tells itself.
  bool RunReport(int kind);
  // Runs the current kind with the criteria; false when it did not run to
  // its end (refused, cancelled or the generator failed).
  bool ExecuteReport();

  // What the dialog shows.
  const ReportCritType& Crit() const { return crit_; }
  ReportCritType& Crit() { return crit_; }
  int Kind() const { return kind_; }
  // The kind the dialog was opened for (a Load may change Kind()).
  int DialogKind() const { return dialog_kind_; }
  // The kind's title and "Report Criteria"; a census of N years or N days
  // names them once they are asked ("10 Days by Day Report Criteria").
  std::string Caption() const;
  // The years (kind 9) or days (kind 11) the census dates ask for; 0 before
  // they are entered and for the other kinds.
  int CensusCountAsked() const;
  const std::string& FromPanel() const { return from_panel_; }
  const std::string& ToPanel() const { return to_panel_; }
  const std::string& PlacePanel() const { return place_panel_; }
  const std::string& ChecklistPanel() const { return checklist_panel_; }
  const std::string& AttPanel() const { return att_panel_; }
  const std::string& KeyPanel() const { return key_panel_; }
  const std::string& KeyHint() const { return key_hint_; }
  std::string DateLabel() const { return crit_.seasonal ? "///" : "to"; }
  DateButtonType DateButton() const { return date_button_; }
  bool NormalDateMode() const { return normal_date_mode_; }
  bool QuantityChecked() const { return quantity_; }
  void SetQuantity(bool quantity) { quantity_ = quantity; }
  // Which controls the dialog's kind enables.
  bool PlaceEnabled() const { return !IsSummaryKind(dialog_kind_); }
  bool TripsEnabled() const { return dialog_kind_ == 6; }
  bool CensusKind() const { return dialog_kind_ >= 8 && dialog_kind_ <= 11; }
  // The day-by-day census: the days and whether cells print as dots and X's.
  int DayCount() const { return state_.SpreadDayCount; }

  // The dialog's handlers.
  void DateButtonClick(DateClickType click);
  void ThisYrBtnClick() { SetYearRange(false); }
  void LstYrBtnClick() { SetYearRange(true); }
  void SeasonBtnClick();
  void NormalBtnClick();
  void PlaceButtonClick();
  void CheckListBtnClick();
  void AttButtonClick();
  void KeyWordButtonClick();
  void TripBtnClick();
  void LoadBtnClick();
  void StoreBtnClick();
  // Run: the checklist warnings, the date preparation, then ExecuteReport.
  // False when a warning was answered No or the report did not run.
  bool OKButtonClick();
  void ClearButtonClick() { ClearReportCriteriaPanels(); }

  // The block cleared with the dialog's panels.
  void ClearReportCriteriaPanels();
  void ClearReportDatesPanels();
  // The stored set-up's rules: false (nothing taken) when its checklist is
  // not in the checklist menu or its place no longer names the stored place.
  bool ApplyStoredReport(const StoredReportType& report);
  void ApplyTrip(const TripRecType& trip);
  void ApplyKeyWord(const std::string& word);

 private:
  static bool IsSummaryKind(int kind) { return kind == 14 || kind == 16 || kind == 20; }
  void SetUpForKind();
  void SetYearRange(bool last_year);
  void CensusDateEntry();
  void ClearPlace();
  void ShowDates();
  void ShowCensusPanels();
  void Park();

  AppState& state_;
  UiServices& ui_;
  ReportGenerators& generators_;
  ReportCriteriaHooks hooks_;
  ReportCritType crit_;
  int kind_ = 6;
  int dialog_kind_ = 6;
  bool from_dialog_ = false;
  std::string from_panel_, to_panel_, place_panel_, checklist_panel_, att_panel_, key_panel_,
      key_hint_;
  DateButtonType date_button_ = DateButtonType::kNormal;
  bool normal_date_mode_ = true;
  bool quantity_ = true;
  // The last census answers, offered again; -1 before the first (and after
  // another data set was opened).
  int sum_start_month_ = -1, sum_start_year_ = -1, sum_years_ = -1;
  std::filesystem::path answers_data_dir_;
};

}  // namespace quillo
