// Renumbering and updating the master checklist of 10,000 species over
// 100,000 sightings, from the last question to the indexes rebuilt: the
// checks, the copies, the new master, the rewrite of every sighting, the
// swap and the index rebuild (the marks are not part of it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bench/support/silent_ui.h"
#include "checklists/master_renumber.h"
#include "checklists/master_update.h"
#include "core/files/master_file.h"
#include "core/files/sighting_start.h"
#include "core/rules/taxon_lists.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The master numbers run 3, 6, … 30,000 and the update numbers 2, 4, … 20,000. The largest,
// 30,000, still fits the int16_t species number.
constexpr int kSpecies = 10000;
constexpr int kSightings = 100000;

using quillo::bench::SilentUi;

// One fixture serves both benchmarks. It holds the master, its update file and the sighting file,
// and keeps a copy of each in "kept" so that Restore can undo a run.
struct Data {
  AppState state;
  SilentUi ui;
  fs::path folder, kept;
  std::unique_ptr<SightingFile> sightings;

  Data() {
    folder = fs::temp_directory_path() / ("quillo_maintenance_bench_" + std::to_string(::getpid()));
    kept = folder / "kept";
    fs::create_directories(kept);
    state.DataDir = folder;
    engine::IsamStart(0, 64);
    SpeciesList update;
    for (int i = 1; i <= kSpecies; ++i) {
      MasterRecType species;
      // The same name gets i * 3 in the master and i * 2 in the update. Since i * 3 never equals i
      // * 2 for i of 1 or more, every species changes number.
      species.species_number = static_cast<int16_t>(i * 3);
      species.english_name = "Bird " + std::to_string(i);
      species.aba_species = i % 4 == 0;
      state.WorldList.Append(species, static_cast<int16_t>(i));
      species.species_number = static_cast<int16_t>(i * 2);
      update.Append(species, static_cast<int16_t>(i));
    }
    SetWorldMode(state);
    std::string error;
    // The error text is not checked here.
    WriteMasterFile(folder, state.WorldList, &error);
    std::ofstream(folder / "MASTER.UPD", std::ios::binary) << MasterFileBytes(update);
    sightings = std::make_unique<SightingFile>(ui, (folder / "SIGHTING").string());
    sightings->CreateSightingFile();
    sightings->BeginSightingAdds();
    // The fixed seed gives the same 100,000 sightings on every build of the fixture.
    std::mt19937 random(7);
    for (int i = 0; i < kSightings; ++i) {
      SightingRecType record;
      // The species is always a master number from 3 to 30,000, so every sighting must be
      // rewritten by a renumber or an update.
      record.species = static_cast<int16_t>(3 * (1 + random() % kSpecies));
      record.place = static_cast<int16_t>(1 + random() % 400);
      record.date = 760101 + static_cast<int32_t>(random() % 28);
      int32_t ref = 0;
      sightings->AddOpenSightingRecord(record, ref);
    }
    sightings->CloseSF();
    // The copies are taken after CloseSF, so the kept files are the finished ones.
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX", "MASTER.QLO", "MASTER.UPD"})
      fs::copy_file(folder / name, kept / name, fs::copy_options::overwrite_existing);
  }
  // The sighting file is released before the engine is stopped.
  ~Data() {
    sightings.reset();
    engine::IsamStop();
    std::error_code code;
    fs::remove_all(folder, code);
  }
  // Each run rewrites these files and removes nothing it made, so all four go back and the marker
  // left by the last run is dropped.
  void Restore() {
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX", "MASTER.QLO", "MASTER.UPD"})
      fs::copy_file(kept / name, folder / name, fs::copy_options::overwrite_existing);
    fs::remove(folder / "REBUILD.NOW");
    // The lists as loaded from the kept master.
    LoadMaster(state, ui);
  }
};

// The fixture is built once, on first use, and reused by both benchmarks. Restore resets it
// between runs.
Data& Shared() {
  static Data data;
  return data;
}

void BM_RenumberToIndexesRebuilt(benchmark::State& run) {
  Data& data = Shared();
  for (auto _ : run) {
    // The restore and reload stay outside the measured time.
    run.PauseTiming();
    data.Restore();
    run.ResumeTiming();
    RenumberPlan plan = PlanRenumber(data.state, *data.sightings);
    SpeciesRewrite rewrite;
    rewrite.operation = MaintenanceOperation::kRenumber;
    rewrite.new_numbers = plan.new_numbers;
    rewrite.master_bytes = RenumberedMasterBytes(data.state, plan.new_numbers);
    if (RunSpeciesRewrite(data.state, data.ui, *data.sightings, rewrite) != RewriteOutcome::kDone)
      run.SkipWithError("renumbering failed");
    // The lists in memory take the new numbers before the indexes are rebuilt from the rewritten
    // sightings.
    ApplyNewNumbers(data.state, plan.new_numbers);
    RebuildSightingIndexes(data.state, data.ui, *data.sightings);
  }
}
BENCHMARK(BM_RenumberToIndexesRebuilt)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdateToIndexesRebuilt(benchmark::State& run) {
  Data& data = Shared();
  for (auto _ : run) {
    run.PauseTiming();
    data.Restore();
    run.ResumeTiming();
    // The update's bytes come from the plan, where the renumber builds them from the state and the
    // new numbers.
    UpdatePlan plan = PlanUpdate(data.state, *data.sightings);
    if (!plan.allowed) run.SkipWithError("update refused");
    SpeciesRewrite rewrite;
    rewrite.operation = MaintenanceOperation::kUpdate;
    rewrite.new_numbers = plan.new_numbers;
    rewrite.master_bytes = plan.master_bytes;
    if (RunSpeciesRewrite(data.state, data.ui, *data.sightings, rewrite) != RewriteOutcome::kDone)
      run.SkipWithError("update failed");
    // What the next opening does with "REBUILD.NOW".
    RebuildSightingIndexes(data.state, data.ui, *data.sightings);
  }
}
BENCHMARK(BM_UpdateToIndexesRebuilt)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo
