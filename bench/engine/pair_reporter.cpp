#include "bench/engine/pair_reporter.h"

#include <cstdio>

namespace quillo::bench {
namespace {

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

double CounterOr(const benchmark::BenchmarkReporter::Run& run, const char* name, double fallback) {
  auto it = run.counters.find(name);
  return it == run.counters.end() ? fallback : static_cast<double>(it->second);
}

}  // namespace

double GoalFor(const std::string& workload) {
  for (const char* fast : {"bulk_add", "find_species", "walk_keys", "walk_records"}) {
    if (workload.rfind(fast, 0) == 0) return 1.5;
  }
  return 1.0;
}

void PairReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // With repetitions the median stands for the workload; else the one run.
    bool wanted = run.error_occurred || (run.repetitions > 1 ? run.run_type == Run::RT_Aggregate &&
                                                                   run.aggregate_name == "median"
                                                             : run.run_type == Run::RT_Iteration);
    if (!wanted) continue;
    const std::string& name = run.run_name.function_name;
    auto slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    Figure& figure = figures_[name.substr(0, slash)][name.substr(slash + 1)];
    figure.error = run.error_occurred ? run.error_message : "";
    figure.seconds = run.GetAdjustedRealTime() * SecondsPerUnit(run.time_unit);
    figure.peak_kb = CounterOr(run, "peak_kB", -1);
    figure.file_bytes = CounterOr(run, "file_bytes", -1);
  }
}

void PairReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\n%-22s %12s %12s %9s %6s %4s %14s %14s\n", "workload", "engine", "sqlite",
              "speed-up", "goal", "met", "engine peak", "sqlite peak");
  for (const auto& [workload, stores] : figures_) {
    auto engine = stores.find("engine");
    auto sqlite = stores.find("sqlite");
    auto time_of = [&](auto it) -> std::string {
      if (it == stores.end()) return "-";
      if (!it->second.error.empty()) return "failed";
      return Readable(it->second.seconds);
    };
    auto peak_of = [&](auto it) -> std::string {
      if (it == stores.end() || it->second.peak_kb < 0) return "-";
      return std::to_string(static_cast<long long>(it->second.peak_kb)) + " kB";
    };
    std::string ratio = "-", met = "-";
    double goal = GoalFor(workload);
    if (engine != stores.end() && sqlite != stores.end() && engine->second.error.empty() &&
        sqlite->second.error.empty() && engine->second.seconds > 0) {
      double speed_up = sqlite->second.seconds / engine->second.seconds;
      char text[16];
      std::snprintf(text, sizeof text, "%.2fx", speed_up);
      ratio = text;
      met = speed_up >= goal ? "yes" : "NO";
    }
    std::printf("%-22s %12s %12s %9s %5.1fx %4s %14s %14s\n", workload.c_str(),
                time_of(engine).c_str(), time_of(sqlite).c_str(), ratio.c_str(), goal, met.c_str(),
                peak_of(engine).c_str(), peak_of(sqlite).c_str());
  }
  for (const auto& [workload, stores] : figures_) {
    for (const auto& [store, figure] : stores) {
      if (!figure.error.empty()) {
        std::printf("%s/%s failed: %s\n", workload.c_str(), store.c_str(), figure.error.c_str());
      }
      if (figure.file_bytes >= 0) {
        std::printf("%s file size after %s: %.0f bytes (%.1f MB)\n", store.c_str(),
                    workload.c_str(), figure.file_bytes, figure.file_bytes / 1e6);
      }
    }
  }
  std::fflush(stdout);
}

}  // namespace quillo::bench
