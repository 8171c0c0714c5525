// Our record-file engine against SQLite on the sighting file's work.
//
//   quillo_engine_bench [--large | --records=N] [--alternate[=ROUNDS]] [--dir=FOLDER] [--keep]
//                       [--page-buffers=N] [--page-store-kb=N] [--record-cache-kb=N]
//                       [--map-mb=N] [--map-after-reads=N]
//                       [Google Benchmark flags, e.g. --benchmark_filter=walk]
//
// 100,000 records by default, 1,000,000 with --large. --alternate runs every
// workload 3 (or ROUNDS) times per store, the stores taking turns, and reports
// the median speed-up with its spread. The engine gets the
// program's 24 page buffers unless --page-buffers says otherwise, and its usual
// page store and record cache unless their flags give other sizes (a page
// store of 0 is none; the record cache keeps at least one 4 KB block).
// The stores are built in
// a new folder under $TMPDIR (or /tmp), removed at the end unless --keep.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine/bench_context.h"
#include "bench/engine/engine_store.h"
#include "bench/engine/pair_reporter.h"
#include "bench/engine/workloads.h"

namespace {

struct Options {
  int records = 100000;
  int page_buffers = 24;
  int rounds = 1;
  long page_store_kb = -1;  // -1: the engine's own
  long record_cache_kb = -1;
  std::filesystem::path dir;
  bool keep = false;
  long map_mb = -1;           // the most of a file read through its map
  long map_after_reads = -1;  // reads of a file before it is mapped
};

// Takes our own flags out of argv, leaving Google Benchmark's.
Options ParseOwnFlags(int& argc, char** argv) {
  Options options;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--large") {
      options.records = 1000000;
    } else if (arg == "--alternate") {
      options.rounds = 3;
    } else if (arg.rfind("--alternate=", 0) == 0) {
      options.rounds = std::max(1, std::stoi(arg.substr(12)));
    } else if (arg.rfind("--records=", 0) == 0) {
      options.records = std::stoi(arg.substr(10));
    } else if (arg.rfind("--page-buffers=", 0) == 0) {
      options.page_buffers = std::stoi(arg.substr(15));
    } else if (arg.rfind("--page-store-kb=", 0) == 0) {
      options.page_store_kb = std::stol(arg.substr(16));
    } else if (arg.rfind("--record-cache-kb=", 0) == 0) {
      options.record_cache_kb = std::stol(arg.substr(18));
    } else if (arg.rfind("--map-mb=", 0) == 0) {
      options.map_mb = std::stol(arg.substr(9));
    } else if (arg.rfind("--map-after-reads=", 0) == 0) {
      options.map_after_reads = std::stol(arg.substr(18));
    } else if (arg.rfind("--dir=", 0) == 0) {
      options.dir = arg.substr(6);
    } else if (arg == "--keep") {
      options.keep = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  argc = static_cast<int>(rest.size());
  for (int i = 0; i < argc; ++i) argv[i] = rest[static_cast<size_t>(i)];
  return options;
}

std::filesystem::path NewFolder(std::filesystem::path parent) {
  if (parent.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    parent = tmp ? tmp : "/tmp";
  }
  std::string pattern = (parent / "quillo-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Our engine makes a system call for every record it reads or writes, so its
// speed against SQLite depends on what one costs on the machine at hand.
double SystemCallNanoseconds() {
  constexpr int kCalls = 200000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) getppid();
  std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kCalls;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOwnFlags(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillo::engine::IsamOptions budgets;
  if (options.page_store_kb >= 0) {
    budgets.page_store_bytes = static_cast<size_t>(options.page_store_kb) * 1024;
  }
  if (options.record_cache_kb >= 0) {
    budgets.record_cache_blocks =
        static_cast<size_t>(options.record_cache_kb) * 1024 / budgets.record_cache_block_bytes;
  }
  if (options.map_mb >= 0) budgets.data_map_bytes = static_cast<size_t>(options.map_mb) << 20;
  if (options.map_after_reads >= 0)
    budgets.data_map_after_reads = static_cast<uint32_t>(options.map_after_reads);
  std::filesystem::path root = NewFolder(options.dir);
  if (root.empty() || !quillo::bench::StartEngine(options.page_buffers, budgets)) {
    std::fprintf(stderr, "cannot make the bench folder or start the engine\n");
    return 1;
  }
  std::printf(
      "records: %d, rounds: %d, engine page buffers: %d, page store: %ld kB, record cache: %ld "
      "kB, SQLite %s (sqlite: WAL, synchronous=FULL; the others synchronous=NORMAL, "
      "locking_mode=EXCLUSIVE, cache_size 64 MiB; wal_map: WAL, mmap_size 1 GiB; wal: WAL, no map; "
      "truncate: TRUNCATE, mmap_size 1 GiB), folder: %s\n",
      options.records, options.rounds, options.page_buffers,
      options.page_store_kb >= 0 ? options.page_store_kb
                                 : static_cast<long>(budgets.page_store_bytes / 1024),
      options.record_cache_kb >= 0 ? options.record_cache_kb
                                   : static_cast<long>(budgets.record_cache_block_bytes *
                                                       budgets.record_cache_blocks / 1024),
      sqlite3_libversion(), root.c_str());
  std::printf("one system call (getppid): %.0f ns\n", SystemCallNanoseconds());
  {
    quillo::bench::BenchContext context(options.records, root);
    quillo::bench::RegisterWorkloads(context, options.rounds);
    // Colours only on a terminal, so a saved run reads cleanly.
    quillo::bench::PairReporter reporter(isatty(STDOUT_FILENO)
                                             ? benchmark::ConsoleReporter::OO_Defaults
                                             : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
  }
  if (!options.keep) std::filesystem::remove_all(root);
  return 0;
}
