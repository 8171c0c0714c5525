// Lifting a version 5 data set of 100,000 sightings into an empty current
// data set: reading and checking the old files, the pre-scan of the comment
// numbers, every conversion and the new sighting file with its three
// indexes, then the swap.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/text/bytes.h"
#include "core/ui/ui_services.h"
#include "engine/isam.h"
#include "tools/lifton/data_set_lift_run.h"

namespace {
namespace fs = std::filesystem;
using namespace quillo;

// Answers every confirmation no, gives -1 for every choice, refuses every retry and shows nothing.
class QuietUi : public UiServices {
 protected:
  void PresentMessage(const std::string&) override {}
  void PresentInfo(const std::string&) override {}
  bool PresentConfirm(const std::string&, bool) override { return false; }
  void PresentAttention(const std::string&) override {}
  int PresentChoice(ChoiceSetup&) override { return -1; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}
};

// Binary mode writes the bytes unchanged, including the NULs the record layouts contain.
void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A version 5 set: 2350 place slots, `count` sightings in date order with
// the comments birders write, a few deleted records on the free chain.
void MakeVersion5Set(const fs::path& folder, int count) {
  // The files are 600,000 filler bytes for MASTER.QLO, 2350 place slots of 27 bytes, and a
  // sighting file of 76-byte records.
  fs::create_directories(folder);
  Write(folder / "MASTER.QLO", std::string(600000, 'm'));
  std::string places(2350 * 27, '\0');
  // Only the first 400 slots are filled: a slot number at offset 0 and a name at offset 6 with
  // room for 18.
  for (int slot = 1; slot <= 400; ++slot) {
    auto* p = reinterpret_cast<uint8_t*>(places.data()) + (slot - 1) * 27;
    PutI16(p, static_cast<int16_t>(slot));
    PutShortString(p + 6, 18, "Place " + std::to_string(slot));
  }
  Write(folder / "PLACES.QLO", places);
  const char* comments[] = {
      "12 Mallards", "Pair at the feeder", "1,250 over the lake", "", "3 juveniles", "Singing male",
      "0 seen",      "45 in the field"};
  // The fixed seed makes every run of the bench lift the same data.
  std::mt19937 random(5);
  // Record 0 is a 76-byte header; the sightings follow it, giving (count + 1) * 76 bytes in all.
  std::string sightings(76, '\0');
  sightings.reserve(static_cast<size_t>(count + 1) * 76);
  auto* header = reinterpret_cast<uint8_t*>(sightings.data());
  PutI32(header, -1);
  // Offset 8 holds the record count and offset 12 the record length.
  PutI32(header + 8, count);
  PutI32(header + 12, 76);
  header[16] = 3;
  uint8_t record[76];
  for (int i = 0; i < count; ++i) {
    std::memset(record, 0, sizeof record);
    PutI16(record + 4, static_cast<int16_t>(1 + random() % 3000));
    // The value at offset 10 rises by one every 30 records and wraps after 9000 steps.
    PutI32(record + 10, 700101 + (i / 30) % 9000);
    // The place number is in 1..400, so it always names a filled slot.
    PutI16(record + 14, static_cast<int16_t>(1 + random() % 400));
    PutShortString(record + 16, 2, "US");
    // Comments come from the eight samples, which include an empty one, numbers with commas, and
    // numbers followed by text, for the comment pre-scan.
    PutShortString(record + 27, 48, comments[random() % 8]);
    sightings.append(reinterpret_cast<char*>(record), sizeof record);
  }
  Write(folder / "SIGHTING.DAT", sightings);
  Write(folder / "TRIPS.QLO", std::string(195 * 200, '\0'));
}

// The old set is built once, outside the timed loop. Each iteration lifts it into a new empty
// folder.
void BM_LiftVersion5Set(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  char pattern[] = "/tmp/lifton-bench-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  MakeVersion5Set(root / "OLD5", count);
  // The engine is started once for all iterations and stopped after the loop.
  engine::IsamStart(0, 24);
  QuietUi ui;
  int run = 0;
  for (auto _ : state) {
    // A new folder name for each run (SET0, SET1, ...), so no run lifts onto the result of an
    // earlier one.
    const fs::path set = root / ("SET" + std::to_string(run++));
    fs::create_directories(set);
    lifton::DataSetLiftRun lift(ui, set, root / "OLD5");
    if (!lift.ReadOldSet()) state.SkipWithError(lift.Error().c_str());
    // Runs between reading and staging, so the staging step has the pre-scanned comment numbers.
    lift.ScanCommentQuantities();
    // Swap is called only when Stage succeeded.
    if (!lift.Stage({true, true}) || !lift.Swap()) state.SkipWithError(lift.Error().c_str());
  }
  engine::IsamStop();
  fs::remove_all(root);
  state.counters["sightings"] = count;
}
// Three lifts of 100,000 sightings, reported in milliseconds.
BENCHMARK(BM_LiftVersion5Set)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
