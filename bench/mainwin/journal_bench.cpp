// A session's Journal of a million entries, as an Import all of a million
// sightings leaves it, and the commands that work over it: how long the
// main window's Renumber and Update commands take before their windows show,
// the Journal's listing window opening and closing, and the close that
// appends the Journal to the running journal. Beside them, the names the
// two commands keep before their windows, the way they are kept now and the
// way they were kept before (each entry's species looked up by a walk of the
// World list).
//
//   journal_bench [--sizes=100000,1000000] [--dir=FOLDER] [--public-data=FOLDER]
//                 [benchmark flags]
//
// The program folder is made by the builder from the full world taxonomy of
// the public lists when they are there (QUILLO_PUBLIC_DATA_DIR unless
// --public-data names another folder), else from the bundled sample
// checklist; the data set's sighting file holds the
// builder's few sightings and those of the Journal's entries. The
// windows use Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/qt_bench_args.h"
#include "checklists/checklist_services_impl.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/renumber_form.h"
#include "checklists/windows/update_form.h"
#include "core/files/master_file.h"
#include "core/files/places_file.h"
#include "core/io/file_names.h"
#include "core/rules/journal.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "entry/windows/name_form.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "mainwin/running_journal.h"
#include "reports/windows/list_form.h"
#include "tests/support/modal_answerer.h"

namespace quillo::journal_bench {
namespace {

namespace fs = std::filesystem;

fs::path g_dir = fs::temp_directory_path();
fs::path g_public_data = QUILLO_PUBLIC_DATA_DIR;

// The program's busy window and meter; every question is answered Yes at
// once and messages are only kept, so no modal window waits for anybody.
class BenchUi : public QtUiServices {
 public:
  std::string last;
  // Every time the busy window went up (true) or down, in milliseconds on
  // `clock`, while `clock` runs.
  QElapsedTimer clock;
  std::vector<std::pair<double, bool>> busy;

 protected:
  void PresentBusy(bool shown) override {
    if (clock.isValid()) busy.emplace_back(static_cast<double>(clock.nsecsElapsed()) / 1e6, shown);
    QtUiServices::PresentBusy(shown);
  }
  void PresentMessage(const std::string& text) override { last = text; }
  void PresentInfo(const std::string& text) override { last = text; }
  bool PresentConfirm(const std::string&, bool) override { return true; }
  YesNoCancel PresentConfirmCancel(const std::string&) override { return YesNoCancel::kYes; }
  void PresentAttention(const std::string& text) override { last = text; }
  int PresentChoice(ChoiceSetup&) override { return 0; }
  bool PresentRetry(const std::string& text) override {
    last = text;
    return false;
  }
};

BenchUi& Ui() {
  static BenchUi* ui = [] {
    auto* made = new BenchUi;
    made->FormsReady = true;
    return made;
  }();
  return *ui;
}

// The moment a window of class T is first shown, from the clock's start.
template <typename T>
class ShowClock : public QObject {
 public:
  ShowClock() {
    qApp->installEventFilter(this);
    clock_.start();
  }
  ~ShowClock() override { qApp->removeEventFilter(this); }
  double ShownMs() const { return shown_ms_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && shown_ms_ < 0 && qobject_cast<T*>(watched))
      shown_ms_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    return false;
  }

 private:
  QElapsedTimer clock_;
  double shown_ms_ = -1;
};

// The program folder, and its data set's sighting file with `entries`
// sightings, made once for each size.
struct Home {
  int entries = 0;
  fs::path folder;
  std::string taxonomy;
  // What an Import all of the sightings leaves in the Journal.
  std::vector<JournalNodeType> journal;

