// The report criteria dialog's rules and the run of a report kind: the Run
// warnings, the census questions, the North America list of the state
// reports, the failure messages, and stored set-ups loaded back.
#include "reports/report_criteria_dialog.h"

#include <gtest/gtest.h>

#include <deque>

#include "reports/report_criteria.h"
#include "reports/stored_reports.h"
#include "reports/summary_dates.h"
#include "tests/support/entry_road_fixture.h"

namespace quillo {
namespace {

// The fixture adds two places, Africa and a bracketed West Indies entry. It routes all five report
// generators to one recorder and answers the dialog and options hooks itself.
class ReportCriteriaTest : public test::EntryRoadFixture {
 protected:
  static constexpr int kAfrica = 2252, kWestIndies = 2253;

  void SetUp() override {
    EntryRoadFixture::SetUp();
    Place(2252, kAfrica, "Africa", 0);
    Place(2253, kWestIndies, "[West Indies]", 0);
    // Each generator records its kind and criteria, together with the list head and tail as they
    // are during the run. It then returns generator_answer, which lets a test make the report
    // fail.
    for (auto* slot : {&generators.checklist, &generators.distribution, &generators.state_summary,
                       &generators.world_summary, &generators.county_summary}) {
      *slot = [this](PrintOptType&, ReportCritType& crit, uint8_t kind) {
        runs.push_back({kind, crit, state.ListHead, state.ListTail});
        return generator_answer;
      };
    }
    criteria = std::make_unique<ReportCriteria>(state, ui, generators);
    ReportCriteriaHooks& hooks = criteria->Hooks();
    hooks.ShowDialog = [this] { ++dialogs; };
    // The kinds that ask for print options are recorded, and options_answer decides whether the
    // options were given or cancelled.
    hooks.GetPrintOptions = [this](int kind, PrintOptType&) {
      option_kinds.push_back(kind);
      return options_answer;
    };
    // Today is fixed at June 15, 2005, so the last-year and this-year buttons give 2004 and 2005.
    hooks.Today = [] { return MakeDateRec(2005, 6, 15); };
  }

  // InvokeChecklist sets the state that choosing a checklist leaves behind and then clicks the
  // Checklist button, so the checklist's place becomes area.
  void InvokeChecklist(int area) {
    state.CLInvoked = true;
    state.CLPlace = static_cast<int16_t>(area);
    state.CLName = "Area";
    state.CLBitWord = 4;
    criteria->CheckListBtnClick();
  }

  struct Run {
    int kind;
    ReportCritType crit;
    SpeciesNode* head;
    SpeciesNode* tail;
  };
  ReportGenerators generators;
  std::unique_ptr<ReportCriteria> criteria;
  std::vector<Run> runs;
  std::vector<int> option_kinds;
  bool generator_answer = true;
  bool options_answer = true;
  int dialogs = 0;
};

// Each row gives a kind and what running it should do. Kinds 3 and 13 run at once with no dialog.
// The others open the dialog with their own caption, place and trip controls and census flag. The
// dialog always starts with Quantity checked, all dates and no checklist.
TEST_F(ReportCriteriaTest, KindsOpenTheDialogOrRunAtOnce) {
  struct Case {
    int kind;
    bool dialog;
    bool place;
    bool trips;
    bool census;
    const char* caption;
  };
  const Case cases[] = {
      {3, false, true, false, false, ""},
      {6, true, true, true, false, "Species Seen Report Criteria"},
      {7, true, true, false, false, "Species Not Seen Report Criteria"},
      {9, true, true, false, true, "Years by Month Report Criteria"},
      {11, true, true, false, true, "Day by Day Report Criteria"},
      {13, false, true, false, false, ""},
      {14, true, false, false, false, "State Summary Report Criteria"},
      {20, true, false, false, false, "County Summary Report Criteria"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    dialogs = 0;
    runs.clear();
    // RunReport returns true both when it opens the dialog and when it runs the report at once.
    EXPECT_TRUE(criteria->RunReport(c.kind));
    EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
    EXPECT_EQ(runs.size(), c.dialog ? 0u : 1u);
    if (!c.dialog) continue;
    EXPECT_EQ(criteria->Caption(), c.caption);
    EXPECT_EQ(criteria->PlaceEnabled(), c.place);
    EXPECT_EQ(criteria->TripsEnabled(), c.trips);
    EXPECT_EQ(criteria->CensusKind(), c.census);
    EXPECT_TRUE(criteria->QuantityChecked());
    EXPECT_EQ(criteria->FromPanel(), " [ALL]");
    EXPECT_EQ(criteria->ChecklistPanel(), " [NONE]");
  }
  // No report while a species is picked for a listing or a checklist marked.
  state.ListPickMode = true;
  dialogs = 0;
  // While a species is being picked for a listing or a checklist is being marked, RunReport
  // returns false and opens no dialog.
  EXPECT_FALSE(criteria->RunReport(6));
  state.ListPickMode = false;
  state.CLMarking = true;
  EXPECT_FALSE(criteria->RunReport(3));
  EXPECT_EQ(dialogs, 0);
}

TEST_F(ReportCriteriaTest, StateReportsRunOnTheNorthAmericaListHeadAndTailTogether) {
  criteria->RunReport(14);
  criteria->Crit().key_word = "LEFT";
  criteria->Crit().key_word_set = true;
  SpeciesNode* const head = state.ListHead;
  SpeciesNode* const tail = state.ListTail;
  criteria->RunReport(13);  // always with cleared criteria
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, 13);
  // Kind 13 runs on the North America list even though kind 14's dialog was left with a key word.
  // Afterwards the state's head and tail are what they were before the run.
  EXPECT_EQ(runs[0].head, state.NAList.head());
  EXPECT_EQ(runs[0].tail, state.NAList.tail());
  EXPECT_FALSE(runs[0].crit.key_word_set);
  // The cleared criteria carry ".." as the nation code.
  EXPECT_EQ(runs[0].crit.nation_code, "..");
  EXPECT_EQ(state.ListHead, head);
  EXPECT_EQ(state.ListTail, tail);

  // Other kinds read the World list, whatever the mode.
  SetNorthAmericaMode(state);
  SpeciesNode* const na_head = state.ListHead;
  // Kind 7, run from North America mode, reads the World list and leaves the mode's list head in
  // place.
  criteria->RunReport(7);
  EXPECT_TRUE(criteria->OKButtonClick());
  EXPECT_EQ(runs.back().head, state.WorldList.head());
  EXPECT_EQ(state.ListHead, na_head);
}

TEST_F(ReportCriteriaTest, CancelledOptionsAndFailedReportsSayTheirKindsMessage) {
  // Cancelled print options stop the run before the generator is called and report "Report
  // cancelled".
  options_answer = false;
  criteria->RunReport(6);
  EXPECT_FALSE(criteria->OKButtonClick());
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(ui.LastText(), "Report cancelled");
  options_answer = true;
  // From here on every generator fails. Each row gives a kind and the message expected, and a null
  // means nothing is shown.
  generator_answer = false;
  // The checklist kinds' generator tells its own failures: nothing is added.
  const std::pair<int, const char*> cases[] = {
      {3, nullptr},
      {7, nullptr},
      {13, "Failed State Summary"},
      {14, "Failed State Summary"},
      {16, "Canceled World Summary"},
      {20, "Canceled County Summary"},
  };
  for (const auto& [kind, message] : cases) {
    ui.shown.clear();
    criteria->RunReport(kind);
    // Kinds 3 and 13 run without a dialog, so OK is clicked only for the other kinds.
    if (kind != 3 && kind != 13) criteria->OKButtonClick();
    if (message) {
      EXPECT_EQ(ui.LastText(), message) << kind;
    } else {
      EXPECT_TRUE(ui.shown.empty()) << kind << ": " << ui.LastText();
    }
  }
  EXPECT_EQ(ReportFailureMessage(10), "Distribution Report failed");
  // A census without its dates does not run.
  criteria->RunReport(10);
  // Kind 10 stops at OK without dates, before any generator is called.
  EXPECT_FALSE(criteria->OKButtonClick());
  EXPECT_EQ(ui.LastText(), "Date Range required for Spreadsheet reports");
  // A kind whose report is not installed yet says so.
  generators.world_summary = nullptr;
  // With the world summary generator removed, kind 16 stops at OK with the "not available"
  // message.
  criteria->RunReport(16);
  EXPECT_FALSE(criteria->OKButtonClick());
  EXPECT_EQ(ui.LastText(), "This report is not available yet.");
}

// Each row sets up a checklist area, an optional place and optional dates, then gives the question
// expected at OK, the answer to it and whether the report runs. Both warnings are yes/no
// questions, and No stops the report.
TEST_F(ReportCriteriaTest, RunWarningsAboutTheChecklist) {
  struct Case {
    const char* name;
    int kind;
    int area;
    int place;  // 0: none
    bool dates;
    const char* question;  // null: none asked
    bool answer;
    bool runs;
  };
  const Case cases[] = {
      {"life list", 6, kNorthAmericaPlace, 0, false,
       "Warning: Life list and Checklist incompatible\n\rRun anyway?", false, false},
      {"life list, run anyway", 7, kNorthAmericaPlace, 0, false,
       "Warning: Life list and Checklist incompatible\n\rRun anyway?", true, true},
      {"with dates", 6, kNorthAmericaPlace, 0, true, nullptr, false, true},
      {"place inside", 6, kNorthAmericaPlace, kBackyard, false, nullptr, false, true},
      {"place outside", 6, kMexico, kBackyard, false,
       "Warning: Checklist and Place incompatible\n\rRun anyway?", false, false},
      {"place in a nation table area", 6, kWestIndies, kBackyard, false,
       "Warning: Checklist and Place incompatible\n\rRun anyway?", true, true},
      // A continent cannot be tested: no warning that would always be false.
      {"continent", 6, kAfrica, kBackyard, false, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runs.clear();
    ui.shown.clear();
    criteria->RunReport(c.kind);
    InvokeChecklist(c.area);
    if (c.place) {
      criteria->Hooks().PickPlace = [&c] { return c.place; };
      criteria->PlaceButtonClick();
    }
    if (c.dates) criteria->ThisYrBtnClick();
    // The one answer is used only if a confirm is shown; in the rows without a question it is left
    // unused.
    ui.answers = {c.answer};
    EXPECT_EQ(criteria->OKButtonClick(), c.runs);
    EXPECT_EQ(runs.size(), c.runs ? 1u : 0u);
    const std::vector<std::string> asked = ui.Texts("confirm");
    if (c.question)
      EXPECT_EQ(asked, std::vector<std::string>{c.question});
    else
      EXPECT_TRUE(asked.empty());
  }
  // ChecklistAreaTestable is the check behind the continent row: Mexico can be tested, Africa
  // cannot.
  EXPECT_TRUE(ChecklistAreaTestable(state, kMexico));
  EXPECT_FALSE(ChecklistAreaTestable(state, kAfrica));
}

TEST_F(ReportCriteriaTest, PlaceDerivesNationAndRegionForTheFilter) {
  criteria->RunReport(6);
  criteria->Hooks().PickPlace = [] { return kMexico; };
  criteria->PlaceButtonClick();
  // A place picked through the button shows in the panel with a leading space.
  EXPECT_EQ(criteria->PlacePanel(), " Mexico");
  criteria->OKButtonClick();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].crit.nation_set);
  EXPECT_EQ(runs[0].crit.nation_code, "MX");
  EXPECT_FALSE(runs[0].crit.region_set);
  // Mexico gives nation "MX" with nation_set true. A region code of 11 is filled in, but
  // region_set stays false, so the filter uses the nation alone.
  EXPECT_EQ(runs[0].crit.region_code, 11);
  EXPECT_EQ(state.CurPlace, kMexico);
  // A State Summary refuses a place.
  criteria->RunReport(14);
  // Kind 14 refuses a place when the button is clicked.
  criteria->PlaceButtonClick();
  EXPECT_EQ(ui.LastText(), "Can't use Place in a State Summary report");
}

TEST_F(ReportCriteriaTest, DateButtonsAndPanels) {
  criteria->RunReport(6);
  criteria->LstYrBtnClick();
  // With Today in June 2005, Last Year gives all of 2004. The panels show the short form, and
  // start_text holds the full date.
  EXPECT_EQ(criteria->FromPanel(), " Jan 01 '04");
  EXPECT_EQ(criteria->ToPanel(), " Dec 31 '04");
  EXPECT_EQ(criteria->Crit().start_text, "01/01/2004");
  EXPECT_EQ(criteria->DateButton(), DateButtonType::kLastYear);
  // The Date Range button starts over from Normal; cancelled, the year's
  // range stays as it was.
  std::vector<int> modes;
  // GetDateEntry records each mode it is asked in and returns false, which is a cancel.
  criteria->Hooks().GetDateEntry = [&modes](DateCodeType&, DateRecType&, uint8_t mode) {
    modes.push_back(mode);
    return false;
  };
  // The cancelled entry keeps everything the year button set, including the date flag and which
  // button set it.
  criteria->DateButtonClick(DateClickType::kButton);
  EXPECT_EQ(criteria->FromPanel(), " Jan 01 '04");
  EXPECT_EQ(criteria->ToPanel(), " Dec 31 '04");
  EXPECT_TRUE(criteria->Crit().date_set);
  EXPECT_EQ(criteria->Crit().start_text, "01/01/2004");
  EXPECT_EQ(criteria->DateButton(), DateButtonType::kLastYear);
  criteria->ClearButtonClick();
  // With the range cleared, asking for an end date first is refused without calling the entry
  // hook. Only the one mode-1 call made above is recorded.
  criteria->DateButtonClick(DateClickType::kToPanel);
  EXPECT_EQ(ui.LastText(), "You need a Start Date first . . .");
  EXPECT_EQ(modes, std::vector<int>{1});
  // A season over the year end.
  criteria->SeasonBtnClick();
  // The season button changes the label between the two date panels to "///".
  EXPECT_EQ(criteria->DateLabel(), "///");
  // Mode 1 gives a start in November and any other mode an end in February. The end's month and
  // day come before the start's, so the season wraps over the new year.
  criteria->Hooks().GetDateEntry = [](DateCodeType& code, DateRecType& record, uint8_t mode) {
    record = mode == 1 ? MakeDateRec(1995, 11, 15) : MakeDateRec(1999, 2, 28);
    code = record.date_code;
    return true;
  };
  criteria->DateButtonClick(DateClickType::kButton);
  EXPECT_TRUE(criteria->Crit().seasonal);
  EXPECT_TRUE(criteria->Crit().season_wraps);
  criteria->OKButtonClick();
  // The run records an end month-day of 229.
  EXPECT_EQ(runs.back().crit.end_month_day, 229);
  criteria->ClearButtonClick();
  // Clear puts back the "to" label and the [ALL] panel.
  EXPECT_EQ(criteria->DateLabel(), "to");
  EXPECT_EQ(criteria->FromPanel(), " [ALL]");
}

TEST_F(ReportCriteriaTest, CensusQuestionsAndTheirCancels) {
  struct Case {
    const char* name;
    int kind;
    std::vector<std::optional<int>> answers;
    int days;
    bool taken;
    const char* from;
    const char* to;
  };
  // Kinds 8 to 10 ask their numbers through AskSummaryDates, in order, and kind 11 asks a day
  // count. A nullopt at any question, or a day count of 0, leaves no dates set and both panels at
  // [ALL]. Otherwise the panels describe the answers, for example " 12 mo. Jul" and " Start 99"
  // for month 7 and year 99.
  const Case cases[] = {
      {"12 months", 8, {7, 99}, 0, true, " 12 mo. Jul", " Start 99"},
      {"years by month", 9, {5, 3}, 0, true, " 3 years", " Start = 5"},
      {"10 years", 10, {0}, 0, true, " 10 years", " Start = 0"},
      {"month cancelled", 8, {std::nullopt}, 0, false, " [ALL]", " [ALL]"},
      // A cancelled year is not the year 2000.
      {"year cancelled", 10, {std::nullopt}, 0, false, " [ALL]", " [ALL]"},
      {"years cancelled", 9, {5, std::nullopt}, 0, false, " [ALL]", " [ALL]"},
      {"days", 11, {}, 5, true, " Mar 01 '05", " 5 Days"},
      // A cancelled day count is not 0 days.
      {"days cancelled", 11, {}, 0, false, " [ALL]", " [ALL]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    criteria->RunReport(c.kind);
    size_t asked = 0;
    std::vector<int> offered;
    // Each answer is handed out in turn, and nullopt is returned once the row's answers run out.
    criteria->Hooks().AskSummaryDates = [&](int, int offer) {
      offered.push_back(offer);
      return asked < c.answers.size() ? c.answers[asked++] : std::nullopt;
    };
    // The day-count hook also sets the dots flag, which the state's CensusDots has to reflect once
    // the count is taken.
    criteria->Hooks().AskDayCount = [&c](bool& dots) {
      dots = true;
      return c.days;
    };
    criteria->Hooks().GetDateEntry = [](DateCodeType& code, DateRecType& record, uint8_t) {
      record = MakeDateRec(2005, 3, 1);
      code = record.date_code;
      return true;
    };
    // For kind 11 the start date comes from GetDateEntry (March 1, 2005), and the day count makes
    // the end panel.
    criteria->DateButtonClick(DateClickType::kButton);
    EXPECT_EQ(criteria->Crit().date_set, c.taken);
    EXPECT_EQ(criteria->FromPanel(), c.from);
    EXPECT_EQ(criteria->ToPanel(), c.to);
    if (c.kind == 11 && c.taken) {
      EXPECT_EQ(state.SpreadDayCount, 5);
      EXPECT_TRUE(state.CensusDots);
    }
  }
  // The last answers are offered again.
  criteria->RunReport(9);
  std::vector<int> offered;
  // The year question is answered (1) and the years question cancelled. Only the offers made are
  // checked.
  criteria->Hooks().AskSummaryDates = [&offered](int mode, int offer) -> std::optional<int> {
    offered.push_back(offer);
    if (mode == 1) return 1;
    return std::nullopt;
  };
  criteria->DateButtonClick(DateClickType::kButton);
  // Only answers from a set that was fully taken come back. The kind 9 set cancelled after year 5
  // is not offered, so the year offered is the 0 taken last, by kind 10.
  EXPECT_EQ(offered, (std::vector<int>{0, 3}));  // the year of kind 10, the years of kind 9
}

TEST_F(ReportCriteriaTest, TripGivesDatesPlaceAndKeyWord) {
  criteria->RunReport(6);
  TripRecType trip;
  trip.start_rec = MakeDateRec(2004, 5, 1);
  trip.end_rec = MakeDateRec(2004, 5, 3);
  trip.start_date = trip.start_rec.date_code;
  trip.end_date = trip.end_rec.date_code;
  trip.place_number = kTexas;
  trip.key_word = "big day";
  criteria->Hooks().ShowTripLog = [&trip](TripRecType& chosen) {
    chosen = trip;
    return true;
  };
  // The trip hook hands back the trip, as if it had been picked from the log.
  criteria->TripBtnClick();
  EXPECT_EQ(criteria->FromPanel(), " May 01 '04");
  // A place taken from a trip shows with no leading space, unlike a place picked through the
  // button.
  EXPECT_EQ(criteria->PlacePanel(), "Texas");
  // The key word is stored in upper case with its space, while the panel shows it with an
  // underscore.
  EXPECT_EQ(criteria->KeyPanel(), " BIG_DAY");
  EXPECT_EQ(criteria->Crit().key_word, "BIG DAY");
  EXPECT_EQ(criteria->Crit().place_number, kTexas);
  EXPECT_EQ(criteria->Crit().end, trip.end_date);
}

TEST_F(ReportCriteriaTest, StoredReportsComeBackAYearLater) {
  ReportCriteriaHooks& hooks = criteria->Hooks();
  std::vector<StoredReportType> stored;
  hooks.GetReportName = [] { return std::string("This year in Texas"); };
  hooks.StoreReport = [&stored](const StoredReportType& report, bool&) {
    stored.push_back(report);
    return true;
  };
  criteria->RunReport(6);
  hooks.PickPlace = [] { return kTexas; };
  criteria->PlaceButtonClick();
  criteria->ThisYrBtnClick();
  // Storing asks GetReportName for the name and passes the set-up to StoreReport, then confirms
  // with the name.
  criteria->StoreBtnClick();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(ui.LastText(), "This year in Texas stored for future use");
  // A set-up made with This Year is stored with a this_year flag beside its 2005 dates.
  EXPECT_TRUE(stored[0].this_year);
  EXPECT_EQ(stored[0].from_date, MakeDateRec(2005, 1, 1));

  // Loaded a year later, from the dialog of another kind.
  hooks.Today = [] { return MakeDateRec(2006, 2, 1); };
  hooks.LoadReport = [&stored](StoredReportType& report) {
    report = stored[0];
    return true;
  };
  // The stored report is loaded from kind 16's dialog with Today in February 2006.
  criteria->RunReport(16);
  criteria->LoadBtnClick();
  // Loading switches the dialog to the stored kind and its controls. The this_year flag moves the
  // range to the current year, 2006.
  EXPECT_EQ(criteria->Kind(), 6);
  EXPECT_EQ(criteria->Caption(), "Species Seen Report Criteria");
  EXPECT_TRUE(criteria->PlaceEnabled());
  EXPECT_EQ(criteria->FromPanel(), " Jan 01 '06");
  EXPECT_EQ(criteria->PlacePanel(), " Texas");
  EXPECT_EQ(criteria->Crit().start_text, "01/01/2006");

  // A stored place whose number now names another place is refused.
  Place(1351, kTexas, "Tejas", kUnitedStates);
  // The fixture's place number kTexas now carries another name, so the stored Texas no longer
  // matches. The load is cancelled, and the place is cleared.
  criteria->LoadBtnClick();
  EXPECT_EQ(ui.Texts("info").back(), "Canceling report load.");
  EXPECT_FALSE(criteria->Crit().place_set);
  EXPECT_EQ(criteria->PlacePanel(), " [ALL]");

  // A stored checklist no longer in the menu is refused.
  StoredReportType with_checklist;
  with_checklist.kind = 7;
  with_checklist.criteria.checklist_set = true;
  with_checklist.criteria.checklist_name = "Gone";
  with_checklist.checklist_place = kMexico;
  hooks.LoadReport = [&with_checklist](StoredReportType& report) {
    report = with_checklist;
    return true;
  };
  // With no checklists in the menu, the stored checklist cannot be found.
  hooks.ChecklistCount = [] { return 0; };
  criteria->LoadBtnClick();
  const std::vector<std::string> infos = ui.Texts("info");
  ASSERT_GE(infos.size(), 2u);
  // The checklist message is the second-last info, with one more info after it.
  EXPECT_EQ(infos[infos.size() - 2],
            "This stored report requires the checklist Gone in your checklist menu.  It's not "
            "there.");
  // The refused load leaves the kind from the earlier load.
  EXPECT_EQ(criteria->Kind(), 6);

  // Kind 11 keeps its day count and start.
  StoredReportType days;
  days.kind = 11;
  days.criteria.date_set = true;
  days.from_date = MakeDateRec(2005, 3, 1);
  days.criteria.start = days.from_date.date_code;
  days.criteria.start_text = "03/01/2005";
  // For kind 11 the stored end holds the day count, 5, and not a date.
  days.criteria.end = 5;
  hooks.LoadReport = [&days](StoredReportType& report) {
    report = days;
    return true;
  };
  criteria->LoadBtnClick();
  EXPECT_EQ(state.SpreadDayCount, 5);
  EXPECT_EQ(criteria->ToPanel(), " 5 Days");
  EXPECT_EQ(criteria->FromPanel(), " Mar 01 '05");
  // On load the count moves into SpreadDayCount and the panel, the criteria's end goes to 0, and
  // the caption names the count.
  EXPECT_EQ(criteria->Crit().end, 0);
  EXPECT_EQ(criteria->Caption(), "5 Days by Day Report Criteria");
  EXPECT_EQ(criteria->CensusCountAsked(), 5);
  hooks.GetReportName = [] { return std::string("Days"); };
  criteria->StoreBtnClick();
  // Storing again writes the count back, both as the day of to_date and as the criteria's end.
  EXPECT_EQ(stored.back().to_date.day, 5);
  EXPECT_EQ(stored.back().criteria.end, 5);

  // Kind 9 names its years, which ride in the start value beside the year.
  StoredReportType years;
  years.kind = 9;
  CensusAnswers answers;
  answers.year2 = 98;
  answers.years = 7;
  // StoreCensusDates packs year2 98 and 7 years into the criteria for kind 9. Loading then shows
  // the years in the From panel and the caption.
  ASSERT_TRUE(StoreCensusDates(years.criteria, 9, answers));
  hooks.LoadReport = [&years](StoredReportType& report) {
    report = years;
    return true;
  };
  criteria->LoadBtnClick();
  EXPECT_EQ(criteria->FromPanel(), " 7 years");
  EXPECT_EQ(criteria->Caption(), "7 Years by Month Report Criteria");
  EXPECT_EQ(criteria->CensusCountAsked(), 7);

  // Z-LIST set-ups are not stored.
  criteria->Crit().place_set = true;
  criteria->Crit().place_name = "Z-LIST";
  // A set-up whose place is named Z-LIST is refused with a message.
  criteria->StoreBtnClick();
  EXPECT_EQ(ui.LastText(), "Can't store reports using Z-LIST as a Place.");
}

// Store through the stored-report file: a store that did not happen says
// why in one message, and Load before anything is stored says how to store.
TEST_F(ReportCriteriaTest, AStoreNotMadeSaysWhyOnce) {
  ReportCriteriaHooks& hooks = criteria->Hooks();
  hooks.GetReportName = [] { return std::string("Texas"); };
  // StoreReport writes into the data folder's stored-report file, and replaced is set when a
  // report of the same name is overwritten.
  hooks.StoreReport = [this](const StoredReportType& report, bool& replaced) {
    return StoreReport(state.DataDir, report, ui, &replaced);
  };
  // Nothing is stored when Load is asked: the picker is never shown.
  struct NoPick : StoredReportPicker {
    // NoPick fails the test if the choice of stored reports is ever shown.
    std::optional<std::string> Pick(std::vector<std::string>,
                                    const std::function<bool(const std::string&)>&) override {
      ADD_FAILURE() << "the choice was shown";
      return std::nullopt;
    }
  };
  hooks.LoadReport = [this](StoredReportType& report) {
    NoPick none;
    return LoadStoredReport(state.DataDir, none, ui, report);
  };
  criteria->RunReport(6);
  // Each step lists the yes/no answers it needs and every message it should show, in order. A
  // store without a duplicate name asks nothing, and one with a duplicate asks once before its
  // result.
  const struct {
    const char* step;
    std::deque<bool> answers;
    std::vector<std::string> said;
  } steps[] = {
      {"load with nothing stored", {}, {kNoReportsStored}},
      {"store", {}, {"Texas stored for future use"}},
      {"store the name again, No to overwriting",
       {false},
       {"A report by that name is already stored - OVERWRITE?", "Report not stored - duplicate"}},
      {"store the name again, Yes",
       {true},
       {"A report by that name is already stored - OVERWRITE?", "Stored report replaced"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    ui.shown.clear();
    ui.answers = step.answers;
    // A step whose name starts with "load" clicks Load, and every other step clicks Store.
    if (std::string(step.step).rfind("load", 0) == 0)
      criteria->LoadBtnClick();
    else
      criteria->StoreBtnClick();
    std::vector<std::string> said;
    for (const auto& shown : ui.shown) said.push_back(shown.text);
    EXPECT_EQ(said, step.said);
  }
}

// Each row names a mode, some text and an action. Mode 0 is the month (1..12), mode 1 the year and
// mode 2 the count of years. "type" checks the typing filter, "ok" the accepted number, and "up"
// and "down" one spin step. The hint flag marks input that is refused or out of range.
TEST(SummaryDates, TypingSpinAndOkAsOneTable) {
  struct Case {
    const char* name;
    int mode;
    const char* text;
    const char* action;  // "type", "ok", "up", "down"
    const char* result;  // the text after, or the number accepted ("" refused)
    bool hint;
  };
  // Typing keeps only the digits. A year is taken as two digits (00..99) or as four digits from
  // 1930 to 2029, which are reduced to the last two. Three digits are refused.
  const Case cases[] = {
      {"letter first", 1, "a7", "type", "7", false},
      {"letter second", 1, "7a", "type", "7", false},
      {"year 00", 1, "00", "ok", "0", false},
      {"year 99", 1, "99", "ok", "99", false},
      {"year 5", 1, "5", "ok", "5", false},
      {"month 13", 0, "13", "ok", "", true},
      {"empty", 2, "", "ok", "", true},
      {"years 0", 2, "0", "ok", "", true},
      {"month down from 1", 0, "1", "down", "12", false},
      {"month up from 12", 0, "12", "up", "1", false},
      {"month out of range", 0, "20", "up", "12", true},
      {"years up from 99", 2, "99", "up", "1", false},
      {"year down from 0", 1, "0", "down", "99", false},
      {"not a number", 2, "x", "up", "x", true},
      {"letters among four digits", 1, "2a0b23", "type", "2023", false},
      {"year in full", 1, "2023", "ok", "23", false},
      {"year 1930 in full", 1, "1930", "ok", "30", false},
      {"year past 2029", 1, "2030", "ok", "", true},
      {"year before 1930", 1, "1929", "ok", "", true},
      {"three digits", 1, "202", "ok", "", true},
      {"year in full up from 2029", 1, "2029", "up", "1930", false},
      {"year in full down", 1, "2023", "down", "2022", false},
      {"year in full out of range", 1, "2035", "up", "2035", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string action = c.action;
    if (action == "type") {
      EXPECT_EQ(FilterSummaryDateText(c.text), c.result);
    } else if (action == "ok") {
      const std::optional<int> n = AcceptSummaryDate(c.mode, c.text);
      EXPECT_EQ(n ? std::to_string(*n) : std::string(), c.result);
      EXPECT_EQ(!n, c.hint);
    } else {
      const SpinOutcome s = SpinSummaryDate(c.mode, c.text, action == "up");
      EXPECT_EQ(s.text, c.result);
      EXPECT_EQ(s.hint, c.hint);
    }
  }
  // The hint names the four-digit range when the text has four digits, and the two-digit range
  // otherwise. The year field takes four characters, the month two.
  EXPECT_EQ(SummaryDateHint(1, "2035"), "1930..2029 Please");
  EXPECT_EQ(SummaryDateHint(1, ""), "30..29 Please");
  EXPECT_EQ(SummaryDateLength(1), 4);
  EXPECT_EQ(SummaryDateLength(0), 2);
  // With -1, meaning nothing remembered, the month offers 1 and the years offer 10, while the year
  // offers the third argument padded to two digits ("05"). A remembered value is offered instead,
  // and a year is padded the same way ("00").
  EXPECT_EQ(SummaryDateOffer(0, -1, 5), "1");
  EXPECT_EQ(SummaryDateOffer(1, -1, 5), "05");
  EXPECT_EQ(SummaryDateOffer(1, 0, 5), "00");
  EXPECT_EQ(SummaryDateOffer(2, -1, 5), "10");
  EXPECT_EQ(SummaryDateOffer(2, 7, 5), "7");

  // CheckDayCount accepts 1 to 12 days. Empty, out-of-range and non-numeric text all give 0.
  const std::pair<const char*, int> counts[] = {
      {"5", 5}, {"12", 12}, {"", 0}, {"13", 0}, {"x1", 0}};
  for (const auto& [text, days] : counts) EXPECT_EQ(CheckDayCount(text).days, days) << text;
  // Non-numeric text also sets the clear flag, and out-of-range text gets its own message.
  EXPECT_EQ(CheckDayCount("x1").message, "x1 is an invalid entry.  We need numbers 1..12");
  EXPECT_TRUE(CheckDayCount("x1").clear);
  EXPECT_EQ(CheckDayCount("13").message, "The entry must be in the range of 1..12");
}

}  // namespace
}  // namespace quillo
