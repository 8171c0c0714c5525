// The Reports menu: each report runs through RunReport and the report
// criteria window; the checklist reports' generator is installed here.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/files/master_file.h"
#include "core/rules/taxon_lists.h"
#include "entry/windows/attribute_forms.h"
#include "entry/windows/key_word_forms.h"
#include "entry/windows/plist_form.h"
#include "entry/windows/trip_window.h"
#include "mainwin/main_window.h"
#include "mainwin/menu_commands.h"
#include "reports/checklist_report.h"
#include "reports/county_summary.h"
#include "reports/windows/column_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/stored_listing_forms.h"
#include "reports/windows/stored_reports_form.h"
#include "reports/windows/summary_date_forms.h"

namespace quillo {

namespace {
// The Reports menu's items that run through the criteria window, by kind.
struct ReportItem {
  const char* name;
  // kind: the number passed to RunReport and to report_generators_.For; an item is enabled only
  // while For(kind) returns a generator.
  int kind;
};
// Each entry here is both connected by ConnectReportItems and enabled or disabled by
// ShowReportItems, provided the menu bar holds an action with its name.
constexpr ReportItem kReportItems[] = {
    {"SpeciesSeen", 6},         {"SpeciesNotSeen", 7},         {"Census12MonthsbyMonth1", 8},
    {"CensusNYearsbyMonth", 9}, {"Census10YearsbyYear", 10},   {"Census10DaysbyDay1", 11},
    {"StateSummary", 14},       {"StateChecklistSummary", 13}, {"WorldSummary", 16},
    {"CountySummary1", 20},
};
}  // namespace

// Built on first use, and the hooks are made at that moment; each later call returns the same
// object. Hooks that call this again (PickPlace, GetPrintOptions) therefore find it already built.
ReportCriteria& TQloMain::ReportCriteriaOf() {
  if (!report_criteria_) {
    report_criteria_ =
        std::make_unique<ReportCriteria>(state_, ui_, report_generators_, ReportCritHooks());
  }
  return *report_criteria_;
}

// report_output_ is dereferenced during the install itself, so it must exist before this call.
void TQloMain::InstallChecklistGenerator() {
  report_generators_.checklist = [this](PrintOptType& options, ReportCritType& criteria,
                                        uint8_t kind) {
    ChecklistReportSetup setup;
    setup.kind = kind;
    setup.criteria = criteria;
    // The date range is copied only when set; otherwise the setup keeps its own from and to.
    if (criteria.date_set) {
      setup.date_from = criteria.start;
      setup.date_to = criteria.end;
    }
    return AssembleChecklistReport(state_, ui_, report_output_->devices, opening_->Sightings(),
                                   options, setup, nullptr, &report_output_->report_state);
  };
  // The checklist reports' viewer; the other kinds keep the viewer installed before.
  ReportDevices& devices = report_output_->devices;
  // The viewer installed before is captured by value as other, so kinds outside 3 to 7 still reach
  // it.
  devices.ShowViewer = [this, other = devices.ShowViewer](int kind, const ReportRun& run,
                                                          const ReportInput& input) {
    // Kinds 3 through 7 show the column report from the checklist input; HasPrinter is read
    // through report_output_ when the viewer runs.
    if (kind >= 3 && kind <= 7)
      return ShowColumnReport(state_, kind, input.checklist, run.title1, run.title2, large_fonts_,
                              this, {&ui_, report_output_->devices.HasPrinter});
    if (other) return other(kind, run, input);
    // With no earlier viewer the result is false, after the message.
    ui_.ShowMess("This report has no viewer window yet; choose Print Preview or Printer.");
    return false;
  };
}

// Each hook captures this and reads the main window's state when it is called, not when it is
// made.
ReportCriteriaHooks TQloMain::ReportCritHooks() {
  ReportCriteriaHooks hooks;
  QWidget* const owner = this;
  // Dialogs opened from the criteria window are parented to it once it exists, and to the main
  // window before that.
  auto parent = [this, owner]() -> QWidget* {
    return rpt_crit_form_ ? static_cast<QWidget*>(rpt_crit_form_) : owner;
  };
  hooks.ShowDialog = [this] {
    // The criteria form is made once and kept; it is refreshed before each modal run so it shows
    // the current criteria.
    if (!rpt_crit_form_) rpt_crit_form_ = new TRptCritForm(ReportCriteriaOf(), large_fonts_, this);
    rpt_crit_form_->Refresh();
    rpt_crit_form_->exec();
  };
  hooks.GetDateEntry = [this](DateCodeType& code, DateRecType& rec, uint8_t mode) {
    return TripHooks().GetDateEntry(code, rec, mode);
  };
  hooks.AskSummaryDates = [this, parent](int mode, int offered) {
    return AskSummaryDates(mode, offered, large_fonts_, parent());
  };
  hooks.AskDayCount = [this, parent](bool& dots) {
    TDayCountForm form(ui_, dots, large_fonts_, parent());
    form.exec();
    // Dots changes only on a positive result; a cancelled form leaves it as passed in, and the
    // result is returned either way.
    if (form.Result() > 0) dots = form.Dots();
    return form.Result();
  };
  // A place already chosen is where the table opens.
  hooks.PickPlace = [this] {
    const ReportCritType& crit = ReportCriteriaOf().Crit();
    return ShowPlacesTable(crit.place_set ? crit.place_number : 0);
  };
  hooks.ShowZList = [this, parent] {
    // The list form's callback opens the places table with nothing preselected.
    TPListForm form(
        state_, ui_, [this] { ShowPlacesTable(); }, parent());
    form.FormActivate();
    form.exec();
  };
  // A checklist invoked for a report is invoked for the whole program: the
  // main list shows its mode and list at once.
  if (checklists_.ShowChecklistMenu)
    hooks.ShowChecklistMenu = [this] {
      // This hook is left empty when no checklist menu is installed.
      checklists_.ShowChecklistMenu(state_, ui_);
      ShowChecklistChoice();
    };
  hooks.PickAttributes = [this, parent] {
    NameAsker ask = [this](const std::string& text, uint8_t mode) {
      // The attribute picker's name questions go through names_.
      return names_.GetNameEntry(text, mode);
    };
    QtAttributePicker picker(ui_, state_.DataDir, attributes_, std::move(ask), parent());
    return picker.PickAttributes();
  };
  hooks.PickKeyWord = [this, parent] {
    QtKeyWordPicker picker(ui_, state_.DataDir, key_words_, parent(),
                           KeyWordPurpose::kAskingWindow);
    return picker.PickKeyWord();
  };
  hooks.ShowTripLog = [this, parent](TripRecType& trip) {
    return ShowTripLog(state_, ui_, TripHooks(), CurrentFix(), false, trip, nations_.get(),
                       parent());
  };
  hooks.GetReportName = [this, parent] { return GetReportName(0, parent(), ui_); };
  hooks.StoreReport = [this](const StoredReportType& report, bool& replaced) {
    // Whether an existing report was replaced comes back through the flag.
    return StoreReport(state_.DataDir, report, ui_, &replaced);
  };
  hooks.LoadReport = [this, parent](StoredReportType& report) {
    StoredReportWindowPicker picker(parent());
    return LoadStoredReport(state_.DataDir, picker, ui_, report);
  };
  hooks.ChecklistCount = [this] {
    // Falls back to CountChecklists when no count function is installed.
    return checklists_.ChecklistCount ? checklists_.ChecklistCount(state_)
                                      : CountChecklists(state_);
  };
  if (checklists_.InvokeChecklist)
    hooks.InvokeChecklist = [this](int slot) {
      // This hook is set only when invoking is available; afterwards the main list shows the
      // choice.
      checklists_.InvokeChecklist(state_, ui_, slot);
      ShowChecklistChoice();
    };
  hooks.GetPrintOptions = [this](int kind, PrintOptType& options) {
    return report_output_->GetPrintOptions(kind, options, ReportCriteriaOf().CensusCountAsked());
  };
  hooks.Repaint = [this] {
    // Repaints the criteria form, if it exists, and then the main window.
    if (rpt_crit_form_) rpt_crit_form_->repaint();
    repaint();
  };
  return hooks;
}

bool TQloMain::RunReport(int kind) {
  // The menu handlers treat a false result as a cancel.
  return ReportCriteriaOf().RunReport(kind);
}

void TQloMain::ReportMenuClick(int kind) {
  // ClearFixButtons also drops FixAllowed, so Fix needs a new sighting after any report.
  entry_->ClearFixButtons();
  if (!RunReport(kind)) ui_.ShowMess("Report Canceled");
  FocusMainList();
}

void TQloMain::CountySummary1Click() {
  entry_->ClearFixButtons();
  ui_.ShowMess("At the next dialog, select the STATE for the counties.");
  // A changed master list is saved before the places table opens.
  SaveMasterIfChanged(state_, ui_);
  // The places table opens on its States page for this choice only.
  const uint8_t page = state_.Options.PlaceSelectPage;
  state_.Options.PlaceSelectPage = 3;
  // A state without two counties is refused as it is chosen, before the
  // criteria, the output and the Z-LIST question.
  const int place = ShowPlacesTable(
      0, [this](int chosen) { return CountySummaryStateTaken(state_.Places, ui_, chosen); });
  state_.Options.PlaceSelectPage = page;
  // A refused or missing state returns here without the report and without the Report Canceled
  // message.
  if (!CountySummaryStateChosen(ui_, place)) return;
  // The chosen place becomes CountyState, narrowed to 16 bits.
  state_.CountyState = static_cast<int16_t>(place);
  if (!RunReport(20)) ui_.ShowMess("Report Canceled");
  FocusMainList();
}

void TQloMain::ConnectReportItems(QMenu* reports) {
  for (const ReportItem& item : kReportItems) {
    // Looked up by object name across the menu bar; a missing action is skipped without a message.
    auto* action = menuBar()->findChild<QAction*>(item.name);
    if (!action) continue;
    // Copied so that the lambda captures the kind by value.
    const int kind = item.kind;
    if (kind == 20) {
      connect(action, &QAction::triggered, this,
              AsGuideWork(item.name, [this] { CountySummary1Click(); }));
    } else if (kind == 11) {
      connect(action, &QAction::triggered, this, AsGuideWork(item.name, [this] {
                // CensusDots is reset before each run of this kind.
                state_.CensusDots = false;
                ReportMenuClick(11);
              }));
    } else {
      connect(action, &QAction::triggered, this,
              AsGuideWork(item.name, [this, kind] { ReportMenuClick(kind); }));
    }
  }
  // The enabled states are worked out again each time the menu is about to open, and once now so
  // they are right before the first opening.
  connect(reports, &QMenu::aboutToShow, this, [this] { ShowReportItems(); });
  ShowReportItems();
}

void TQloMain::ShowReportItems() {
  for (const ReportItem& item : kReportItems)
    if (auto* action = menuBar()->findChild<QAction*>(item.name))
      action->setEnabled(report_generators_.For(item.kind) != nullptr);
}

}  // namespace quillo
