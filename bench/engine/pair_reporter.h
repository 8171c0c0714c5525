#pragma once
// Prints Google Benchmark's usual lines, then one table that sets each
// workload's engine figure beside every SQLite configuration: time per
// operation, how many times faster the engine is than the fastest of them
// (round by round), the goal, and the peak memory of the engine and of the
// fastest. With several rounds every figure is
// the median of the rounds, the speed-up the median of the rounds' speed-ups
// with their lowest and highest beside it.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace quillo::bench {

class PairReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Figure {
    double seconds = 0;  // real time per operation
    double peak_kb = -1;
    double mapped_kb = -1;
    double file_bytes = -1;
    std::string error;
  };
  // workload -> store -> round -> figure; names are "workload/store" or
  // "workload/store/round".
  std::map<std::string, std::map<std::string, std::map<int, Figure>>> figures_;
};

// The speed the engine should reach against SQLite for a workload: 1.5 times
// for bulk adding, species lookups and whole-index walks, else at least equal.
double GoalFor(const std::string& workload);

}  // namespace quillo::bench
