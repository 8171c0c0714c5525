// The checklist work over a master checklist of 10,000 species: the nation
// checklist certification against 10,000 range records (with the plain
// search of every name for comparison), a region and a nation fill from the
// range data, and the seen marks of an area over 100,000 sightings.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unordered_set>

#include "bench/support/silent_ui.h"
#include "checklists/checklist_fills.h"
#include "checklists/nation_certify.h"
#include "checklists/range_data.h"
#include "core/rules/regions.h"
#include "core/rules/taxon_lists.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kSpecies = 10000;
constexpr int kSightings = 100000;

using quillo::bench::SilentUi;

// 10,000 species in families of 20 and range records of the same names in
// the same order, 2 % of each side missing from the other; each species
// occurs in three nations of the range nation array, which holds the African
// codes from row 2 on.
struct Data {
  AppState state;
  SilentUi ui;
  fs::path folder;

  Data() {
    folder = fs::temp_directory_path() / ("quillo_checklists_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    state.DataDir = folder;
    int position = 8;
    for (const std::string& code : RegionNationCodes(kAfrica))
      if (position < kRangeNationCodes) state.RangeNationCodes[++position] = code;
    int16_t line = 0;
    for (int i = 1; i <= kSpecies; ++i) {
      if (i % 20 == 1) {
        MasterRecType family;
        family.english_name = "Family " + std::to_string(i / 20);
        state.WorldList.Append(family, ++line);
      }
      MasterRecType species;
      species.species_number = static_cast<int16_t>(i);
      species.english_name = (i % 50 == 0 ? "Master Bird " : "Bird ") + std::to_string(i);
      species.genus = "Genus";
      species.epithet = "epithet";
      state.WorldList.Append(species, ++line);
      RangeNodeType range;
      range.english_name = (i % 50 == 25 ? "Range Bird " : "Bird ") + std::to_string(i);
      range.scientific_name = "Genus epithet";
      for (int k = 0; k < 3; ++k) {
        const int p = 9 + (i * 7 + k * 13) % 200;
        SetRangeCell(range.bitmap, (p - 1) / 8 + 1, (p - 1) % 8 + 1, true);
      }
      state.RangeList.push_back(range);
    }
    SetWorldMode(state);
  }
  ~Data() { fs::remove_all(folder); }
};

void BM_CertifyNationChecklists(benchmark::State& run) {
  Data data;
  for (auto _ : run) CertifyNationChecklists(data.state, data.ui, [](int) { return true; });
}
BENCHMARK(BM_CertifyNationChecklists)->Unit(benchmark::kMillisecond);

// The search of the other list for every name, both ways, as the reports
// were once made: only the comparisons, no files.
void BM_CertifyPlainSearchForComparison(benchmark::State& run) {
  Data data;
  for (auto _ : run) {
    long missing = 0;
    for (SpeciesNode* node = data.state.WorldList.head(); node; node = node->next) {
      if (node->record.IsFamily()) continue;
      bool found = false;
      for (const RangeNodeType& range : data.state.RangeList)
        if (range.english_name == node->record.english_name) {
          found = true;
          break;
        }
      missing += !found;
    }
    for (const RangeNodeType& range : data.state.RangeList) {
      bool found = false;
      for (SpeciesNode* node = data.state.WorldList.head(); node && !found; node = node->next)
        found = !node->record.IsFamily() && node->record.english_name == range.english_name;
      missing += !found;
    }
    benchmark::DoNotOptimize(missing);
  }
}
BENCHMARK(BM_CertifyPlainSearchForComparison)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RegionFill(benchmark::State& run) {
  Data data;
  for (auto _ : run) FillRegionFromRanges(data.state, data.ui, 5, 3);
}
BENCHMARK(BM_RegionFill)->Unit(benchmark::kMillisecond);

void BM_NationFill(benchmark::State& run) {
  Data data;
  for (auto _ : run) FillNationFromRanges(data.state, 3, 5, 2);
}
BENCHMARK(BM_NationFill)->Unit(benchmark::kMillisecond);

// 100,000 sightings over the 10,000 species, a fifth of them in the area.
void BM_SetAreaSighted100000Sightings(benchmark::State& run) {
  Data data;
  engine::IsamStart(0, 24);
  SightingFile sightings(data.ui, (data.folder / "SIGHTING").string());
  if (!sightings.CreateSightingFile() || !sightings.BeginSightingAdds()) {
    run.SkipWithError("sighting file");
    return;
  }
  for (int i = 0; i < kSightings; ++i) {
    SightingRecType record;
    record.species = static_cast<int16_t>(i % kSpecies + 1);
    record.place = 1;
    record.date = 760101 + i % 28;
    record.regions = i % 5 == 0 ? (ContSetType{1} << kCanada) : (ContSetType{1} << kAsia);
    int32_t ref = 0;
    sightings.AddOpenSightingRecord(record, ref);
  }
  sightings.CloseSF();
  for (auto _ : run) SetAreaSighted(data.state, data.ui, sightings, kCanada, 3);
  engine::IsamStop();
}
BENCHMARK(BM_SetAreaSighted100000Sightings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
