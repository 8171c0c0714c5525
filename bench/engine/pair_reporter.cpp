/*
 * Collects the benchmark's runs into one figure per workload, store and round, then prints a
 * comparison table once all runs are done. ReportRuns passes each batch to the console reporter,
 * keeps the runs that stand for a workload, and files them by their names. Finalize lists the
 * stores other than "engine" as columns and works out several figures per workload: each store's
 * median time, the engine's speed-up against the fastest other store round by round, the goal, and
 * the peaks. It then prints the failures and file sizes. Finalize reads only what the ReportRuns
 * calls before it stored in figures_.
 */
#include "bench/engine/pair_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quillo::bench {
namespace {

// Factor from a run's time unit to seconds; e.g. 250 in kMicrosecond becomes 250 * 1e-6 = 2.5e-4
// s.
double SecondsPerUnit(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return 1e-9;
    case benchmark::kMicrosecond:
      return 1e-6;
    case benchmark::kMillisecond:
      return 1e-3;
    case benchmark::kSecond:
      return 1;
  }
  return 1;
}

// Switches to ms below one second and to us below one millisecond; e.g. 0.0042 prints "4.20 ms"
// and 0.0000375 prints "37.50 us".
std::string Readable(double seconds) {
  char text[32];
  if (seconds >= 1) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  }
  return text;
}

// A counter the run did not set gives the fallback; callers pass -1 and later test for >= 0.
double CounterOr(const benchmark::BenchmarkReporter::Run& run, const char* name, double fallback) {
  auto it = run.counters.find(name);
  return it == run.counters.end() ? fallback : static_cast<double>(it->second);
}

// Takes the values by copy so sorting leaves the caller's order alone; {5,1,9} gives 5 and
// {3,1,2,4} gives (2+3)/2 = 2.5, while empty gives -1.
double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

// Matches by prefix, so "find_species_rare" gets 1.5 while a workload starting with none of the
// five, such as "date_range", gets 1.0.
double GoalFor(const std::string& workload) {
  for (const char* fast : {"bulk_add", "load_then_index", "find_species", "walk_keys", "walk_records"}) {
    if (workload.rfind(fast, 0) == 0) return 1.5;
  }
  return 1.0;
}

void PairReporter::ReportRuns(const std::vector<Run>& runs) {
  // The usual console lines come first, so the table only adds to the normal output.
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // With repetitions the median stands for the workload; else the one run.
    bool wanted = run.error_occurred || (run.repetitions > 1 ? run.run_type == Run::RT_Aggregate &&
                                                                   run.aggregate_name == "median"
                                                             : run.run_type == Run::RT_Iteration);
    if (!wanted) continue;
    // "find_species/engine/3" files under workload "find_species", store "engine", round 3;
    // without a second slash the round is 1, and names without any slash are not filed.
    const std::string& name = run.run_name.function_name;
    auto slash = name.find('/');
    if (slash == std::string::npos) continue;
    std::string store = name.substr(slash + 1);
    int round = 1;
    if (auto second = store.find('/'); second != std::string::npos) {
      round = std::atoi(store.c_str() + second + 1);
      store.resize(second);
    }
    // operator[] makes the entries on first use; a later run with the same three parts replaces
    // the figure.
    Figure& figure = figures_[name.substr(0, slash)][store][round];
    // Cleared on success so that a replaced figure keeps no earlier error.
    figure.error = run.error_occurred ? run.error_message : "";
    // Real time per iteration in the run's unit, times the factor, gives seconds.
    figure.seconds = run.GetAdjustedRealTime() * SecondsPerUnit(run.time_unit);
    // Counters the run did not report stay at -1 and are skipped by the medians.
    figure.peak_kb = CounterOr(run, "peak_kB", -1);
    figure.mapped_kb = CounterOr(run, "mapped_kB", -1);
    figure.file_bytes = CounterOr(run, "file_bytes", -1);
  }
}

