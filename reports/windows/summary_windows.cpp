/*
 * Runs the state, world and county summaries. Each one builds a SummaryPrint through PrintWith and
 * then calls its Build function. That function counts into a member (state_result_, world_tally_
 * or county_result_) and later calls the print. The print runs PrintReport with a copy of the
 * program's devices whose viewer opens the summary's own window. That window reads the member the
 * builder has just filled, so the counts must be complete before print runs. state_sum_print_ is
 * handed to the report engine by address and records whether the state window chose Print.
 */
#include "reports/windows/summary_windows.h"

#include "core/ui/ui_services.h"
#include "reports/report_output.h"
#include "reports/windows/report_output_windows.h"
#include "reports/windows/sum_form.h"
#include "reports/windows/summary_list_forms.h"

namespace quillo {

SummaryWindows::SummaryWindows(AppState& state, UiServices& ui, ReportOutputWindows& output,
                               QWidget* parent)
    : state_(state), ui_(ui), output_(output), parent_(parent) {}

SummaryPrint SummaryWindows::PrintWith(
    std::function<bool(const std::string& title1, const std::string& title2)> viewer) {
  // The lambda captures this and the viewer, so the SummaryWindows must outlive every use of the
  // returned print.
  return [this, viewer](int kind, const ReportInput& input, const PrintOptType& options,
                        int32_t count, const std::string& title1, const std::string& title2) {
    // The program's devices with this kind's window as the viewer; the
    // other kinds' viewers are not touched.
    ReportDevices devices = output_.devices;
    // The viewer's answer, true for Print, becomes ShowViewer's result; the kind and input
    // arguments are ignored.
    devices.ShowViewer = [viewer](int, const ReportRun& run, const ReportInput&) {
      return viewer(run.title1, run.title2);
    };
    ReportInput summary_input = input;
    // The engine gets the flag's address, so it reads the value the state window sets during this
    // same call.
    summary_input.state_sum_print = &state_sum_print_;
    return PrintReport(state_, ui_, devices, kind, summary_input, options, count, title1, title2,
                       &output_.report_state);
  };
}

PrinterCheck SummaryWindows::PrinterCheckHere() {
  return {&ui_, output_.devices.HasPrinter};
}

bool SummaryWindows::StateSummary(SightingFile& sightings, PrintOptType& options,
                                  ReportCritType& criteria, uint8_t kind) {
  // The flag is cleared before the run so a result left from an earlier run cannot reach the
  // engine.
  state_sum_print_ = false;
  const SummaryPrint print = PrintWith([this, kind](const std::string&, const std::string&) {
    TSumForm form(parent_);
    form.CheckPrinterWith(PrinterCheckHere());
    std::string error;
    // A summary-only layout passes 9999 as the count; otherwise the count is the number of lines
    // written.
    const int count = state_result_.layout.summary_only ? 9999 : state_result_.lines_written;
    if (!form.Load(ReportInputFile(state_, kind), count, kind, state_result_.layout.summary_only,
                   static_cast<int>(state_result_.layout.margin.size()), error)) {
      // A failed Load shows its error, and the viewer answers false, as though Print had not been
      // chosen.
      ui_.ShowMess(error);
      return false;
    }
    state_sum_print_ = form.ShowModal();
    return state_sum_print_;
  });
  const bool result =
      BuildStateSummary(state_, ui_, sightings, print, options, criteria, kind, state_result_);
  // The flag is cleared again after the run, so later reports that share the engine read false.
  state_sum_print_ = false;
  return result;
}

bool SummaryWindows::WorldSummary(SightingFile& sightings, PrintOptType& options,
                                  ReportCritType& criteria, uint8_t kind) {
  const SummaryPrint print =
      PrintWith([this](const std::string& title1, const std::string& title2) {
        TWorldListForm form(parent_);
        form.CheckPrinterWith(PrinterCheckHere());
        return form.ShowSummary(WorldSummaryLines(world_tally_),
                                WorldCountText(world_tally_.species_total), title1, title2);
      });
  // BuildWorldSummary fills world_tally_ before it calls print, and the viewer reads that tally.
  return BuildWorldSummary(state_, ui_, sightings, print, options, criteria, kind, world_tally_);
}

bool SummaryWindows::CountySummary(SightingFile& sightings, PrintOptType& options,
                                   ReportCritType& criteria, uint8_t kind) {
  const SummaryPrint print =
      PrintWith([this](const std::string& title1, const std::string& title2) {
        TCountyForm form(parent_);
        form.CheckPrinterWith(PrinterCheckHere());
        // CountySummaryLines sets ticks as it builds the lines; the count panel then shows that
        // value.
        int ticks = 0;
        const std::vector<std::string> lines = CountySummaryLines(county_result_.lines, ticks);
        return form.ShowSummary(lines, CountyCountText(ticks), title1, title2);
      });
  return BuildCountySummary(state_, ui_, sightings, print, options, criteria, kind,
                            state_.CountyState, county_result_);
}

}  // namespace quillo