  explicit Home(int count) : entries(count) {
    folder = g_dir / ("quillo_journal_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    data::HomeSources sources;
    if (fs::exists(g_public_data / "eBird_taxonomy_v2024.csv")) {
      sources.taxonomy = g_public_data / "eBird_taxonomy_v2024.csv";
      sources.north_america = g_public_data / "NACC_list_species.csv";
    } else {
      sources.taxonomy = fs::path(QUILLO_SAMPLE_DIR) / "sample_checklist.csv";
      sources.north_america = fs::path(QUILLO_SAMPLE_DIR) / "sample_north_america.csv";
    }
    taxonomy = sources.taxonomy.filename().string();
    sources.iso_codes = data::DefaultIsoCodesFolder();
    sources.outings = 1;  // a few places to sight the birds at
    data::HomeReport report;
    std::string error;
    if (!data::MakeProgramFolder(folder, sources, report, &error))
      std::fprintf(stderr, "program folder: %s\n", error.c_str());
    std::printf("program folder from %s: %zu species; %d sightings in the Journal\n",
                taxonomy.c_str(), report.species, count);
    engine::IsamStop();
    engine::IsamStart(0, 24);

    // The sightings, drawn from the World list's species and the places
    // that hold sightings already.
    AppState state;
    state.DataDir = folder / sources.data_set;
    LoadMaster(state, Ui());
    LoadPlaces(state, Ui());
    std::vector<int16_t> species, places;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily()) species.push_back(node->record.species_number);
    for (int slot = 1; slot <= kPlaceSlots; ++slot)
      if (!state.Places[slot].Empty() && slot <= 450)
        places.push_back(state.Places[slot].place_number);
    if (places.empty()) places.push_back(0);
    SightingFile sightings(Ui(), (state.DataDir / "SIGHTING").string());
    sightings.BeginSightingAdds(count);
    std::mt19937 random(11);
    std::vector<SightingRecType> block;
    std::vector<int32_t> refs;
    for (int i = 0; i < count; ++i) {
      SightingRecType record;
      record.species = species[random() % species.size()];
      record.place = places[random() % places.size()];
      record.date = static_cast<int32_t>(900000 + (1 + random() % 12) * 100 + 1 + random() % 28);
      record.comment = "imported";
      block.push_back(record);
      if (block.size() == SightingFile::kBlockRecords || i + 1 == count) {
        const size_t first = refs.size();
        sightings.AddOpenSightingRecords(block, refs);
        for (size_t k = 0; k < block.size() && first + k < refs.size(); ++k)
          journal.push_back({refs[first + k], block[k].species, block[k].place, block[k].date});
        block.clear();
      }
    }
    sightings.CloseSF();
    engine::IsamStop();
  }
  ~Home() {
    std::error_code code;
    fs::remove_all(folder, code);
  }
};

Home& HomeOf(int entries) {
  static std::unique_ptr<Home> home;
  if (!home || home->entries != entries) {
    home.reset();
    home = std::make_unique<Home>(entries);
  }
  return *home;
}

// The main window on the data set, as the Import all left it: every sighting
// in the Journal.
struct OpenWindow {
  AppState state;
  QtNameEntry names{Ui()};
  std::unique_ptr<TQloMain> window;

  explicit OpenWindow(Home& home) {
    engine::IsamStart(0, 24);
    state.ProgDir = home.folder;
    test::ModalAnswerer answerer([](QWidget* modal) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
    });
    ChecklistServices checklists = MakeChecklistServices();
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, Ui(), std::move(checklists), names);
    if (!window->FormCreate()) return;
    window->show();
    if (!window->OpenDataSet()) return;
    QCoreApplication::processEvents();
    state.Journal = home.journal;
    state.NoFreshData = false;
  }
  ~OpenWindow() { Close(); }
  void Close() {
    if (!window) return;
    {
      test::ModalAnswerer answerer([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
      });
      state.Options.WriteJournalOnClose = false;
      window->close();
      window.reset();
    }
    engine::IsamStop();
  }
  bool Ready() const { return window && window->isVisible() && !state.Journal.empty(); }
};

void Fail(benchmark::State& run, const std::string& why) {
  run.SkipWithError(why.c_str());
}

// --- The names kept before the windows.

