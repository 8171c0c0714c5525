// The handheld import of a converted file of 10,000, 100,000 and 200,000
// species rows, each ticked on all three outings (three sightings a row),
// parsed, checked and written in one open of the sighting file. The rows
// name the master checklist's 10,000 species in turn, so the longer files
// name each species many times, as a file of many outings' rows would.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/rules/place_levels.h"
#include "core/rules/taxon_lists.h"
#include "engine/isam.h"
#include "exchange/palm_exchange.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kSpecies = 10000;

// Yes to every question. With `cancel_writing`, Cancel is pressed once the
// meter of the writing (the second offer of Cancel) is all but full: the
// records written must be taken out again, the dearest moment to cancel.
class QuietUi : public UiServices {
 public:
  bool cancel_writing = false;

 protected:
  void PresentMessage(const std::string&) override {}
  void PresentInfo(const std::string&) override {}
  bool PresentConfirm(const std::string&, bool) override { return true; }
  void PresentAttention(const std::string&) override {}
  int PresentChoice(ChoiceSetup&) override { return 1; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int percent) override { percent_ = percent; }
  void PresentCancel(bool offered) override {
    if (offered) ++offers_;
  }
  bool PollCancel() override { return cancel_writing && offers_ == 2 && percent_ >= 99; }

 private:
  int percent_ = 0;
  int offers_ = 0;
};

class NoNations : public NationPicker {
 public:
  bool SelectNation(std::string&, std::string& code, std::string&) override {
    code = "..";
    return false;
  }
  bool OpenNotice(const std::string&) override { return false; }
};

fs::path WorkFolder() {
  static const fs::path folder =
      fs::temp_directory_path() / ("quillo_palm_bench_" + std::to_string(::getpid()));
  return folder;
}

// Every place slot filled with a unique name under a place of the level
// above; the nations are in the nation table.
void MakeDataSet(AppState& state, UiServices& ui, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  state.DataDir = folder;
  state.ProgDir = folder;
  state.DataSetName = "BENCH";
  for (int level = 1; level <= kPlaceLevels; ++level)
    for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
      PlaceRecType& place = state.Places[slot];
      place = EmptyPlace();
      place.place_number = static_cast<int16_t>(slot);
      place.name = "Place " + std::to_string(slot);
      if (level < 6) place.parent = static_cast<int16_t>(LevelFirstSlot(level + 1) + slot % 40);
    }
  for (int k = 0; k < 40; ++k) {
    NationRecType nation;
    nation.code = k == 0 ? "US" : "N" + std::to_string(k % 10);
    nation.name = "Place " + std::to_string(LevelFirstSlot(5) + k);
    state.NationTable.push_back(nation);
  }
  int line = 0;
  for (int k = 1; k <= kSpecies; ++k) {
    if (k % 50 == 1) {
      MasterRecType family;
      family.english_name = "Family " + std::to_string(k / 50);
      family.genus = "ORDER";
      family.epithet = "FAMILY";
      state.WorldList.Append(family, static_cast<int16_t>(++line));
    }
    MasterRecType species;
    species.species_number = static_cast<int16_t>(k);
    species.english_name = "Species " + std::to_string(k);
    species.genus = "Genus";
    species.epithet = "epithet";
    state.WorldList.Append(species, static_cast<int16_t>(++line));
  }
  SetWorldMode(state);
  RefreshCounts(state);
  SightingFile sightings(ui, (folder / "SIGHTING").string());
  sightings.CreateSightingFile();
}

std::string Row(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? ",\"" : "\"") + fields[i] + "\"";
  return line + "\r\n";
}

fs::path WriteConvertedFile(const fs::path& folder, int rows) {
  std::string text =
      Row({" 1", " 2", " 3", "   Species", " Comment 1", " Comment 2", " Comment 3", "Date 1",
           "Date 2", "Date 3", "Place 1", "Place 2", "Place 3", "Code", "Seq"});
  text += Row({"1", "0", "0", "!!! FIRST OUTING INFO", "Morning, lake", "####", "####", "5/14/2005",
               "####", "####", "Place 5", "####", "####", "credit", "1"});
  text += Row({"0", "1", "0", "!!! SECOND OUTING INFO", "####", " ", "####", "####", "5/15/2005",
               "####", "####", "Place 77 %77", "####", "BENCH", "2"});
  text += Row({"0", "0", "1", "!!! THIRD OUTING INFO", "####", "####", " ", "####", "####",
               "5/16/2005", "####", "####", "Place 400", "area", "3"});
  for (int row = 1; row <= rows; ++row) {
    const int k = (row - 1) % kSpecies + 1;
    if (k % 50 == 1)
      text += Row({"0", "0", "0", "**Family", "", "", "", "", "", "", " ", " ", " ", " ", "9"});
    text += Row({"1", "1", "1", "'' Species " + std::to_string(k), "2, in reeds", "", "1,250 over",
                 "", k % 7 == 0 ? "5/17/2005" : "", "", k % 5 == 0 ? "Place 9" : " ", " ", " ",
                 "type", std::to_string(200 + k)});
  }
  const fs::path file = folder / "BIRDS.CSV";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  return file;
}

// The import whole, or (`cancel`) cancelled at the end of its writing, when
// every record written is taken out again.
void RunImport(benchmark::State& run, bool cancel) {
  const int rows = static_cast<int>(run.range(0));
  engine::IsamStart(0, 24);
  size_t written = 0;
  for (auto _ : run) {
    run.PauseTiming();
    auto state = std::make_unique<AppState>();
    QuietUi ui;
    ui.cancel_writing = cancel;
    NoNations nations;
    MakeDataSet(*state, ui, WorkFolder());
    const fs::path csv = WriteConvertedFile(WorkFolder(), rows);
    SightingFile sightings(ui, (WorkFolder() / "SIGHTING").string());
    PalmHooks hooks;
    hooks.sightings = &sightings;
    hooks.nations = &nations;
    PalmExchange palm(*state, ui, hooks);
    run.ResumeTiming();
    palm.ImportPalmData(csv);
    written = state->Journal.size();
    if (cancel) {
      run.PauseTiming();
      // What the cancelled import left in the file.
      if (sightings.OpenSF())
        written += static_cast<size_t>(engine::UsedRecs(sightings.SightFile()));
      sightings.CloseSF();
      run.ResumeTiming();
    }
  }
  engine::IsamStop();
  fs::remove_all(WorkFolder());
  run.counters["sightings"] = static_cast<double>(written);
  run.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(run.iterations()),
                         benchmark::Counter::kIsRate);
  if (written != (cancel ? 0 : 3 * static_cast<size_t>(rows)))
    run.SkipWithError(cancel ? "the cancelled import left records"
                             : "not every sighting was written");
}

void BM_PalmImport(benchmark::State& run) {
  RunImport(run, false);
}
BENCHMARK(BM_PalmImport)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PalmImportCancelledAfterWriting(benchmark::State& run) {
  RunImport(run, true);
}
BENCHMARK(BM_PalmImportCancelledAfterWriting)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace quillo
