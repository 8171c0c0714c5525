// The listing window's logic over a listing of every record of a sighting
// file of 1,000,000 records (LISTING_WINDOW_RECORDS overrides the count):
// each step reads at most the ten records it shows, whatever the listing's
// size, and closing lets the listing go without walking it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "core/files/sighting_file.h"
#include "core/rules/taxon_lists.h"
#include "core/ui/ui_services.h"
#include "engine/isam.h"
#include "reports/listing_window.h"
#include "reports/listings.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class YesUi : public UiServices {
 protected:
  void PresentMessage(const std::string&) override {}
  void PresentInfo(const std::string&) override {}
  bool PresentConfirm(const std::string&, bool) override { return true; }
  void PresentAttention(const std::string&) override {}
  int PresentChoice(ChoiceSetup&) override { return 0; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}
};

// A data set of 300 species at 400 places over 90 years, with the listing
// window showing every record in date order. Made once for all benchmarks.
struct ListedDataSet {
  fs::path dir;
  AppState state;
  YesUi ui;
  std::unique_ptr<Listings> listings;
  std::unique_ptr<ListingWindowLogic> logic;
  ListingResult shown;

  explicit ListedDataSet(int count) {
    dir = fs::temp_directory_path() / ("listing_window_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    state.DataDir = dir;
    for (auto& place : state.Places) place = EmptyPlace();
    for (int n = 1; n <= 400; ++n) {
      auto& place = state.Places[static_cast<size_t>(n)];
      place.place_number = static_cast<int16_t>(n);
      place.name = "Site number " + std::to_string(n);
    }
    for (int s = 1; s <= 300; ++s) {
      MasterRecType record;
      record.species_number = static_cast<int16_t>(s);
      record.english_name = "Bird species " + std::to_string(s);
      record.genus = "Genus";
      record.epithet = "epithet";
      state.MasterIndex[static_cast<int16_t>(s)] =
          state.WorldList.Append(record, static_cast<int16_t>(s));
    }
    SetWorldMode(state);
    engine::IsamStart(0, 24);
    {
      SightingFile file(ui, (dir / "SIGHTING").string());
      file.CreateSightingFile();
      file.BeginSightingAdds();
      std::vector<SightingRecType> block;
      std::vector<int32_t> refs;
      for (int i = 0; i < count; ++i) {
        SightingRecType record;
        record.species = static_cast<int16_t>(1 + i * 7 % 300);
        record.place = static_cast<int16_t>(1 + i / 25 % 400);
        record.date = (i / 1000 % 90) * 10000 + (1 + i / 90 % 12) * 100 + 1 + i % 28;
        record.quantity = 1;
        record.nation = "US";
        record.comment = "seen well";
        block.push_back(record);
        if (block.size() == 10000 || i + 1 == count) {
          file.AddOpenSightingRecords(block, refs);
          block.clear();
        }
      }
      file.CloseSF();
    }
    ListingHost host;
    host.ShowListing = [this](ListingResult result) {
      shown = result;
      logic->Show(std::move(result));
    };
    listings = std::make_unique<Listings>(state, ui, ListCriteriaHooks{}, host);
    logic = std::make_unique<ListingWindowLogic>(state, ui, *listings);
    state.ListSequence = kByDate;
    listings->BuildListing();
  }
  ~ListedDataSet() {
    logic.reset();
    listings.reset();
    engine::IsamStop();
    fs::remove_all(dir);
  }
  // Shows the listing again after a close.
  void Reopen() {
    ListingResult again = shown;
    state.ListingOpen = true;
    logic->Show(std::move(again));
  }
};

ListedDataSet& Data() {
  static const int count = [] {
    const char* text = std::getenv("LISTING_WINDOW_RECORDS");
    return text ? std::atoi(text) : 1000000;
  }();
  static ListedDataSet data(count);
  return data;
}

void Check(benchmark::State& run, const ListedDataSet& data) {
  if (!data.logic->IsOpen() || data.logic->ListingCount() != ListingWindowLogic::kSlots)
    run.SkipWithError("the listing window is not showing ten records");
}

// Page Down and Page Up in turn, from the middle.
void BM_PageMove(benchmark::State& run) {
  ListedDataSet& data = Data();
  data.logic->MoveTo(data.logic->SelectedCount() / 2);
  bool down = true;
  for (auto _ : run) {
    down ? data.logic->PageDown() : data.logic->PageUp();
    down = !down;
  }
  Check(run, data);
  run.counters["listed"] = static_cast<double>(data.logic->SelectedCount());
}
BENCHMARK(BM_PageMove)->Unit(benchmark::kMicrosecond);

// Ctrl+End: the last page, from the first (Ctrl+Home between, untimed).
void BM_CtrlEnd(benchmark::State& run) {
  ListedDataSet& data = Data();
  for (auto _ : run) {
    run.PauseTiming();
    data.logic->FirstPage();
    run.ResumeTiming();
    data.logic->LastPage();
  }
  Check(run, data);
}
BENCHMARK(BM_CtrlEnd)->Unit(benchmark::kMicrosecond);

// The thumb dragged to anywhere in the listing.
void BM_ThumbDrag(benchmark::State& run) {
  ListedDataSet& data = Data();
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> where(0, data.logic->SelectedCount() - 10);
  for (auto _ : run) data.logic->MoveTo(where(random));
  Check(run, data);
}
BENCHMARK(BM_ThumbDrag)->Unit(benchmark::kMicrosecond);

// Delete of the highlighted record with the window in the middle: the record
// and its keys leave the file, its number leaves the listing, ten are read.
void BM_DeleteInTheMiddle(benchmark::State& run) {
  ListedDataSet& data = Data();
  for (auto _ : run) {
    run.PauseTiming();
    data.logic->MoveTo(data.logic->SelectedCount() / 2);
    run.ResumeTiming();
    data.logic->Delete();
  }
  Check(run, data);
  run.counters["listed"] = static_cast<double>(data.logic->SelectedCount());
}
BENCHMARK(BM_DeleteInTheMiddle)->Unit(benchmark::kMicrosecond)->Iterations(50);

// Close with nothing changed in the file since the listing was shown (no
// mark recomputation); the listing is shown again before each, untimed.
void BM_CloseWithoutMarkRecompute(benchmark::State& run) {
  ListedDataSet& data = Data();
  for (auto _ : run) {
    run.PauseTiming();
    if (data.logic->IsOpen()) data.logic->Close();
    data.Reopen();
    if (data.logic->MarksNeedRecompute()) run.SkipWithError("the marks would be recomputed");
    run.ResumeTiming();
    data.logic->Close();
  }
  data.Reopen();
  Check(run, data);
}
BENCHMARK(BM_CloseWithoutMarkRecompute)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quillo