// How the names were kept before: each entry's species looked up by a walk
// of the World list, the name stored under the entry's record number.
std::unordered_map<int32_t, std::string> NamesEntryByEntry(const AppState& state) {
  std::unordered_map<int32_t, std::string> names;
  for (const JournalNodeType& node : state.Journal) {
    std::string name;
    for (const SpeciesNode* at = state.WorldList.head(); at; at = at->next) {
      if (at->record.species_number == node.species && !at->record.IsFamily()) {
        name = at->record.english_name;
        break;
      }
    }
    names.emplace(node.record_number, std::move(name));
  }
  return names;
}

void NamesBench(benchmark::State& run, int entries, bool entry_by_entry) {
  Home& home = HomeOf(entries);
  AppState state;
  state.DataDir = home.folder / "SAMPLE";
  LoadMaster(state, Ui());
  state.Journal = home.journal;
  for (auto _ : run) {
    if (entry_by_entry) {
      auto names = NamesEntryByEntry(state);
      benchmark::DoNotOptimize(names);
    } else {
      auto names = JournalNamesNow(state);
      benchmark::DoNotOptimize(names);
    }
  }
  run.counters["entries"] = static_cast<double>(state.Journal.size());
  int species = 0;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    species += node->record.IsFamily() ? 0 : 1;
  run.counters["species"] = species;
}

// --- Through the main window.

// From the menu item to its window shown; the window is then left with
// Cancel.
template <typename Form>
void WindowShowsBench(benchmark::State& run, int entries, const char* item, bool update) {
  Home& home = HomeOf(entries);
  if (update) {
    // An update file for the Update command: the master checklist itself.
    fs::copy_file(home.folder / "SAMPLE" / "MASTER.QLO", home.folder / "SAMPLE" / "MASTER.UPD",
                  fs::copy_options::overwrite_existing);
  }
  OpenWindow open(home);
  if (!open.Ready()) return Fail(run, "the data set did not open");
  if (update) emit open.window->findChild<QMenu*>("Utilities1")->aboutToShow();
  QAction* action = open.window->findChild<QAction*>(item);
  if (!action || !action->isEnabled()) return Fail(run, std::string(item) + " is greyed");
  for (auto _ : run) {
    test::ModalAnswerer answerer([](QWidget* modal) {
      if (auto* form = qobject_cast<Form*>(modal)) form->reject();
    });
    ShowClock<Form> clock;
    action->trigger();
    if (clock.ShownMs() < 0) return Fail(run, "the window did not show: " + Ui().last);
    run.SetIterationTime(clock.ShownMs() / 1000);
  }
  run.counters["entries"] = static_cast<double>(open.state.Journal.size());
  open.Close();
  if (update) fs::remove(home.folder / "SAMPLE" / "MASTER.UPD");
}

// The Journal's listing window: from the menu item to the window shown, and
// its closing.
void JournalWindowBench(benchmark::State& run, int entries, bool closing) {
  Home& home = HomeOf(entries);
  OpenWindow open(home);
  if (!open.Ready()) return Fail(run, "the data set did not open");
  QAction* action = open.window->findChild<QAction*>("JournalMenu");
  if (!action) return Fail(run, "no Journal item");
  for (auto _ : run) {
    double ms = 0;
    {
      ShowClock<TListForm> clock;
      action->trigger();
      QCoreApplication::processEvents();
      if (clock.ShownMs() < 0) return Fail(run, "the Journal's window did not show: " + Ui().last);
      ms = clock.ShownMs();
    }
    QElapsedTimer closed;
    closed.start();
    open.window->ListForm().close();
    QCoreApplication::processEvents();
    if (open.window->ListForm().isVisible()) return Fail(run, "the Journal's window stayed");
    if (closing) ms = static_cast<double>(closed.nsecsElapsed()) / 1e6;
    run.SetIterationTime(ms / 1000);
  }
  run.counters["entries"] = static_cast<double>(open.state.Journal.size());
}

