/*
 * Drives the report criteria dialog: it holds one ReportCritType (crit_) together with the panel
 * texts that show it. RunReport is the entry point. Kinds 3-5 and 13 run at once; every other kind
 * clears the criteria and shows the dialog through a hook. The button handlers (date, place,
 * checklist, attributes, key word, trip, load, store) each update crit_, AppState fields such as
 * CurPlace, DateFrom and DateTo, and the matching panel together. OKButtonClick checks the
 * checklist against the place and date, then ExecuteReport derives the nation and region, switches
 * the current list, asks for print options and calls the kind's generator.
 */
#include "reports/report_criteria_dialog.h"

#include <algorithm>

#include "core/files/master_file.h"
#include "core/rules/attributes.h"
#include "core/rules/geography.h"
#include "core/rules/place_helpers.h"
#include "core/rules/regions.h"
#include "core/rules/taxon_lists.h"
#include "core/rules/zlist.h"
#include "core/text/cp1252.h"
#include "reports/report_criteria.h"
#include "reports/stored_setup_names.h"

namespace quillo {
namespace {

// Panel texts for an empty criterion. The leading space matches the " " + text form of filled
// panels.
const char* const kAllText = " [ALL]";
const char* const kNoneText = " [NONE]";
constexpr int kYearCountKind = 9;
constexpr int kDayCountKind = 11;
constexpr int kStateChecklistKind = 13;
// Areas of AreaNames past the five with a nation table: continents, oceans
// and the North American areas, which PlaceInArea cannot test.
constexpr int kLastTestableArea = 5;

// Underscores replace the word's inner spaces, so "RED TAIL" shows as " RED_TAIL". The leading
// space stays untouched.
std::string KeyWordDisplay(const std::string& word) {
  std::string text = " " + word;
  std::replace(text.begin() + 1, text.end(), ' ', '_');
  return text;
}

// At most six codes are shown, each preceded by "/", and the text is cut to 20 characters. A count
// outside 0-6 is clamped.
std::string AttributeDisplay(const ReportCritType& c) {
  std::string text = " ";
  for (int k = 1; k <= std::clamp<int>(c.attribute_count, 0, 6); ++k)
    text += "/" + c.attributes.Code(k);
  return text.substr(0, 20);
}

// Kinds 8-11 are the census (spreadsheet) reports, which need a date range and take their dates
// through CensusDateEntry.
bool IsCensus(int kind) {
  return kind >= 8 && kind <= 11;
}

}  // namespace

// Each title ends in a space so that Caption can append "Report Criteria" directly.
std::string ReportCriteriaTitle(int kind) {
  switch (kind) {
    case 6:
      return "Species Seen ";
    case 7:
      return "Species Not Seen ";
    case 8:
      return "12 Months by Month ";
    case 9:
      return "Years by Month ";
    case 10:
      return "10 Years by Year ";
    case 11:
      return "Day by Day ";
    case 14:
      return "State Summary ";
    case 16:
      return "World Summary ";
    case 20:
      return "County Summary ";
    default:
      return "";
  }
}

// An empty result means no message; ExecuteReport only shows a failure text that is not empty.
std::string ReportFailureMessage(int kind) {
  if (IsCensus(kind)) return "Distribution Report failed";
  // The checklist reports tell each failure and cancel themselves: a second
  // box after theirs would say nothing new.
  if (kind >= 3 && kind <= 7) return "";
  if (kind == 13 || kind == 14) return "Failed State Summary";
  if (kind == 16) return "Canceled World Summary";
  if (kind == 20) return "Canceled County Summary";
  return "Report failed";
}

// A slot of 0 from FindPlace means the place number was not found.
bool ChecklistAreaTestable(const AppState& state, int area_place) {
  const int slot = FindPlace(state.Places, area_place);
  if (slot == 0) return false;
  const std::string& name = state.Places[static_cast<size_t>(slot)].name;
  if (name == "Z-LIST") return false;
  return AreaNameIndex(name) <= kLastTestableArea;
}

ReportCriteria::ReportCriteria(AppState& state, UiServices& ui, ReportGenerators& generators,
                               ReportCriteriaHooks hooks)
    : state_(state), ui_(ui), generators_(generators), hooks_(std::move(hooks)) {
  ClearReportCriteriaPanels();
}

std::string ReportCriteria::Caption() const {
  // For kind 9 with 3 years stored this gives "3 Years by Month Report Criteria". A count of 0
  // falls back to the plain title.
  const int count = CensusCountAsked();
  const std::string number = std::to_string(count);
  if (dialog_kind_ == kYearCountKind && count > 0)
    return number + (count == 1 ? " Year" : " Years") + " by Month Report Criteria";
  if (dialog_kind_ == kDayCountKind && count > 0)
    return number + (count == 1 ? " Day" : " Days") + " by Day Report Criteria";
  return ReportCriteriaTitle(dialog_kind_) + "Report Criteria";
}

int ReportCriteria::CensusCountAsked() const {
  if (!crit_.date_set) return 0;
  // The number of years rides in the start value beside the year (StoreCensusDates).
  if (dialog_kind_ == kYearCountKind) return crit_.start % 10000;
  if (dialog_kind_ == kDayCountKind) return state_.SpreadDayCount;
  return 0;
}

void ReportCriteria::Park() {
  if (hooks_.ParkPointer) hooks_.ParkPointer();
}

bool ReportCriteria::RunReport(int kind) {
  if (!ReportMayRun(state_)) return false;
  // Saved before the report so that it reads the master data as it stands.
  SaveMasterIfChanged(state_, ui_);
  // The census answers offered first belong to the data set they were given in.
  if (answers_data_dir_ != state_.DataDir) {
    answers_data_dir_ = state_.DataDir;
    // -1 means there is no answer to offer, so the next census question starts blank.
    sum_start_month_ = sum_start_year_ = sum_years_ = -1;
  }
  kind_ = dialog_kind_ = kind;
  from_dialog_ = false;
  // The comma operator makes RunReport return true whatever ExecuteReport returns; false is kept
  // for a report that may not run now.
  if (kind >= 3 && kind <= 5) return ExecuteReport(), true;
  if (kind == kStateChecklistKind) {
    // The state checklist runs with empty criteria: no place and no dates.
    crit_ = ReportCritType{};
    state_.CurPlace = 0;
    state_.DateFrom = state_.DateTo = 0;
    ExecuteReport();
    return true;
  }
  SetUpForKind();
  // Set only while the dialog is up, so ExecuteReport parks the pointer only for runs started from
  // the dialog.
  from_dialog_ = true;
  if (hooks_.ShowDialog) hooks_.ShowDialog();
  from_dialog_ = false;
  return true;
}

void ReportCriteria::SetUpForKind() {
  // Quantity mode is the default; ExecuteReport turns it into incidents = false.
  quantity_ = true;
  ClearReportDatesPanels();
  ClearReportCriteriaPanels();
}

void ReportCriteria::ClearPlace() {
  crit_.place_set = crit_.zlist = false;
  crit_.place_number = 0;
  crit_.place_name.clear();
  place_panel_ = kAllText;
}

void ReportCriteria::ClearReportCriteriaPanels() {
  ClearReportCriteria(crit_);
  // The AppState copies of place and dates are cleared with the criteria, so that pickers and the
  // report agree.
  state_.CurPlace = 0;
  state_.DateFrom = state_.DateTo = 0;
  place_panel_ = from_panel_ = to_panel_ = kAllText;
  att_panel_ = checklist_panel_ = kNoneText;
  key_panel_ = key_hint_ = kNoneText;
  date_button_ = DateButtonType::kNormal;
  normal_date_mode_ = true;
}

void ReportCriteria::ClearReportDatesPanels() {
  ClearReportDates(crit_);
  state_.DateFrom = 0;
  from_panel_ = to_panel_ = kAllText;
  date_button_ = DateButtonType::kNormal;
  normal_date_mode_ = true;
}

void ReportCriteria::ShowDates() {
  from_panel_ = DatePanelText(state_.FromDateRec);
  to_panel_ = DatePanelText(state_.ToDateRec);
}

void ReportCriteria::ShowCensusPanels() {
  // Kind 11 shows its start date and day count. The other census kinds show the texts built by
  // StoreCensusDates, such as " 12 mo. " with a month and " Start 24".
  from_panel_ = kind_ == kDayCountKind ? DatePanelText(state_.FromDateRec) : " " + crit_.start_text;
  to_panel_ = kind_ == kDayCountKind ? " " + std::to_string(state_.SpreadDayCount) + " Days"
                                     : " " + crit_.end_text;
}

void ReportCriteria::NormalBtnClick() {
  // The dates are cleared only when leaving a seasonal or year-button range; an ordinary range
  // already entered is kept.
  if (!normal_date_mode_) ClearReportDatesPanels();
  crit_.seasonal = false;
  date_button_ = DateButtonType::kNormal;
}

void ReportCriteria::SeasonBtnClick() {
  normal_date_mode_ = false;
  crit_.seasonal = true;
  date_button_ = DateButtonType::kSeasonal;
}

void ReportCriteria::SetYearRange(bool last_year) {
  DateRecType today;
  // The Today hook supplies the date when set; otherwise the system date is read.
  if (hooks_.Today)
    today = hooks_.Today();
  else
    MakeTodayRec(today);
  const auto [from, to] = YearRange(today, last_year);
  state_.FromDateRec = from;
  state_.ToDateRec = to;
  state_.DateFrom = from.date_code;
  state_.DateTo = to.date_code;
  // Cleared before the range is stored, so the year range never counts as a wrapped season.
  crit_.seasonal = false;
  StoreDateRange(crit_, from, to);
  crit_.season_wraps = false;
  ShowDates();
  // Cleared so that a later Normal click clears this range instead of building on it.
  normal_date_mode_ = false;
  date_button_ = last_year ? DateButtonType::kLastYear : DateButtonType::kThisYear;
}

void ReportCriteria::DateButtonClick(DateClickType click) {
  // Both snapshots let a cancelled entry put back the range that was showing before the click.
  const ReportCritType criteria_before = crit_;
  const KeptDateRange range_before(state_, from_panel_, to_panel_, date_button_, normal_date_mode_);
  // A click on the button itself resets to Normal unless a season is being entered, in which case
  // the seasonal mode stays.
  if (click == DateClickType::kButton && date_button_ != DateButtonType::kSeasonal) {
    NormalBtnClick();
  } else if (click != DateClickType::kButton && (date_button_ == DateButtonType::kThisYear ||
                                                 date_button_ == DateButtonType::kLastYear)) {
    // The year's range stays as the start of an ordinary one.
    date_button_ = DateButtonType::kNormal;
    normal_date_mode_ = true;
  }
  if (IsCensus(kind_)) {
    CensusDateEntry();
    return;
  }
  // Called by AskDateRange to store the entered range. A reversed range shows both messages and
  // reports failure.
  const auto stored = [this] {
    std::vector<std::string> messages;
    if (StoreDateRange(crit_, state_.FromDateRec, state_.ToDateRec, &messages)) return true;
    for (const std::string& message : messages) ui_.ShowMess(message);
    return false;
  };
  switch (AskDateRange(state_, ui_, hooks_.GetDateEntry, click, from_panel_, to_panel_, stored)) {
    case DateRangeEntry::kStopped:
      return;
    case DateRangeEntry::kCancelled:
      // A cancel restores the earlier range when there was one, and otherwise leaves the dates
      // cleared.
      if (criteria_before.date_set) {
        crit_ = criteria_before;
        range_before.Restore();
      } else {
        ClearReportDatesPanels();
      }
      Park();
      return;
    case DateRangeEntry::kEntered:
      break;
  }
  // DateFrom follows the stored start code, which StoreDateRange has just set.
  state_.DateFrom = crit_.start;
  Park();
}

void ReportCriteria::CensusDateEntry() {
  // Census ranges are not seasons: the year buttons go with Normal.
  date_button_ = DateButtonType::kNormal;
  CensusAnswers answers;
  // Mode 0 asks for the month, 1 for the two-digit year and 2 for the number of years. The offered
  // value is the previous answer, or -1 when there is none.
  const auto ask = [this](int mode, int offered) -> std::optional<int> {
    if (!hooks_.AskSummaryDates) return std::nullopt;
    return hooks_.AskSummaryDates(mode, offered);
  };
  // Any cancelled or invalid answer clears the dates completely, so no half-entered census range
  // remains.
  const auto abandon = [this] {
    ClearReportDatesPanels();
    Park();
  };
  if (kind_ == kDayCountKind) {
    if (!hooks_.GetDateEntry || !hooks_.GetDateEntry(state_.DateFrom, state_.FromDateRec, 1))
      return abandon();
    from_panel_ = DatePanelText(state_.FromDateRec);
    // The dots choice is passed by reference, and it is kept only when the day count is valid.
    bool dots = state_.CensusDots;
    const int days = hooks_.AskDayCount ? hooks_.AskDayCount(dots) : 0;
    // A cancelled day count abandons the entry rather than asking for 0 days.
    if (days < 1 || days > 12) return abandon();
    state_.CensusDots = dots;
    answers.start = state_.FromDateRec;
    answers.day_count = days;
    if (!StoreCensusDates(crit_, kind_, answers)) return abandon();
    state_.SpreadDayCount = days;
  } else {
    if (kind_ == 8) {
      const std::optional<int> month = ask(0, sum_start_month_);
      if (!month) return abandon();
      answers.month = *month;
    }
    // A cancelled year abandons the entry; it is not the year 2000.
    const std::optional<int> year = ask(1, sum_start_year_);
    if (!year) return abandon();
    answers.year2 = *year;
    if (kind_ == 9) {
      const std::optional<int> years = ask(2, sum_years_);
      if (!years) return abandon();
      answers.years = *years;
    }
    if (!StoreCensusDates(crit_, kind_, answers)) return abandon();
    // Answers are remembered to be offered next time; a kind that does not ask a question keeps
    // its old answer.
    sum_start_month_ = kind_ == 8 ? answers.month : sum_start_month_;
    sum_start_year_ = answers.year2;
    sum_years_ = kind_ == 9 ? answers.years : sum_years_;
  }
  ShowCensusPanels();
  state_.DateFrom = crit_.start;
  Park();
}

void ReportCriteria::PlaceButtonClick() {
  if (kind_ == 14) {
    ui_.ShowMess("Can't use Place in a State Summary report");
    return;
  }
  const int chosen = hooks_.PickPlace ? hooks_.PickPlace() : 0;
  const int slot = FindPlace(state_.Places, chosen);
  // CurPlace is set before the checks and reset to 0 on every refusal below.
  state_.CurPlace = static_cast<int16_t>(chosen);
  if (chosen == 0 || slot == 0) {
    ClearPlace();
    state_.CurPlace = 0;
    return;
  }
  const std::string name = state_.Places[static_cast<size_t>(slot)].name;
  bool zlist = false;
  // The special place Z-LIST stands for the places listed in state_.ZList, which must not be empty
  // and must pass CheckZList.
  if (name == "Z-LIST") {
    if (hooks_.ShowZList) hooks_.ShowZList();
    if (state_.ZList.empty()) {
      ui_.ShowMess(
          "Special Place List, Z-LIST, is empty.\rTry again or use \"File/Places Z-LIST\" to add "
          "Places.");
      ClearPlace();
      state_.CurPlace = 0;
      return;
    }
    if (!CheckZList(state_, ui_)) {
      ClearPlace();
      state_.CurPlace = 0;
      return;
    }
    zlist = true;
  }
  crit_.place_set = true;
  crit_.zlist = zlist;
  crit_.place_number = static_cast<int16_t>(chosen);
  // The name is cut to 30 characters, the same length ApplyStoredReport compares against.
  crit_.place_name = name.substr(0, 30);
  state_.CurPlace = static_cast<int16_t>(chosen);
  place_panel_ = " " + crit_.place_name;
}

void ReportCriteria::CheckListBtnClick() {
  if (hooks_.ShowChecklistMenu) hooks_.ShowChecklistMenu();
  // The criteria follow whichever checklist is invoked after the menu closes; none invoked clears
  // them.
  if (state_.CLInvoked) {
    crit_.checklist_set = true;
    crit_.checklist_bit = state_.CLBitWord;
    crit_.checklist_name = state_.CLName.substr(0, 30);
    checklist_panel_ = " " + crit_.checklist_name;
  } else {
    crit_.checklist_set = false;
    crit_.checklist_bit = 0;
    crit_.checklist_name.clear();
    checklist_panel_ = kNoneText;
  }
}

void ReportCriteria::AttButtonClick() {
  // The old attributes are cleared first, so a cancel leaves no attributes set.
  crit_.attributes_set = false;
  crit_.attributes = AttributeCodeList{};
  crit_.attribute_count = 0;
  att_panel_ = kNoneText;
  if (!hooks_.PickAttributes) return;
  // An entry that fails to parse asks again. Empty text ends the loop, and so does a parsed list,
  // with or without codes.
  for (;;) {
    const std::string text = hooks_.PickAttributes().substr(0, 19);
    if (text.empty()) return;
    AttributeCodeList codes;
    int16_t count = 0;
    if (!ParseAttributeCriteria(ui_, codes, text, count)) continue;
    if (count > 0) {
      crit_.attributes_set = true;
      crit_.attributes = codes;
      crit_.attribute_count = count;
      att_panel_ = " " + text;
    }
    return;
  }
}

void ReportCriteria::ApplyKeyWord(const std::string& word) {
  // The panel shows up to 40 characters of the upper-cased word, while the criteria keep only the
  // first 30. Empty text clears the key word.
  const std::string upper = UpperCp1252(word).substr(0, 40);
  if (upper.empty()) {
    crit_.key_word_set = false;
    crit_.key_word.clear();
    key_panel_ = key_hint_ = kNoneText;
    return;
  }
  crit_.key_word_set = true;
  crit_.key_word = upper.substr(0, 30);
  key_panel_ = key_hint_ = KeyWordDisplay(upper);
}

void ReportCriteria::KeyWordButtonClick() {
  if (hooks_.PickKeyWord) ApplyKeyWord(hooks_.PickKeyWord());
}

void ReportCriteria::ApplyTrip(const TripRecType& trip) {
  ClearReportCriteriaPanels();
  // A zero start date means the trip has no dates, so the cleared date panels stay.
  if (trip.start_date != 0) {
    state_.FromDateRec = trip.start_rec;
    state_.ToDateRec = trip.end_rec;
    state_.DateFrom = trip.start_date;
    state_.DateTo = trip.end_date;
    crit_.seasonal = false;
    if (StoreDateRange(crit_, trip.start_rec, trip.end_rec)) ShowDates();
    crit_.season_wraps = false;
  }
  const int slot = FindPlace(state_.Places, trip.place_number);
  if (trip.place_number > 0 && slot != 0) {
    crit_.place_set = true;
    crit_.place_number = trip.place_number;
    crit_.place_name = state_.Places[static_cast<size_t>(slot)].name.substr(0, 30);
    state_.CurPlace = trip.place_number;
    place_panel_ = crit_.place_name;
  }
  ApplyKeyWord(trip.key_word);
  // With no key word the hint is left empty instead of showing [NONE].
  if (!crit_.key_word_set) key_hint_.clear();
}

void ReportCriteria::TripBtnClick() {
  TripRecType trip;
  if (!hooks_.ShowTripLog || !hooks_.ShowTripLog(trip)) return;
  ApplyTrip(trip);
}

bool ReportCriteria::ApplyStoredReport(const StoredReportType& report) {
  const ReportCritType& stored = report.criteria;
  checklist_panel_ = kNoneText;
  // A Z-LIST place is not checked against the Places table.
  if (stored.place_set && !stored.zlist) {
    // Place numbers are reused: a number now naming another place would
    // report the wrong sightings.
    const int slot = FindPlace(state_.Places, stored.place_number);
    if (slot == 0 ||
        state_.Places[static_cast<size_t>(slot)].name.substr(0, 30) != stored.place_name) {
      ui_.ShowInfo("The stored place \"" + stored.place_name +
                   "\" is no longer in the Places table.");
      ui_.ShowInfo("Canceling report load.");
      return false;
    }
  }
  if (stored.checklist_set) {
    const int count = hooks_.ChecklistCount ? hooks_.ChecklistCount() : 0;
    int found = 0;
    // The search starts at slot 1, and the last slot matching the stored checklist place wins.
    for (int slot = 1; slot <= count && slot < static_cast<int>(state_.CheckSlots.size()); ++slot)
      if (state_.CheckSlots[static_cast<size_t>(slot)].place_number == report.checklist_place)
        found = slot;
    if (found == 0) {
      const std::string text =
          ("This stored report requires the checklist " + stored.checklist_name).substr(0, 72);
      ui_.ShowInfo(text + " in your checklist menu.  It's not there.");
      ui_.ShowInfo("Canceling report load.");
      return false;
    }
    if (hooks_.InvokeChecklist) hooks_.InvokeChecklist(found);
  }
  if (stored.checklist_set) checklist_panel_ = " " + stored.checklist_name;
  kind_ = report.kind;
  // The caption and buttons follow the loaded kind, so that Run runs what the
  // dialog shows.
  dialog_kind_ = report.kind;
  state_.DateFrom = state_.DateTo = 0;
  if (stored.date_set) {
    state_.FromDateRec = report.from_date;
    state_.ToDateRec = report.to_date;
    state_.DateFrom = stored.start;
    state_.DateTo = stored.end;
  }
  crit_ = stored;
  state_.CurPlace = stored.place_set ? stored.place_number : int16_t{0};
  // The stored incidents flag decides between incident and quantity mode.
  quantity_ = !stored.incidents;
  date_button_ = DateButtonType::kNormal;
  normal_date_mode_ = true;
  // Year-button ranges are recomputed from today, so a stored This Year report covers the current
  // year when loaded.
  if (stored.date_set && (report.this_year || report.last_year) && !IsCensus(kind_)) {
    SetYearRange(report.last_year);
  } else if (stored.seasonal) {
    SeasonBtnClick();
  }
  place_panel_ = crit_.place_set ? " " + crit_.place_name : kAllText;
  if (crit_.date_set) {
    if (IsCensus(kind_)) {
      if (kind_ == kDayCountKind) {
        // StoreBtnClick saved the day count in end. For example, an end of 7 gives 7 days, and an
        // end of 0 would give 1.
        state_.SpreadDayCount = std::clamp<int>(stored.end, 1, 12);
        // The census reads the start and its day count only.
        crit_.end = 0;
      }
      ShowCensusPanels();
    } else {
      ShowDates();
    }
  } else {
    from_panel_ = to_panel_ = "[ALL]";
  }
  att_panel_ = crit_.attributes_set ? AttributeDisplay(crit_) : kNoneText;
  if (crit_.key_word_set && !crit_.key_word.empty()) {
    ApplyKeyWord(crit_.key_word);
  } else {
    crit_.key_word_set = false;
    key_panel_ = kNoneText;
    key_hint_.clear();
  }
  return true;
}

void ReportCriteria::LoadBtnClick() {
  StoredReportType report;
  // Kind 6 is the default when the stored report does not set one.
  report.kind = 6;
  // A cancelled choice needs no word; a load that failed has said why.
  if (!hooks_.LoadReport || !hooks_.LoadReport(report)) return;
  // The display starts cleared; a refused load leaves it so.
  const int kind = kind_;
  ClearReportCriteriaPanels();
  // A refused load restores the previous kind, while the criteria stay cleared.
  if (!ApplyStoredReport(report)) kind_ = kind;
}

void ReportCriteria::StoreBtnClick() {
  // A Z-LIST place depends on the current Z-LIST contents, so it cannot be stored.
  if (crit_.place_set && crit_.place_name == "Z-LIST") {
    ui_.ShowMess("Can't store reports using Z-LIST as a Place.");
    return;
  }
  const std::string typed = hooks_.GetReportName ? hooks_.GetReportName() : std::string();
  if (typed.empty()) {
    ui_.ShowMess("Report Store canceled");
    return;
  }
  if (IsBlankSetupName(typed)) {
    ui_.ShowMess(BlankSetupNameMessage("report"));
    return;
  }
  // The typed name is turned into the stored form and then cut to 36 characters.
  const std::string name = StoredSetupName(typed);
  StoredReportType report;
  report.name = name.substr(0, 36);
  report.kind = static_cast<uint8_t>(kind_);
  report.criteria = crit_;
  report.checklist_place = crit_.checklist_set ? state_.CLPlace : int16_t{0};
  if (crit_.date_set) {
    report.from_date = state_.FromDateRec;
    report.to_date = state_.ToDateRec;
    report.this_year = date_button_ == DateButtonType::kThisYear;
    report.last_year = date_button_ == DateButtonType::kLastYear;
  }
  if (kind_ == kDayCountKind) {
    // The day count is stored in both to_date.day and criteria.end; ApplyStoredReport reads it
    // back from end.
    report.to_date.day = static_cast<int16_t>(state_.SpreadDayCount);
    report.criteria.end = state_.SpreadDayCount;
  }
  bool replaced = false;
  if (!hooks_.StoreReport) {
    ui_.ShowMess("Report Store canceled");
    return;
  }
  // A store that did not happen has said why (a duplicate declined, a full
  // file, a file that could not be read or written): one message is enough.
  if (hooks_.StoreReport(report, replaced) && !replaced)
    ui_.ShowInfo((report.name + " stored for future use").substr(0, 58));
}

bool ReportCriteria::OKButtonClick() {
  if (!IsCensus(kind_) && crit_.checklist_set) {
    // A checklist with neither dates nor place means the whole life list is compared with the
    // checklist, so the user must confirm.
    if (!crit_.date_set && !crit_.place_set &&
        !ui_.Confirm("Warning: Life list and Checklist incompatible\n\rRun anyway?"))
      return false;
    // Only areas that PlaceInArea can test are checked; for the others the warning is skipped.
    if (crit_.place_set && ChecklistAreaTestable(state_, state_.CLPlace) &&
        !PlaceInArea(state_, state_.CLPlace, crit_.place_number, "..") &&
        !ui_.Confirm("Warning: Checklist and Place incompatible\n\rRun anyway?"))
      return false;
  }
  // The season wrap flag and the February 29 widening are applied once, just before the run.
  PrepareDatesForRun(crit_, kind_);
  from_dialog_ = true;
  return ExecuteReport();
}

bool ReportCriteria::ExecuteReport() {
  const int kind = kind_;
  if (IsCensus(kind) && !crit_.date_set) {
    ui_.ShowMess("Date Range required for Spreadsheet reports");
    return false;
  }
  const ReportGenerator* generator = generators_.For(kind);
  if (!generator) {
    ui_.ShowMess("This report is not available yet.");
    return false;
  }
  if (kind == 5 && !state_.CLInvoked) {
    ui_.ShowMess("No checklist is invoked.");
    return false;
  }
  // The nation and region are derived afresh on each run from the chosen place. ".." and
  // kNoAreaCode mean no nation and no region.
  crit_.nation_code = "..";
  crit_.nation_set = crit_.region_set = false;
  crit_.region_code = static_cast<uint8_t>(kNoAreaCode);
  if (crit_.place_set) {
    const int slot = FindPlace(state_.Places, crit_.place_number);
    std::string code;
    if (slot != 0 && NationCodeOfPlace(state_, slot, code)) {
      crit_.nation_set = true;
      crit_.nation_code = code;
    }
    crit_.region_code = static_cast<uint8_t>(
        AreaIndex(slot ? state_.Places[static_cast<size_t>(slot)].name : crit_.place_name));
    crit_.region_set = crit_.region_code != kNoAreaCode;
    state_.CurPlace = crit_.place_number;
  }
  crit_.incidents = !quantity_;

  // The state reports read the North America list, the others the World
  // list; the list comes back head and tail together.
  const bool north_america = kind == 13 || kind == 14;
  SpeciesNode* const head = state_.ListHead;
  SpeciesNode* const tail = state_.ListTail;
  // The North America list needs its master index rebuilt, while the World list uses its own
  // index; restore undoes whichever was chosen.
  if (north_america) {
    state_.ListHead = state_.NAList.head();
    state_.ListTail = state_.NAList.tail();
    BuildMasterIndex(state_);
  } else {
    UseWorldIndex(state_);
  }
  const auto restore = [&] {
    if (north_america) {
      state_.ListHead = head;
      state_.ListTail = tail;
      BuildMasterIndex(state_);
    } else {
      RestoreModeIndex(state_);
    }
  };
  PrintOptType options;
  if (!hooks_.GetPrintOptions || !hooks_.GetPrintOptions(kind, options)) {
    ui_.ShowMess("Report cancelled");
    // The state checklist (kind 13) skips the repaint, both on cancel and before a run.
    if (kind != kStateChecklistKind && hooks_.Repaint) hooks_.Repaint();
    restore();
    return false;
  }
  if (kind != kStateChecklistKind && hooks_.Repaint) hooks_.Repaint();
  const bool made = (*generator)(options, crit_, static_cast<uint8_t>(kind));
  // Kinds 3-7 get an empty failure text because those reports report their own failures.
  if (const std::string failure = ReportFailureMessage(kind); !made && !failure.empty())
    ui_.ShowMess(failure);
  restore();
  // Runs started directly from RunReport leave the pointer where it is.
  if (from_dialog_) Park();
  return made;
}

}  // namespace quillo