void PairReporter::Finalize() {
  ConsoleReporter::Finalize();
  // Every store but ours, in the order of their names, each its own column.
  std::vector<std::string> others;
  for (const auto& [workload, stores] : figures_) {
    for (const auto& [store, rounds] : stores) {
      // Gathered over all workloads, so every row has the same columns and prints "-" where a
      // store lacks the workload.
      if (store != "engine" && std::find(others.begin(), others.end(), store) == others.end()) {
        others.push_back(store);
      }
    }
  }
  // Sorted by name, since the collected names come in the order they were first met.
  std::sort(others.begin(), others.end());
  // The header widths match the row printf further down, column by column.
  std::printf("\n%-22s %11s", "workload", "engine");
  for (const std::string& other : others) std::printf(" %16s", other.c_str());
  std::printf(" %8s %13s %5s %4s %15s %11s %12s %11s\n", "speed-up", "spread", "goal", "met",
              "fastest", "engine peak", "of it mapped", "its peak");
  for (const auto& [workload, stores] : figures_) {
    // Per store: the median time and peak over its rounds, "failed" if any failed.
    struct Summary {
      bool present = false, failed = false;
      double seconds = -1, peak_kb = -1, mapped_kb = -1;
    };
    // A store absent from this workload gives present = false; -1 peaks are left out of the
    // medians, so no measurement yields -1 again.
    auto summary_of = [&](const std::string& store) {
      Summary summary;
      auto it = stores.find(store);
      if (it == stores.end()) return summary;
      summary.present = true;
      std::vector<double> seconds, peaks, mapped;
      for (const auto& [round, figure] : it->second) {
        // One failed round marks the store failed, though its time still enters the median.
        if (!figure.error.empty()) summary.failed = true;
        seconds.push_back(figure.seconds);
        if (figure.peak_kb >= 0) peaks.push_back(figure.peak_kb);
        if (figure.mapped_kb >= 0) mapped.push_back(figure.mapped_kb);
      }
      summary.seconds = Median(seconds);
      summary.peak_kb = Median(peaks);
      summary.mapped_kb = Median(mapped);
      return summary;
    };
    Summary engine = summary_of("engine");
    auto time_of = [](const Summary& s) -> std::string {
      if (!s.present) return "-";
      if (s.failed) return "failed";
      return Readable(s.seconds);
    };
    // Each round's speed-up against the fastest of the others in that round.
    std::vector<double> speed_ups;
    auto engine_rounds = stores.find("engine");
    // Speed-ups only when the engine ran and none of its rounds failed.
    if (engine_rounds != stores.end() && !engine.failed) {
      for (const auto& [round, figure] : engine_rounds->second) {
        double best = -1;
        for (const std::string& other : others) {
          auto it = stores.find(other);
          if (it == stores.end()) continue;
          // Only the same round number counts, and rounds that are missing or failed are passed
          // over.
          auto same_round = it->second.find(round);
          if (same_round == it->second.end() || !same_round->second.error.empty()) continue;
          if (best < 0 || same_round->second.seconds < best) best = same_round->second.seconds;
        }
        // Fastest other 3.0 ms against engine 2.0 ms gives 3.0 / 2.0 = 1.5.
        if (best > 0 && figure.seconds > 0) speed_ups.push_back(best / figure.seconds);
      }
    }
    std::string ratio = "-", spread = "-", met = "-";
    double goal = GoalFor(workload);
    if (!speed_ups.empty()) {
      double median = Median(speed_ups);
      char text[32];
      std::snprintf(text, sizeof text, "%.2fx", median);
      ratio = text;
      // With rounds {1.2, 1.6, 1.4} the median is "1.40x", the spread "1.20-1.60x", and against
      // goal 1.5 met is "NO"; one round shows no spread.
      auto [low, high] = std::minmax_element(speed_ups.begin(), speed_ups.end());
      std::snprintf(text, sizeof text, "%.2f-%.2fx", *low, *high);
      spread = speed_ups.size() > 1 ? text : "-";
      met = median >= goal ? "yes" : "NO";
    }
    // The fastest of the others by median time, for its name and memory.
    std::string fastest = "-";
    // The first store with the lowest median wins, since the comparison is strict; failed or
    // absent stores are skipped.
    Summary fastest_summary;
    for (const std::string& other : others) {
      Summary s = summary_of(other);
      if (!s.present || s.failed) continue;
      if (fastest == "-" || s.seconds < fastest_summary.seconds) {
        fastest = other;
        fastest_summary = s;
      }
    }
    auto peak_of = [](const Summary& s) -> std::string {
      if (!s.present || s.peak_kb < 0) return "-";
      return std::to_string(static_cast<long long>(s.peak_kb)) + " kB";
    };
    // The mapped part is shown only for the engine.
    const std::string engine_mapped =
        engine.present && engine.mapped_kb >= 0
            ? std::to_string(static_cast<long long>(engine.mapped_kb)) + " kB"
            : "-";
    std::printf("%-22s %11s", workload.c_str(), time_of(engine).c_str());
    for (const std::string& other : others) {
      std::printf(" %16s", time_of(summary_of(other)).c_str());
    }
    // The goal prints as e.g. " 1.5x".
    std::printf(" %8s %13s %4.1fx %4s %15s %11s %12s %11s\n", ratio.c_str(), spread.c_str(), goal,
                met.c_str(), fastest.c_str(), peak_of(engine).c_str(), engine_mapped.c_str(),
                peak_of(fastest_summary).c_str());
  }
  // Each failed round gets its own line, then each store's file size.
  for (const auto& [workload, stores] : figures_) {
    for (const auto& [store, rounds] : stores) {
      for (const auto& [round, figure] : rounds) {
        if (!figure.error.empty()) {
          std::printf("%s/%s/%d failed: %s\n", workload.c_str(), store.c_str(), round,
                      figure.error.c_str());
        }
      }
      // The size after the last round.
      const Figure& last = rounds.rbegin()->second;
      // rounds is ordered by round number, so rbegin is the highest round; it is never empty
      // because ReportRuns adds each store with a round.
      if (last.file_bytes >= 0) {
        std::printf("%s file size after %s: %.0f bytes (%.1f MB)\n", store.c_str(),
                    workload.c_str(), last.file_bytes, last.file_bytes / 1e6);
      }
    }
  }
  // Flushed so the whole table is written out by the time Finalize returns.
  std::fflush(stdout);
}

}  // namespace quillo::bench