// The program closed with "Write to Running Journal on Close" on: the close
// question answered, the Journal appended, the window gone.
void CloseWritesJournalBench(benchmark::State& run, int entries) {
  Home& home = HomeOf(entries);
  const fs::path journal = home.folder / "SAMPLE" / file_names::kRunningJournal;
  for (auto _ : run) {
    run.PauseTiming();
    fs::remove(journal);
    auto open = std::make_unique<OpenWindow>(home);
    if (!open->Ready()) return Fail(run, "the data set did not open");
    open->state.Options.WriteJournalOnClose = true;
    Ui().busy.clear();
    Ui().clock.start();
    run.ResumeTiming();
    {
      test::ModalAnswerer answerer([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
      });
      open->window->close();
    }
    run.PauseTiming();
    // The longest stretch of the close, once the first busy window was up,
    // with no busy window while the main window still stood.
    const double end = static_cast<double>(Ui().clock.nsecsElapsed()) / 1e6;
    Ui().clock.invalidate();
    double bare = 0;
    for (size_t i = 0; i < Ui().busy.size(); ++i) {
      if (Ui().busy[i].second) continue;
      const double until = i + 1 < Ui().busy.size() ? Ui().busy[i + 1].first : end;
      bare = std::max(bare, until - Ui().busy[i].first);
    }
    run.counters["bare_ms"] = bare;
    open->window.reset();
    engine::IsamStop();
    std::error_code code;
    const uintmax_t size = fs::file_size(journal, code);
    if (code || size < static_cast<uintmax_t>(entries) * 100)
      return Fail(run, "the running journal was not written whole");
    run.counters["journal_mb"] = static_cast<double>(size) / (1 << 20);
    open.reset();
    run.ResumeTiming();
  }
}

}  // namespace
}  // namespace quillo::journal_bench

int main(int argc, char** argv) {
  using namespace quillo::journal_bench;
  std::vector<int> sizes = {100000, 1000000};
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      sizes = quillo::bench::SizesFromList(arg.substr(8));
    } else if (arg.rfind("--dir=", 0) == 0) {
      g_dir = arg.substr(6);
    } else if (arg.rfind("--public-data=", 0) == 0) {
      g_public_data = arg.substr(14);
    } else {
      rest.push_back(argv[i]);
    }
  }
  const fs::path screen = quillo::bench::UseOffscreenScreen(g_dir, "journal");
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  app.setApplicationName("Quillo");

  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  using Bench = void (*)(benchmark::State&, int);
  const std::vector<std::tuple<const char*, Bench, int>> works = {
      {"journal_names", [](benchmark::State& run, int n) { NamesBench(run, n, false); }, 0},
      {"journal_names_entry_by_entry",
       [](benchmark::State& run, int n) { NamesBench(run, n, true); }, 1},
      {"renumber_window_shows",
       [](benchmark::State& run, int n) {
         WindowShowsBench<quillo::TReNumberForm>(run, n, "RenumberMasterChecklist1", false);
       },
       3},
      {"update_window_shows",
       [](benchmark::State& run, int n) {
         WindowShowsBench<quillo::TUpdateForm>(run, n, "UpdateMaster", true);
       },
       3},
      {"journal_window_shows",
       [](benchmark::State& run, int n) { JournalWindowBench(run, n, false); }, 3},
      {"journal_window_closes",
       [](benchmark::State& run, int n) { JournalWindowBench(run, n, true); }, 3},
      {"close_writes_running_journal", CloseWritesJournalBench, 1},
  };
  for (int size : sizes) {
    for (const auto& [name, bench, iterations] : works) {
      auto* registered = benchmark::RegisterBenchmark(
          (std::string(name) + "/" + std::to_string(size)).c_str(),
          [bench = bench, size](benchmark::State& run) { bench(run, size); });
      registered->Unit(benchmark::kMillisecond);
      if (iterations > 0) registered->Iterations(iterations);
      if (std::string(name).find("_window_") != std::string::npos)
        registered->UseManualTime();
      else
        registered->UseRealTime();
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code code;
  if (!screen.empty()) fs::remove(screen, code);
  quillo::engine::IsamStop();
  return 0;
}
