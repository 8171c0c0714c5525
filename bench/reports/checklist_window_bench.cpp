// The checklist report window from the user's step to the window painted:
// the World Checklist (kind 3, run at once from its menu item) and Species
// Seen with no criteria (kind 6, from the criteria dialog's Run), each
// through RunReport, ExecuteReport and the checklist report's assembly, then
// the window made with every row of the report and shown until painted.
//
//   checklist_window_bench [--public-data=FOLDER] [--outings=N]
//   checklist_window_bench --data-set=FOLDER
//   [--grab=PREFIX]: the first window of each kind saved as PREFIX3.png, PREFIX6.png
//   (run offscreen: QT_QPA_PLATFORM=offscreen)
//
// Without --data-set a program folder is made under $TMPDIR (or /tmp) from
// the public taxonomy, North American and banding lists in FOLDER, with N
// outings of made-up sightings (340 unless told, about 10,000 sightings),
// and removed at the end. With --data-set the data set FOLDER (a made
// program folder's data set) is used as it stands; the reports open and
// close its sighting file, so give it a copy.
//
// Each run's time is the whole span; the counters split it into the
// report's assembly (to the viewer's call), the window made and filled, and
// its show until the rows are painted (milliseconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTableWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/files/band_code_files.h"
#include "core/files/checklist_slots.h"
#include "core/files/master_file.h"
#include "core/files/nation_table.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/range_nations.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/file_names.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "engine/isam.h"
#include "reports/checklist_report.h"
#include "reports/report_criteria_dialog.h"
#include "reports/report_output.h"
#include "reports/windows/column_form.h"

namespace quillo::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class QuietUi : public UiServices {
 public:
  std::string last;
  int messages = 0;

 protected:
  void PresentMessage(const std::string& text) override { Note(text); }
  void PresentInfo(const std::string& text) override { Note(text); }
  bool PresentConfirm(const std::string&, bool) override { return true; }
  void PresentAttention(const std::string& text) override { Note(text); }
  int PresentChoice(ChoiceSetup&) override { return 0; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}

 private:
  void Note(const std::string& text) {
    last = text;
    ++messages;
  }
};

// Notes the first paint of the grid's cells, which comes after the window's own.
class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

struct Steps {
  Clock::time_point start, assembled, made, painted;
  int rows = 0;
  bool shown = false;
};

struct Context {
  AppState state;
  QuietUi ui;
  fs::path made_home;  // removed at the end when the bench made it
  std::unique_ptr<SightingFile> sightings;
  ReportDevices devices;
  ReportGenerators generators;
  std::unique_ptr<ReportCriteria> criteria;
  Steps steps;
  std::string grab_prefix;  // the first window of each kind saved as PREFIX<kind>.png
  bool grabbed[8] = {};
};

Context* g_context = nullptr;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The program's checklist generator and viewer, the viewer timed and closed
// once its rows are painted.
void InstallReports(Context& c) {
  c.generators.checklist = [&c](PrintOptType& options, ReportCritType& criteria, uint8_t kind) {
    ChecklistReportSetup setup;
    setup.kind = kind;
    setup.criteria = criteria;
    if (criteria.date_set) {
      setup.date_from = criteria.start;
      setup.date_to = criteria.end;
    }
    return AssembleChecklistReport(c.state, c.ui, c.devices, *c.sightings, options, setup);
  };
  c.devices.ShowViewer = [&c](int kind, const ReportRun& run, const ReportInput& input) {
    Steps& s = c.steps;
    s.assembled = Clock::now();
    auto form = std::make_unique<TColumnForm>(c.state, kind, input.checklist, run.title1,
                                              run.title2, false);
    s.made = Clock::now();
    PaintWatch watch;
    form->ColumnGrid->viewport()->installEventFilter(&watch);
    form->show();
    const Clock::time_point give_up = s.made + std::chrono::seconds(10);
    while (!watch.painted && Clock::now() < give_up)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    s.painted = Clock::now();
    s.shown = watch.painted;
    s.rows = form->Report().RowEnd() - 1;
    if (!c.grab_prefix.empty() && !c.grabbed[kind]) {
      c.grabbed[kind] = true;
      form->grab().save(QString::fromStdString(c.grab_prefix + std::to_string(kind) + ".png"));
    }
    form->ColumnGrid->viewport()->removeEventFilter(&watch);
    form->close();
    return false;  // Quit: nothing is printed
  };
  ReportCriteriaHooks hooks;
  hooks.GetPrintOptions = [](int, PrintOptType& options) {
    options.destination = kToViewer;
    return true;
  };
  // The criteria dialog of kind 6: Run with no criteria.
  hooks.ShowDialog = [&c] {
    c.steps.start = Clock::now();
    c.criteria->OKButtonClick();
  };
  c.criteria = std::make_unique<ReportCriteria>(c.state, c.ui, c.generators, std::move(hooks));
}

// One run of `kind` from the user's step; false with the message when no
// window was shown.
bool RunOnce(Context& c, int kind) {
  c.steps = Steps{};
  c.steps.start = Clock::now();
  c.ui.messages = 0;
  c.criteria->RunReport(kind);
  return c.steps.shown && c.ui.messages == 0;
}

void RunKind(benchmark::State& run, int kind) {
  Context& c = *g_context;
  int rows = 0;
  for (auto _ : run) {
    if (!RunOnce(c, kind)) {
      run.SkipWithError(("the window was not shown: " + c.ui.last).c_str());
      break;
    }
    const Steps& s = c.steps;
    run.SetIterationTime(std::chrono::duration<double>(s.painted - s.start).count());
    rows = s.rows;
    run.counters["assemble_ms"] += Ms(s.assembled - s.start);
    run.counters["window_ms"] += Ms(s.made - s.assembled);
    run.counters["show_ms"] += Ms(s.painted - s.made);
  }
  for (const char* name : {"assemble_ms", "window_ms", "show_ms"})
    run.counters[name] = benchmark::Counter(run.counters[name], benchmark::Counter::kAvgIterations);
  run.counters["rows"] = rows;
}

void BM_WorldChecklistWindow(benchmark::State& run) {
  RunKind(run, 3);
}
BENCHMARK(BM_WorldChecklistWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SpeciesSeenWindow(benchmark::State& run) {
  RunKind(run, 6);
}
BENCHMARK(BM_SpeciesSeenWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

bool MakeHome(Context& c, const fs::path& public_data, int outings) {
  const char* tmp = std::getenv("TMPDIR");
  c.made_home =
      fs::path(tmp ? tmp : "/tmp") / ("checklist_window_bench_" + std::to_string(getpid()));
  data::HomeSources sources;
  sources.taxonomy = public_data / "eBird_taxonomy_v2024.csv";
  sources.north_america = public_data / "NACC_list_species.csv";
  sources.banding = public_data / "IBP-AOS-LIST21.csv";
  sources.iso_codes = data::DefaultIsoCodesFolder();
  sources.outings = outings;
  sources.first_year = 1995;
  data::HomeReport report;
  std::string error;
  if (!data::MakeProgramFolder(c.made_home, sources, report, &error)) {
    std::fprintf(stderr, "Cannot make the program folder: %s\n", error.c_str());
    return false;
  }
  std::printf("made %s: %zu species, %zu families, %d sightings\n", c.made_home.c_str(),
              report.species, report.families, report.sightings);
  return true;
}

// What the program loads when it opens a data set, the seen marks included.
bool LoadAsTheProgramDoes(Context& c, const fs::path& data_set) {
  AppState& state = c.state;
  state.ProgDir = data_set.parent_path();
  state.DataSetName = data_set.filename().string();
  state.DataDir = data_set;
  LoadOptions(state, c.ui);
  if (!LoadStateNames(state, c.ui) || !LoadPlaces(state, c.ui)) return false;
  LoadRangeNations(state, c.ui);
  if (!LoadMaster(state, c.ui)) return false;
  LoadIsoNations(state, c.ui);
  LoadChecklists(state, c.ui);
  BuildStateIndex(state);
  SetWorldMode(state);
  c.sightings = std::make_unique<SightingFile>(c.ui, (data_set / file_names::kSightings).string());
  SetSubListSighted(state, c.ui, *c.sightings, 16);  // every defined slot
  return SetSighted(state, c.ui, *c.sightings);
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
  using namespace quillo;
  using namespace quillo::bench;
  fs::path data_set;
  fs::path public_data = QUILLO_PUBLIC_DATA_DIR;
  int outings = 340;
  std::string grab_prefix;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--data-set=", 0) == 0)
      data_set = arg.substr(11);
    else if (arg.rfind("--public-data=", 0) == 0)
      public_data = arg.substr(14);
    else if (arg.rfind("--grab=", 0) == 0)
      grab_prefix = arg.substr(7);
    else if (arg.rfind("--outings=", 0) == 0)
      outings = std::atoi(arg.c_str() + 10);
    else
      rest.push_back(argv[i]);
  }
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());

  Context context;
  g_context = &context;
  context.grab_prefix = grab_prefix;
  // The builder starts and stops the engine itself.
  if (data_set.empty()) {
    if (!MakeHome(context, public_data, outings)) return 1;
    data_set = context.made_home / "SAMPLE";
  }
  engine::IsamStart(0, 24);
  int status = 0;
  if (!LoadAsTheProgramDoes(context, data_set)) {
    std::fprintf(stderr, "Cannot open the data set %s: %s\n", data_set.c_str(),
                 context.ui.last.c_str());
    status = 1;
  } else {
    std::printf("%s: %d species, %d seen\n", data_set.c_str(), context.state.SpeciesCount,
                context.state.SeenCount);
    InstallReports(context);
    // The first window of the process also loads the fonts and the style.
    for (int kind : {3, 6}) {
      if (!RunOnce(context, kind)) {
        std::fprintf(stderr, "kind %d: no window: %s\n", kind, context.ui.last.c_str());
        status = 1;
        break;
      }
      const Steps& s = context.steps;
      std::printf("first kind %d: %d rows, %.1f ms (assemble %.1f, window %.1f, show %.1f)\n", kind,
                  s.rows, Ms(s.painted - s.start), Ms(s.assembled - s.start),
                  Ms(s.made - s.assembled), Ms(s.painted - s.made));
    }
    if (status == 0) benchmark::RunSpecifiedBenchmarks();
  }
  context.criteria.reset();
  context.sightings.reset();
  engine::IsamStop();
  if (!context.made_home.empty()) fs::remove_all(context.made_home);
  return status;
}
