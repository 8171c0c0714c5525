// The report engine at listing sizes users have: a 10,000-record listing
// with notes to PDF, a 1,000-page preview opening, and the page file of a
// 4,000-page report with its time per page and peak memory.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./print_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrintPreviewWidget>
#include <array>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "bench/support/silent_ui.h"
#include "core/io/file_names.h"
#include "engine/isam.h"
#include "reports/page_file.h"
#include "reports/page_listing.h"
#include "reports/page_painter.h"
#include "reports/page_texts.h"
#include "reports/report_output.h"
#include "reports/report_text_files.h"
#include "reports/windows/preview_window.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using quillo::bench::SilentUi;

// Peak resident memory of the process so far, MiB.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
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
    RunToSink(set.state, set.ui, run, input, "", counting);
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

void BM_PreviewOpens(benchmark::State& bench) {
  int made = 0;
  const fs::path file = WritePageFile(static_cast<int>(bench.range(0)), made);
  SilentUi ui;
  for (auto _ : bench) {
    TReportForm preview(ui, file);
    preview.PreviewBox->updatePreview();
    if (preview.PageCount() != made) bench.SkipWithError("the preview lost pages");
  }
  bench.counters["pages"] = made;
  bench.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_PreviewOpens)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
