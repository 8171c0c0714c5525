// The eBird upload of 100,000 listed records: reading them from the
// sighting file, the staging file and check listing, the sort and the text
// files, split at 1,000,000 bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/support/silent_ui.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"
#include "engine/isam.h"
#include "exchange/ebird_upload.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using quillo::bench::SilentUi;

// 400 places under a few states, 300 species, 100,000 sightings over 90
// years; every tenth place tied to a hot spot.
struct DataSet {
  // A folder per process id, so two runs at once do not share files; the destructor removes it
  // whole.
  fs::path dir;
  AppState state;
  SilentUi ui;
  std::unique_ptr<SightingFile> file;
  // The record references returned as each sighting was added, in that order, handed to the export
  // as its listed records.
  std::vector<int32_t> records;
  std::vector<AssocRecType> associations;

  explicit DataSet(int count) {
    dir = fs::temp_directory_path() / ("ebird_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    state.DataDir = dir;
    for (auto& place : state.Places) place = EmptyPlace();
    // Places 1 to 400; every tenth (10, 20, ..., 400) gets an association, 40 in all; place 10 has
    // latitude "40.125" and longitude "-70.5".
    for (int n = 1; n <= 400; ++n) {
      auto& place = state.Places[static_cast<size_t>(n)];
      place.place_number = static_cast<int16_t>(n);
      place.name = "Site number " + std::to_string(n);
      if (n % 10 == 0) {
        AssocRecType assoc;
        assoc.place_number = place.place_number;
        assoc.place_name = place.name;
        assoc.location_id = "L" + std::to_string(n);
        assoc.hot_spot_name = "Hot spot " + std::to_string(n) + ", shore";
        assoc.latitude_text = std::to_string(40 + n % 10) + ".125";
        assoc.longitude_text = "-7" + std::to_string(n % 10) + ".5";
        associations.push_back(assoc);
      }
    }
    for (int s = 1; s <= 300; ++s) {
      MasterRecType record;
      record.species_number = static_cast<int16_t>(s);
      record.english_name = "Bird species " + std::to_string(s);
      record.genus = "Genus";
      record.epithet = "epithet";
      // MasterIndex maps each species number to what WorldList.Append returned for it.
      state.MasterIndex[static_cast<int16_t>(s)] =
          state.WorldList.Append(record, static_cast<int16_t>(s));
    }
    // The engine must be running before the sighting file is made; the destructor stops it only
    // after the file is released.
    engine::IsamStart(0, 24);
    file = std::make_unique<SightingFile>(ui, (dir / "SIGHTING").string());
    file->CreateSightingFile();
    file->BeginSightingAdds();
    static const char* nations[] = {"US", "CA", "RS", "MD", "UH", ".."};
    // For i = 1234: species 1 + 8638 % 300 = 239, place 1 + 49 % 400 = 50, date 1·10000 + (1 + 13
    // % 12)·100 + 1 + 1234 % 28 = 10203. Each 25 consecutive sightings share a place.
    for (int i = 0; i < count; ++i) {
      SightingRecType record;
      record.species = static_cast<int16_t>(1 + i * 7 % 300);
      record.place = static_cast<int16_t>(1 + i / 25 % 400);
      record.date = (i / 1000 % 90) * 10000 + (1 + i / 90 % 12) * 100 + 1 + i % 28;
      record.quantity = static_cast<uint16_t>(i % 9);
      record.nation = nations[record.place % 6];
      // Two records in three carry a comment with double quotes; the third has none.
      record.comment = i % 3 ? "seen well, \"calling\"" : "";
      int32_t ref = 0;
      file->AddOpenSightingRecord(record, ref);
      records.push_back(ref);
    }
    file->CloseSF();
  }
  ~DataSet() {
    // Releases the file while the engine is still running, before IsamStop.
    file.reset();
    engine::IsamStop();
    fs::remove_all(dir);
  }
};

void BM_EBirdExport(benchmark::State& run) {
  DataSet data(static_cast<int>(run.range(0)));
  EBirdExportOptions options;
  options.file = data.dir / "upload.csv";
  options.outing.all_species = true;
  size_t files = 0;
  for (auto _ : run) {
    EBirdExportResult result;
    if (!ExportEBird(data.state, data.ui, *data.file, data.records, data.associations, options,
                     result)) {
      run.SkipWithError("export failed");
      break;
    }
    // Keeps the count of output files from the last pass, reported with the record count after the
    // loop.
    files = result.files.size();
  }
  run.counters["files"] = static_cast<double>(files);
  run.counters["records"] = static_cast<double>(data.records.size());
}
BENCHMARK(BM_EBirdExport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillo
