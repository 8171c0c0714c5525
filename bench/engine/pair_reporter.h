#pragma once
// Prints Google Benchmark's usual lines, then one table that sets each
// workload's engine figure beside SQLite's: time per operation, how many
// times faster the engine is, the goal, and the peak memory of each side.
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
    double file_bytes = -1;
    std::string error;
  };
  // workload -> store -> figure; names are "workload/store".
  std::map<std::string, std::map<std::string, Figure>> figures_;
};

// The speed the engine should reach against SQLite for a workload: 1.5 times
// for bulk adding, species lookups and whole-index walks, else at least equal.
double GoalFor(const std::string& workload);

}  // namespace quillo::bench
