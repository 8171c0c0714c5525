// The report engine at listing sizes users have: a 10,000-record listing
// with notes to PDF, a 1,000-page preview opening, the page file of a
// 4,000-page report with its time per page and peak memory, and the preview
// of a listing of 100,000 and 1,000,000 records beside the preview as it was
// made before (Qt's print preview widget, kept here only to compare).
// Run offscreen: QT_QPA_PLATFORM=offscreen ./print_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QThread>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>

#include "bench/support/silent_ui.h"
#include "core/io/file_names.h"
#include "core/ui/wait_stages.h"
#include "engine/isam.h"
#include "reports/page_file.h"
#include "reports/page_listing.h"
#include "reports/page_painter.h"
#include "reports/page_texts.h"
#include "reports/report_output.h"
#include "reports/report_text_files.h"
#include "reports/windows/page_view.h"
#include "reports/windows/preview_window.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using quillo::bench::SilentUi;

// A figure of /proc/self/status ("VmHWM:", "VmRSS:"), MiB.
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  return 0;
}

// Peak resident memory of the process so far (or since ResetPeak), MiB.
double PeakMiB() {
  return StatusMiB("VmHWM:");
}

// Starts the peak afresh from the memory resident now.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A data set of `count` sightings over a few species and places; every
// tenth has a five-line note.
struct ListingSet {
  explicit ListingSet(int count, bool with_notes = true) {
    dir = fs::temp_directory_path() / ("quillo_print_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    state.DataDir = dir;
    state.DataSetName = "BENCH";
    for (int slot = 1; slot <= kPlaceSlots; ++slot)
      state.Places[static_cast<size_t>(slot)] = EmptyPlace();
    state.Places[1].place_number = 1;
    state.Places[1].name = "Backyard";
    for (int i = 1; i <= 50; ++i) {
      MasterRecType r;
      r.species_number = static_cast<int16_t>(i);
      r.english_name = "Bird number " + std::to_string(i);
      r.genus = "Genus";
      r.epithet = "species";
      state.WorldList.Append(r, static_cast<int16_t>(i));
    }
    NoteFile notes(ui, dir);
    notes.CreateNoteFile();
    notes.OpenNoteFile();
    sightings = std::make_unique<SightingFile>(ui, (dir / file_names::kSightings).string());
    sightings->CreateSightingFile();
    sightings->BeginSightingAdds();
    for (int i = 0; i < count; ++i) {
      SightingRecType record;
      record.species = static_cast<int16_t>(1 + i % 50);
      record.place = 1;
      record.date = MakeDateRec(2000 + i % 25, 1 + i % 12, 1 + i % 28).date_code;
      record.nation = "US";
      record.comment = "A comment of some length for record " + std::to_string(i);
      if (with_notes && i % 10 == 0) {
        NoteRecType note;
        for (int k = 0; k < 5; ++k)
          note.lines[static_cast<size_t>(k)] =
              "A line of a field note, number " + std::to_string(k);
        notes.WriteFieldNote(note);
        record.note_number = note.number;
      }
      int32_t ref = 0;
      sightings->AddOpenSightingRecord(record, ref);
      records.push_back(ref);
    }
    sightings->CloseSF();
    notes.CloseNoteFile();
  }
  ~ListingSet() {
    sightings.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  SilentUi ui;
  AppState state;
  std::unique_ptr<SightingFile> sightings;
  std::vector<int32_t> records;
};

void BM_ListingWithNotesToPdf(benchmark::State& bench) {
  ListingSet set(static_cast<int>(bench.range(0)));
  ReportRun run;
  run.kind = kSightingRecords;
  run.opts.field_notes = true;
  run.count = static_cast<int32_t>(set.records.size());
  ReportInput input;
  input.sightings = set.sightings.get();
  input.records = &set.records;
  int pages = 0;
  for (auto _ : bench) {
    PdfPageSink sink(set.dir / "listing.pdf", "Quillo Listing");
    struct Counting : PageSink {
      PageSink* to;
      int* pages;
      bool Begin(double w, double h, std::string& e) override { return to->Begin(w, h, e); }
      bool Page(const PageImage& p, std::string& e) override {
        ++*pages;
        return to->Page(p, e);
      }
      bool Finish(std::string& e) override { return to->Finish(e); }
    } counting;
    counting.to = &sink;
    pages = 0;
    counting.pages = &pages;
    RunToSink(set.state, set.ui, run, input, "", counting, wait_stages::kPrintReport);
  }
  bench.counters["pages"] = pages;
  bench.counters["ms_per_page"] =
      benchmark::Counter(pages * static_cast<double>(bench.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  bench.counters["peak_MiB"] = PeakMiB();
  bench.counters["pdf_KiB"] = static_cast<double>(fs::file_size(set.dir / "listing.pdf")) / 1024;
}
BENCHMARK(BM_ListingWithNotesToPdf)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The text listing against a plain read of the same records by the same
// walk (each record read and unpacked, its name looked up), no notes.
void BM_ReadListingRecords(benchmark::State& bench) {
  ListingSet set(static_cast<int>(bench.range(0)), false);
  set.sightings->OpenSF();
  std::unordered_map<int16_t, const MasterRecType*> names;
  for (SpeciesNode* node = set.state.WorldList.head(); node; node = node->next)
    names[node->record.species_number] = &node->record;
  size_t total = 0;
  for (auto _ : bench) {
    std::array<uint8_t, kSightingRecSize> bytes{};
    for (int32_t ref : set.records) {
      engine::GetRec(set.sightings->SightFile(), ref, bytes);
      const SightingRecType rec = UnpackSighting(bytes.data());
      auto it = names.find(rec.species);
      total += rec.comment.size() + (it == names.end() ? 0 : it->second->english_name.size());
    }
  }
  benchmark::DoNotOptimize(total);
  set.sightings->CloseSF();
  bench.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ReadListingRecords)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ListingTextFile(benchmark::State& bench) {
  ListingSet set(static_cast<int>(bench.range(0)), false);
  set.sightings->OpenSF();
  ReportRun run;
  run.kind = kSightingRecords;
  run.opts.latin = true;
  run.count = static_cast<int32_t>(set.records.size());
  const fs::path file = set.dir / "listing.txt";
  for (auto _ : bench)
    WriteListingFile(set.state, set.ui, run, *set.sightings, set.records, nullptr, false, file);
  set.sightings->CloseSF();
  bench.counters["peak_MiB"] = PeakMiB();
  bench.counters["file_MiB"] = static_cast<double>(fs::file_size(file)) / (1024 * 1024);
}
BENCHMARK(BM_ListingTextFile)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A page file of `pages` pages of 56 lines each, from a text file read as
// the pages are made (as the duplicate list and the trip log print).
fs::path WritePageFile(int pages, int& made) {
  const fs::path dir =
      fs::temp_directory_path() / ("quillo_print_pages_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::ofstream text(dir / "LINES.TXT", std::ios::binary);
    for (int i = 0; i < pages * 56; ++i)
      text << "Line " << i << " of the report, with some words\r\n";
  }
  ReportRun run;
  run.kind = kDuplicateRecords;
  TextFilePages body(dir / "LINES.TXT", false);
  PageFileSink sink(dir / "RPTFILE.TMP");
  made = RunReport(run, body, PageSelection(), sink).pages_sent;
  return dir / "RPTFILE.TMP";
}

void BM_PageFile(benchmark::State& bench) {
  int made = 0;
  for (auto _ : bench) WritePageFile(static_cast<int>(bench.range(0)), made);
  bench.counters["pages"] = made;
  bench.counters["ms_per_page"] =
      benchmark::Counter(made * static_cast<double>(bench.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  bench.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PageFile)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Lets the windows work until `done` answers true.
template <typename Done>
void Until(Done done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!done()) QThread::usleep(200);
  }
}

void BM_PreviewOpens(benchmark::State& bench) {
  int made = 0;
  const fs::path file = WritePageFile(static_cast<int>(bench.range(0)), made);
  SilentUi ui;
  for (auto _ : bench) {
    TReportForm preview(ui, file);
    int drawn = 0;
    QObject::connect(preview.PreviewBox, &PageView::PageDrawn, [&](int page) { drawn = page; });
    preview.show();
    Until([&] { return drawn == 1; });
    if (preview.PageCount() != made) bench.SkipWithError("the preview lost pages");
  }
  bench.counters["pages"] = made;
  bench.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PreviewOpens)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A listing of every record of a data set of `records` sightings, run into
// the preview's page file as the program runs it; made once for each size.
struct ListingPages {
  fs::path file;
  int pages = 0;
  double run_seconds = 0;
};

const ListingPages& ListingPageFile(int records) {
  static std::map<int, ListingPages> made;
  static std::map<int, std::unique_ptr<ListingSet>> sets;
  if (auto found = made.find(records); found != made.end()) return found->second;
  auto& set = sets[records];
  set = std::make_unique<ListingSet>(records, false);
  ReportRun run;
  run.kind = kSightingRecords;
  run.count = records;
  ReportInput input;
  input.sightings = set->sightings.get();
  input.records = &set->records;
  ListingPages pages;
  pages.file = set->dir / file_names::kReportPageFile;
  const auto start = std::chrono::steady_clock::now();
  PageFileSink sink(pages.file);
  RunToSink(set->state, set->ui, run, input, "", sink, wait_stages::kPrintReport);
  pages.run_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PageFileReader reader;
  std::string error;
  if (reader.Open(pages.file, error)) pages.pages = reader.PageCount();
  return made[records] = pages;
}

// The preview as it was made before: Qt's print preview widget, whose
// paintRequested painted every page of the page file into the widget's own
// recording of each page before the first one showed.
class OldPreview {
 public:
  explicit OldPreview(const fs::path& file) {
    std::string error;
    reader_.Open(file, error);
    widget_.setViewMode(QPrintPreviewWidget::SinglePageView);
    widget_.resize(1280, 960);
    QObject::connect(&widget_, &QPrintPreviewWidget::paintRequested,
                     [this](QPrinter* printer) { PaintPages(printer); });
    view_ = widget_.findChild<QGraphicsView*>();
  }
  QPrintPreviewWidget& Widget() { return widget_; }
  QWidget* Viewport() const { return view_->viewport(); }

 private:
  void PaintPages(QPrinter* printer) {
    printer->setFullPage(true);
    const bool landscape = reader_.Width() > reader_.Height();
    const double w = landscape ? reader_.Height() : reader_.Width();
    const double h = landscape ? reader_.Width() : reader_.Height();
    printer->setPageLayout(QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Inch),
                                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0)));
    QPainter painter(printer);
    PageImage page;
    std::string error;
    for (int i = 0; i < reader_.PageCount(); ++i) {
      if (i > 0) printer->newPage();
      if (!reader_.ReadPage(i, page, error)) break;
      PaintPage(painter, page, printer->resolution());
    }
  }

  PageFileReader reader_;
  QPrintPreviewWidget widget_;
  QGraphicsView* view_ = nullptr;
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// From the end of the listing's run (its meter full) to the first page on
// screen, then to the last page on screen after End, and the most memory
// the preview took meanwhile over what the process held before it.
void ReportPreviewFigures(benchmark::State& bench, const ListingPages& pages, double first_ms,
                          double last_ms, double resident_before) {
  bench.counters["pages"] = pages.pages;
  bench.counters["run_s"] = pages.run_seconds;
  bench.counters["first_page_ms"] = first_ms;
  bench.counters["last_page_ms"] = last_ms;
  bench.counters["peak_MiB"] = PeakMiB();
  bench.counters["grew_MiB"] = PeakMiB() - resident_before;
}

void BM_ListingPreview(benchmark::State& bench) {
  const ListingPages& pages = ListingPageFile(static_cast<int>(bench.range(0)));
  SilentUi ui;
  double first_ms = 0, last_ms = 0, before = 0;
  for (auto _ : bench) {
    before = StatusMiB("VmRSS:");
    ResetPeak();
    QElapsedTimer clock;
    clock.start();
    // As the program opens it: the busy window's Cancel is asked (its input
    // let run) while the index of pages is read.
    TReportForm preview(ui, pages.file, nullptr, [] {
      QCoreApplication::processEvents();
      return false;
    });
    int drawn = 0;
    QObject::connect(preview.PreviewBox, &PageView::PageDrawn, [&](int page) { drawn = page; });
    preview.show();
    Until([&] { return drawn == 1; });
    first_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    preview.LastClick();
    Until([&] { return drawn == pages.pages; });
    last_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  }
  ReportPreviewFigures(bench, pages, first_ms, last_ms, before);
}
BENCHMARK(BM_ListingPreview)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ListingPreviewAsBefore(benchmark::State& bench) {
  const ListingPages& pages = ListingPageFile(static_cast<int>(bench.range(0)));
  double first_ms = 0, last_ms = 0, before = 0;
  for (auto _ : bench) {
    before = StatusMiB("VmRSS:");
    ResetPeak();
    QElapsedTimer clock;
    clock.start();
    OldPreview preview(pages.file);
    PaintCounter painted;
    preview.Viewport()->installEventFilter(&painted);
    preview.Widget().show();
    preview.Widget().fitInView();
    Until([&] { return painted.paints > 0; });
    first_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    const int before_turn = painted.paints;
    preview.Widget().setCurrentPage(preview.Widget().pageCount());
    Until([&] { return painted.paints > before_turn; });
    last_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (preview.Widget().pageCount() != pages.pages) bench.SkipWithError("pages lost");
  }
  ReportPreviewFigures(bench, pages, first_ms, last_ms, before);
}
BENCHMARK(BM_ListingPreviewAsBefore)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace quillo

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  quillo::engine::IsamStart(0, 24);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quillo::engine::IsamStop();
  return 0;
}
