// The whole check of a sighting file (every record read once, the three
// indexes walked once) at 100,000 and 1,000,000 sightings, and the data set's
// sighting-file opening that makes it every time: with the files warm in the
// operating system's cache (a data set opened again, or right after the run
// that was cut) and dropped from it first (the first opening after a boot).
//
//   sighting_check_bench [--dir=FOLDER] [Google Benchmark flags]
//
// The files are made once per size in a new folder under $TMPDIR (or /tmp):
// the data file written whole, the indexes built by the engine's reindex.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/engine/bench_files.h"
#include "bench/engine/sighting_data.h"
#include "core/files/sighting_check.h"
#include "core/files/sighting_start.h"
#include "core/ui/ui_services.h"
#include "engine/isam.h"

namespace {

namespace fs = std::filesystem;
using namespace quillo;

class QuietUi : public UiServices {
 protected:
  void PresentMessage(const std::string&) override {}
  void PresentInfo(const std::string&) override {}
  bool PresentConfirm(const std::string&, bool) override { return true; }
  void PresentAttention(const std::string&) override {}
  int PresentChoice(ChoiceSetup&) override { return -1; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}
};

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

// "SIGHTING" of `count` sightings, made on first use.
std::string SightingFileOf(int count) {
  static std::map<int, std::string> made;
  if (auto at = made.find(count); at != made.end()) return at->second;
  const fs::path dir = Folder() / std::to_string(count);
  fs::create_directories(dir);
  const std::string name = (dir / "SIGHTING").string();
  {
    std::ofstream out(name + ".DAT", std::ios::binary | std::ios::trunc);
    std::string header(kSightingRecSize, '\0');
    auto put = [&](size_t at, int32_t value) {
      for (int i = 0; i < 4; ++i)
        header[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    put(0, -1);
    put(4, 0);
    put(8, count);
    put(12, static_cast<int32_t>(kSightingRecSize));
    header[16] = 3;
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    for (const bench::SightingRow& row : bench::MakeSightings(count)) {
      out.write(reinterpret_cast<const char*>(row.bytes.data()), kSightingRecSize);
    }
  }
  bool log_written = false;
  engine::ReindexIsamFile(
      name, 3, SightKeyDescr(), false,
      [](std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key) {
        BuildSightingKey(UnpackSighting(rec.data()), key_nr, key);
      },
      false, log_written);
  if (!engine::IsamOK) std::abort();
  made[count] = name;
  return name;
}

void BM_CheckWhole(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QuietUi ui;
  SightingFile sightings(ui, SightingFileOf(count));
  // One untimed pass: the file is warm, as after the run that was cut.
  sightings.OpenSF();
  CheckSightingFileWhole(sightings);
  sightings.CloseSF();
  for (auto _ : state) {
    if (!sightings.OpenSF()) state.SkipWithError("open refused");
    const SightingCheckResult result = CheckSightingFileWhole(sightings);
    sightings.CloseSF();
    if (!result.sound) state.SkipWithError(result.fault.c_str());
    benchmark::DoNotOptimize(result.records);
  }
  state.counters["sightings"] = count;
}
BENCHMARK(BM_CheckWhole)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The data set's sighting-file opening (DataInit): open, the whole check,
// close. Arg 1: the files are dropped from the operating system's cache
// before each run.
void BM_Opening(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool cold = state.range(1) != 0;
  QuietUi ui;
  SightingFile sightings(ui, SightingFileOf(count));
  AppState app;
  app.DataDir = fs::path(sightings.SightFileName()).parent_path();
  const std::vector<fs::path> files = {sightings.SightFileName() + ".DAT",
                                       sightings.SightFileName() + ".IX"};
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      bench::EvictFromCache(files);
      state.ResumeTiming();
    }
    if (DataInit(app, ui, sightings, DataInitHooks{}) != DataInitResult::kReady) {
      state.SkipWithError("opening failed");
    }
  }
  state.counters["sightings"] = count;
}
BENCHMARK(BM_Opening)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The open and close alone, as the opening was before it checked every time.
void BM_OpenClose(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QuietUi ui;
  SightingFile sightings(ui, SightingFileOf(count));
  for (auto _ : state) {
    if (!sightings.OpenSF() || !sightings.CloseSF()) state.SkipWithError("open refused");
  }
  state.counters["sightings"] = count;
}
BENCHMARK(BM_OpenClose)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--dir=", 0) == 0) dir = arg.substr(6);
  }
  const char* tmp = std::getenv("TMPDIR");
  Folder() = dir.empty() ? fs::path(tmp ? tmp : "/tmp") /
                               ("sighting_check_bench." + std::to_string(::getpid()))
                         : fs::path(dir);
  if (engine::IsamStart(0, 24) == 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  engine::IsamStop();
  if (dir.empty()) fs::remove_all(Folder());
  return 0;
}
