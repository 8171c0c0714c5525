// Certification, the mass place change and the nation / continent scan over
// 100,000 sightings, from the last question to the indexes up to date (the
// copies and the marker included, the marks not).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "bench/support/silent_ui.h"
#include "checklists/continent_scan.h"
#include "checklists/data_set_certify.h"
#include "checklists/mass_place_change.h"
#include "core/rules/regions.h"
#include "core/rules/taxon_lists.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// There are 2,000 species numbered 3 to 6,000. kInvalid of 1,000 means one sighting in 100,000 /
// 1,000 = 100 gets a number no species carries.
constexpr int kSpecies = 2000;
constexpr int kSightings = 100000;
constexpr int kInvalid = 1000;
constexpr int kNations = 20;
constexpr int kSites = 400;
// Candidates for the nations; those the region table places are used.
constexpr const char* kCodes[] = {"KE", "MX", "CA", "FR", "GM", "BR", "AR", "AS", "IN", "CH",
                                  "PE", "CO", "EC", "TZ", "IT", "NZ", "US", "EG", "NO", "SW",
                                  "FI", "PL", "CU", "CR", "GT", "VE", "CI", "BL", "UG", "ET"};

using quillo::bench::SilentUi;

// This picker answers every nation question with ".." and false, and every notice with false, so
// no window is needed.
class NoPicker : public NationPicker {
 public:
  bool SelectNation(std::string&, std::string& code, std::string&) override {
    code = "..";
    return false;
  }
  bool OpenNotice(const std::string&) override { return false; }
};

// The slot is both the index into Places and the place number.
void Place(AppState& state, int slot, const std::string& name, int parent) {
  PlaceRecType place;
  place.place_number = static_cast<int16_t>(slot);
  place.name = name;
  place.parent = static_cast<int16_t>(parent);
  state.Places[static_cast<size_t>(slot)] = place;
}

// Each benchmark builds its own fixture: 20 nations, 400 sites under them, and 100,000 sightings.
struct Data {
  AppState state;
  SilentUi ui;
  NoPicker picker;
  fs::path folder, kept;
  std::unique_ptr<SightingFile> sightings;

  // `invalid`: that many sightings name no species; `stale`: every nation
  // code and region set is left empty for the scan to fill.
  explicit Data(bool invalid) {
    // The suffix keeps the folder of a set with invalid sightings apart from that of a set without
    // them.
    folder = fs::temp_directory_path() /
             ("quillo_sighting_bench_" + std::to_string(::getpid()) + (invalid ? "_i" : "_v"));
    kept = folder / "kept";
    fs::create_directories(kept);
    state.DataDir = folder;
    engine::IsamStart(0, 64);
    for (int i = 1; i <= kSpecies; ++i) {
      MasterRecType species;
      species.species_number = static_cast<int16_t>(i * 3);
      species.english_name = "Bird " + std::to_string(i);
      state.WorldList.Append(species, static_cast<int16_t>(i));
    }
    SetWorldMode(state);
    int n = 0;
    for (const char* code : kCodes) {
      // Codes that RegionSetOf places nowhere are skipped, and after 20 nations the rest are too.
      // The nations take slots 1801 upward.
      if (n == kNations || RegionSetOf(code, "", kNoDir) == 0) continue;
      NationRecType nation;
      nation.code = code;
      nation.name = std::string("Nation ") + code;
      state.NationTable.push_back(nation);
      Place(state, 1801 + n++, nation.name, 0);
    }
    for (int s = 1; s <= kSites; ++s)
      Place(state, s, "Site " + std::to_string(s), 1801 + s % kNations);
    Place(state, 2251, "Africa", 0);
    sightings = std::make_unique<SightingFile>(ui, (folder / "SIGHTING").string());
    sightings->CreateSightingFile();
    std::mt19937 random(7);
    std::vector<SightingRecType> records;
    for (int i = 0; i < kSightings; ++i) {
      SightingRecType record;
      record.species = static_cast<int16_t>(3 * (1 + random() % kSpecies));
      // Matches for i = 0, 100, … 99,900: 1,000 sightings. 30,001 is above 6,000, the largest
      // species number.
      if (invalid && i % (kSightings / kInvalid) == 0) record.species = 30001;
      // One sighting in ten at site 1, the mass place change's.
      record.place = static_cast<int16_t>(i % 10 == 0 ? 1 : 2 + random() % (kSites - 1));
      record.date = 760101 + static_cast<int32_t>(random() % 28);
      record.comment = "seen well";
      records.push_back(record);
    }
    std::vector<int32_t> refs;
    // All 100,000 records go in through one batched call.
    sightings->BeginSightingAdds();
    sightings->AddOpenSightingRecords(records, refs);
    sightings->CloseSF();
    // Only the data and index files are kept. The master lives in memory.
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"})
      fs::copy_file(folder / name, kept / name, fs::copy_options::overwrite_existing);
  }
  ~Data() {
    sightings.reset();
    engine::IsamStop();
    std::error_code code;
    fs::remove_all(folder, code);
  }
  void Restore() {
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"})
      fs::copy_file(kept / name, folder / name, fs::copy_options::overwrite_existing);
    // The certification leaves these two files behind. They are removed, if present, so every run
    // starts without them.
    for (const char* name : {"SIGHTING.CRT", "EXCEPT.ION"}) fs::remove(folder / name);
  }
};

void BM_Certify100000With1000Invalid(benchmark::State& run) {
  Data data(true);
  for (auto _ : run) {
    run.PauseTiming();
    data.Restore();
    run.ResumeTiming();
    // On failure the quiet interface's last message is reported and the loop stops.
    if (!CertifyDataSet(data.state, data.ui, *data.sightings)) {
      run.SkipWithError(("certify failed: " + data.ui.last).c_str());
      break;
    }
  }
}
BENCHMARK(BM_Certify100000With1000Invalid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MassPlaceChange10000Of100000(benchmark::State& run) {
  Data data(false);
  MassPlaceChoice choice;
  // Every site-1 sighting moves to site 2 with the key word "moved". That should be 100,000 / 10 =
  // 10,000 records, the check below.
  choice.SwapCurrentPlace = 1;
  choice.SwapNewPlace = 2;
  choice.SwapNewKeyWord = PadKeyWord("moved");
  for (auto _ : run) {
    run.PauseTiming();
    data.Restore();
    run.ResumeTiming();
    const MassPlaceResult result =
        RunMassPlaceChange(data.state, data.ui, *data.sightings, data.picker, choice);
    if (!result.done || result.modified != kSightings / 10) {
      run.SkipWithError(("nothing moved: " + data.ui.last).c_str());
      break;
    }
  }
}
BENCHMARK(BM_MassPlaceChange10000Of100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ContinentScan100000AllChanged(benchmark::State& run) {
  Data data(false);
  for (auto _ : run) {
    run.PauseTiming();
    data.Restore();
    run.ResumeTiming();
    const ScanResult result = ScanForConts(data.state, data.ui, *data.sightings);
    // The run counts only if the scan finishes and changes all 100,000 sightings.
    if (!result.completed || result.changed != kSightings) {
      run.SkipWithError(("scan failed: " + data.ui.last).c_str());
      break;
    }
  }
}
BENCHMARK(BM_ContinentScan100000AllChanged)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo
