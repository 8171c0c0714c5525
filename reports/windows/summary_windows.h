#pragma once
// The state, world and county summaries run from the report criteria: each
// generator counts, writes its temporary file and hands it to the report
// engine with its own window as the viewer.
#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/app_state.h"
#include "core/files/print_prefs.h"
#include "core/rules/record_criteria.h"
#include "reports/county_summary.h"
#include "reports/report_output.h"
#include "reports/state_summary.h"
#include "reports/world_summary.h"

namespace quillo {

class ReportOutputWindows;
class SightingFile;
class UiServices;

class SummaryWindows {
 public:
  SummaryWindows(AppState& state, UiServices& ui, ReportOutputWindows& output, QWidget* parent);

  // Kinds 13 and 14 on the current species list (the North America list).
  bool StateSummary(SightingFile& sightings, PrintOptType& options, ReportCritType& criteria,
                    uint8_t kind);
  // Kind 16.
  bool WorldSummary(SightingFile& sightings, PrintOptType& options, ReportCritType& criteria,
                    uint8_t kind);
  // Kind 20 for the state chosen before the run (AppState::CountyState).
  bool CountySummary(SightingFile& sightings, PrintOptType& options, ReportCritType& criteria,
                     uint8_t kind);

  // The counts of the last runs.
  const StateSummaryResult& LastState() const { return state_result_; }
  const WorldSummaryTally& LastWorld() const { return world_tally_; }
  const CountySummaryResult& LastCounty() const { return county_result_; }

 private:
  // What a summary window's Print asks first: this system's printer.
  PrinterCheck PrinterCheckHere();
  // The report engine with `viewer` as the kind's window.
  SummaryPrint PrintWith(
      std::function<bool(const std::string& title1, const std::string& title2)> viewer);

  AppState& state_;
  UiServices& ui_;
  ReportOutputWindows& output_;
  QWidget* parent_;
  StateSummaryResult state_result_;
  WorldSummaryTally world_tally_;
  CountySummaryResult county_result_;
  // The summary window asked for the print: its lines are indented.
  bool state_sum_print_ = false;
};

}  // namespace quillo
