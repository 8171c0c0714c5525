// The resident memory of the record stream read into memory, through
// "Read Stream from File" as a user runs it on a stream file of 1,000,000
// records (183 MB): before, after one read, after two reads stopped
// part-way, after an appended read, after a read with Replace, and after
// five more reads with Replace. The figures are counters in MB (VmRSS; the
// program's code and libraries are in "before").
//
//   stream_memory_bench [--records=N] [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/engine/process_memory.h"
#include "bench/support/silent_ui.h"
#include "core/files/stream_record.h"
#include "core/rules/stream_list.h"
#include "exchange/stream_exchange.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

int g_records = 1000000;

// Answers each Append-or-Replace question from a queue and, while
// `stop_at` is set, presses the busy window's Cancel once the meter has
// reached that percent.
enum Choice { kNoQuestion = -1, kAppend = 0, kReplace = 1 };

class ReadingUi : public bench::SilentUi {
 public:
  std::deque<int> choices;  // kAppend or kReplace
  int stop_at = 0;
  int percent = 0;

 protected:
  int PresentChoice(ChoiceSetup&) override {
    if (choices.empty()) return -1;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
  }
  void PresentMeter(bool, int shown) override { percent = shown; }
  bool PollCancel() override { return stop_at != 0 && percent >= stop_at; }
};

fs::path WorkFolder() {
  static const fs::path folder = [] {
    fs::path made =
        fs::temp_directory_path() / ("quillo_stream_memory_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

// A stream file as another data set writes it: English names and places of
// the lengths real ones have, comments of 0 to 60 characters, no notes.
fs::path MakeStreamFile(int count) {
  const fs::path file = WorkFolder() / "MILLION.STR";
  std::ofstream out(file, std::ios::binary);
  std::mt19937 random(7);
  uint8_t packed[kStreamRecSize];
  for (int k = 1; k <= count; ++k) {
    StreamRecType record;
    const int species = 1 + static_cast<int>(random() % 10000);
    record.sighting.species = static_cast<int16_t>(species);
    record.sighting.place = static_cast<int16_t>(1 + random() % 450);
    record.sighting.date = static_cast<DateCodeType>(
        (random() % 100) * 10000 + (1 + random() % 12) * 100 + 1 + random() % 28);
    record.sighting.nation = "US";
    record.sighting.regions = 0x0Fu;
    record.sighting.comment = std::string(random() % 40, 'c') + " seen " + std::to_string(k);
    record.sighting.quantity = 1;
    record.species_name = "Long-tailed Species " + std::to_string(species);
    record.place_name = "County Park " + std::to_string(record.sighting.place);
    PackStreamRecord(record, packed);
    out.write(reinterpret_cast<const char*>(packed), kStreamRecSize);
  }
  return file;
}

double ResidentMb() {
  return static_cast<double>(bench::ResidentKb()) / 1024.0;
}

void BM_StreamReadMemory(benchmark::State& run) {
  const fs::path file = MakeStreamFile(g_records);
  const size_t records = static_cast<size_t>(g_records);
  for (auto _ : run) {
    AppState state;
    ReadingUi ui;
    state.DataDir = WorkFolder();
    auto read = [&](int choice, int stop_at = 0) {
      if (choice != kNoQuestion) ui.choices.push_back(choice);
      ui.stop_at = stop_at;
      ui.percent = 0;
      ReadStreamFromFile(state, ui, [&] { return file; });
      ui.stop_at = 0;
    };
    auto check = [&](size_t expected, const char* after) {
      if (state.Stream.records.size() != expected)
        run.SkipWithError((std::string("wrong record count after ") + after + ": " +
                           std::to_string(state.Stream.records.size()) + "; " + ui.last)
                              .c_str());
    };
    run.counters["before_mb"] = ResidentMb();
    read(kNoQuestion);
    check(records, "the first read");
    run.counters["first_read_mb"] = ResidentMb();
    // Stopped at about a third and at about two thirds (Append each time).
    read(kAppend, 33);
    read(kAppend, 66);
    check(records, "the stopped reads");
    run.counters["stopped_reads_mb"] = ResidentMb();
    read(kAppend);
    check(2 * records, "the appended read");
    run.counters["appended_mb"] = ResidentMb();
    read(kReplace);
    check(records, "the Replace");
    run.counters["replaced_mb"] = ResidentMb();
    for (int k = 0; k < 5; ++k) read(kReplace);
    check(records, "five reads");
    run.counters["five_reads_mb"] = ResidentMb();
    ClearStream(state);
    run.counters["cleared_mb"] = ResidentMb();
  }
  fs::remove_all(WorkFolder());
}
BENCHMARK(BM_StreamReadMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace quillo

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], "--records=", 10) == 0) {
      quillo::g_records = std::atoi(argv[k] + 10);
      for (int j = k; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --k;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
