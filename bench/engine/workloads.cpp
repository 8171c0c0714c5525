#include "bench/engine/workloads.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "bench/engine/bench_files.h"
#include "bench/engine/engine_store.h"
#include "bench/engine/process_memory.h"

namespace quillo::bench {
namespace {

using benchmark::State;
using Workload = std::function<void(State&, BenchContext&, StoreKind)>;

// Peak resident memory above what the process held when the workload began,
// so the rows kept by the benchmark itself do not count. Freed heap of earlier
// workloads is handed back first, or reusing it would hide a store's needs.
class PeakMeter {
 public:
  PeakMeter() {
    malloc_trim(0);
    start_kb_ = ResidentKb();
    start_file_kb_ = ResidentFileKb();
    ResetPeakResident();
  }
  // Also how much of the resident memory maps files at the end (a memory
  // map's pages, shared with the OS file cache), while the store is open.
  void Report(State& state) const {
    state.counters["peak_kB"] = static_cast<double>(PeakResidentKb() - start_kb_);
    state.counters["mapped_kB"] =
        static_cast<double>(std::max<int64_t>(0, ResidentFileKb() - start_file_kb_));
  }

 private:
  int64_t start_kb_ = 0;
  int64_t start_file_kb_ = 0;
};

bool Check(State& state, SightingStore& store, int64_t got, int64_t expected) {
  if (got == expected) return true;
  std::string message = "wrong count " + std::to_string(got) + ", expected " +
                        std::to_string(expected) + " " + store.error;
  state.SkipWithError(message.c_str());
  return false;
}

// Runs `body` with the base store open; the store stays the same for every
// iteration, as a user's file does between questions.
void WithOpenBase(State& state, BenchContext& context, StoreKind kind,
                  const std::function<bool(SightingStore&, int64_t iteration)>& body) {
  std::string error;
  SightingStore* store = context.Base(kind, error);
  if (!store || !store->Open()) {
    state.SkipWithError((store ? store->error : error).c_str());
    return;
  }
  PeakMeter meter;
  int64_t iteration = 0;
  for (auto _ : state) {
    if (!body(*store, iteration++)) break;
  }
  meter.Report(state);
  store->Close();
}

// Every row into an empty store with its three indexes.
Workload BulkAdd(IndexUpkeep upkeep) {
  return [=](State& state, BenchContext& context, StoreKind kind) {
    auto store = context.NewStore(kind, "bulk");
    // Where the rows went is the benchmark's bookkeeping, not the store's
    // memory: its pages are touched before the meter starts (Create keeps them).
    store->locations.assign(context.rows().size(), 0);
    PeakMeter meter;
    for (auto _ : state) {
      state.PauseTiming();
      bool created = store->Create();
      state.ResumeTiming();
      if (!created || !store->BulkAdd(context.rows(), upkeep)) {
        state.SkipWithError(store->error.c_str());
        break;
      }
    }
    meter.Report(state);
    state.counters["file_bytes"] = static_cast<double>(TotalSize(store->Files()));
    state.SetItemsProcessed(state.iterations() * context.records());
  };
}

// The records alone into a store without indexes, then the three indexes
// built from them: the engine's block adds and reindex, SQLite's inserts
// into the bare table and CREATE INDEX three times.
void LoadThenIndex(State& state, BenchContext& context, StoreKind kind) {
  auto store = context.NewStore(kind, "load_then_index");
  store->locations.assign(context.rows().size(), 0);
  PeakMeter meter;
  for (auto _ : state) {
    state.PauseTiming();
    bool created = store->CreateUnindexed();
    state.ResumeTiming();
    if (!created || !store->LoadThenIndex(context.rows())) {
      state.SkipWithError(store->error.c_str());
      break;
    }
  }
  meter.Report(state);
  state.counters["file_bytes"] = static_cast<double>(TotalSize(store->Files()));
  state.SetItemsProcessed(state.iterations() * context.records());
  // Every index must hold every row.
  if (state.error_occurred() || !store->Open()) return;
  for (int key_number = 1; key_number <= 3; ++key_number) {
    if (!Check(state, *store, store->WalkIndex(key_number, false), context.records())) break;
  }
  store->Close();
}

void AddOne(State& state, BenchContext& context, StoreKind kind) {
  std::string error;
  auto store = context.CopyOfBase(kind, "add_one", error);
  if (!store) return state.SkipWithError(error.c_str());
  PeakMeter meter;
  size_t next = 0;
  for (auto _ : state) {
    if (!store->AddOne(context.rows()[next++ % context.rows().size()])) {
      state.SkipWithError(store->error.c_str());
      break;
    }
  }
  meter.Report(state);
}

void FindSpecies(State& state, BenchContext& context, StoreKind kind) {
  const auto& queries = context.species_queries();
  WithOpenBase(state, context, kind, [&](SightingStore& store, int64_t i) {
    int16_t species = queries[static_cast<size_t>(i) % queries.size()];
    return Check(state, store, store.FindSpecies(species), context.SightingsOf(species));
  });
}

Workload Walk(int key_number, bool with_records) {
  return [=](State& state, BenchContext& context, StoreKind kind) {
    WithOpenBase(state, context, kind, [&](SightingStore& store, int64_t) {
      return Check(state, store, store.WalkIndex(key_number, with_records), context.records());
    });
    state.SetItemsProcessed(state.iterations() * context.records());
  };
}

// One pass asks for ten years spread over the century, the same years in the
// same order for every store. One untimed pass first, so both sides begin
// with what the question itself reads in their caches; the timed passes are a
// fixed number, so the figure does not depend on how many the benchmark
// chose to run after a slow first one.
void DateRange(State& state, BenchContext& context, StoreKind kind) {
  constexpr int kYearsPerPass = 10;
  auto one_pass = [&](SightingStore& store) {
    for (int i = 0; i < kYearsPerPass; ++i) {
      const int year = kFirstYear + (i * 37) % (kLastYear - kFirstYear + 1);
      const int64_t got = store.DateRange(DateCode(year, 1, 1), DateCode(year, 12, 31));
      if (!Check(state, store, got, context.SightingsInYear(year))) return false;
    }
    return true;
  };
  std::string error;
  SightingStore* store = context.Base(kind, error);
  if (!store || !store->Open()) {
    state.SkipWithError((store ? store->error : error).c_str());
    return;
  }
  PeakMeter meter;
  if (one_pass(*store)) {
    for (auto _ : state) {
      if (!one_pass(*store)) break;
    }
  }
  meter.Report(state);
  store->Close();
  state.counters["years"] = kYearsPerPass;
}

Workload DistinctSpecies(DistinctWay way) {
  return [=](State& state, BenchContext& context, StoreKind kind) {
    WithOpenBase(state, context, kind, [&](SightingStore& store, int64_t) {
      return Check(state, store, store.DistinctSpecies(way), context.DistinctSpecies());
    });
  };
}

Workload DeleteAndAddAgain(IndexUpkeep upkeep) {
  return [=](State& state, BenchContext& context, StoreKind kind) {
    std::string error;
    auto store = context.CopyOfBase(kind, "delete", error);
    if (!store || !store->Open()) {
      return state.SkipWithError((store ? store->error : error).c_str());
    }
    PeakMeter meter;
    for (auto _ : state) {
      if (!store->DeleteAndAddAgain(context.rows(), context.victims(), upkeep)) {
        state.SkipWithError(store->error.c_str());
        break;
      }
    }
    meter.Report(state);
    if (!store->Close()) state.SkipWithError(store->error.c_str());
  };
}

// Reindex or rebuild of a closed copy of the base store.
Workload Maintenance(bool rebuild) {
  return [=](State& state, BenchContext& context, StoreKind kind) {
    std::string error;
    auto store = context.CopyOfBase(kind, rebuild ? "rebuild" : "reindex", error);
    if (!store) return state.SkipWithError(error.c_str());
    PeakMeter meter;
    for (auto _ : state) {
      if (!(rebuild ? store->Rebuild() : store->Reindex())) {
        state.SkipWithError(store->error.c_str());
        break;
      }
    }
    meter.Report(state);
    state.counters["file_bytes"] = static_cast<double>(TotalSize(store->Files()));
  };
}

// Open, one species lookup, close. `evict`: with nothing of the files in
// memory; else with the files in the operating system's cache, as when the
// program starts again shortly after its last run (its own caches are empty).
Workload ColdOpen(bool evict) {
  return [=](State& state, BenchContext& context, StoreKind kind) {
    std::string error;
    SightingStore* store = context.Base(kind, error);
    if (!store) return state.SkipWithError(error.c_str());
    const int16_t species = context.species_queries().front();
    PeakMeter meter;
    for (auto _ : state) {
      if (evict) {
        state.PauseTiming();
        EvictFromCache(store->Files());
        state.ResumeTiming();
      } else if (kind == StoreKind::kEngine) {
        // The engine's own caches start empty, as in a new process.
        state.PauseTiming();
        bool restarted = RestartEngine();
        state.ResumeTiming();
        if (!restarted) return state.SkipWithError("the engine did not start again");
      }
      bool done = store->Open() &&
                  Check(state, *store, store->FindSpecies(species), context.SightingsOf(species)) &&
                  store->Close();
      if (!done) {
        if (!state.error_occurred()) state.SkipWithError(store->error.c_str());
        break;
      }
    }
    meter.Report(state);
    state.counters["rows"] = static_cast<double>(context.SightingsOf(species));
  };
}

struct Entry {
  const char* name;
  Workload workload;
  int iterations;  // 0: as many as Google Benchmark wants
  benchmark::TimeUnit unit;
};

}  // namespace

void RegisterWorkloads(BenchContext& context, int rounds) {
  const Entry entries[] = {
      // Each large change twice, both stores doing the same work: the
      // unsuffixed line is the way the program takes it.
      {"bulk_add", BulkAdd(IndexUpkeep::kBatched), 3, benchmark::kMillisecond},
      {"bulk_add_one_by_one", BulkAdd(IndexUpkeep::kOneByOne), 3, benchmark::kMillisecond},
      {"load_then_index", LoadThenIndex, 3, benchmark::kMillisecond},
      {"add_one_open_close", AddOne, 0, benchmark::kMicrosecond},
      {"find_species", FindSpecies, 0, benchmark::kMicrosecond},
      {"walk_keys_species", Walk(1, false), 0, benchmark::kMillisecond},
      {"walk_keys_place", Walk(2, false), 0, benchmark::kMillisecond},
      {"walk_keys_date", Walk(3, false), 0, benchmark::kMillisecond},
      {"walk_records_species", Walk(1, true), 0, benchmark::kMillisecond},
      {"walk_records_place", Walk(2, true), 0, benchmark::kMillisecond},
      {"walk_records_date", Walk(3, true), 0, benchmark::kMillisecond},
      {"date_range_year", DateRange, 5, benchmark::kMillisecond},
      {"distinct_species", DistinctSpecies(DistinctWay::kSeekEach), 0, benchmark::kMillisecond},
      {"distinct_species_walk", DistinctSpecies(DistinctWay::kWalkIndex), 0,
       benchmark::kMillisecond},
      {"delete_add_10pct", DeleteAndAddAgain(IndexUpkeep::kOneByOne), 3, benchmark::kMillisecond},
      {"delete_add_10pct_batched", DeleteAndAddAgain(IndexUpkeep::kBatched), 3,
       benchmark::kMillisecond},
      {"reindex", Maintenance(false), 3, benchmark::kMillisecond},
      {"rebuild", Maintenance(true), 3, benchmark::kMillisecond},
      {"cold_open", ColdOpen(true), 0, benchmark::kMicrosecond},
      {"cold_open_os_warm", ColdOpen(false), 0, benchmark::kMicrosecond},
  };
  const StoreKind kinds[] = {StoreKind::kEngine, StoreKind::kSqlite, StoreKind::kSqliteWalMap,
                             StoreKind::kSqliteWal, StoreKind::kSqliteTruncate};
  for (const Entry& entry : entries) {
    for (int round = 1; round <= rounds; ++round) {
      for (size_t k = 0; k < std::size(kinds); ++k) {
        StoreKind kind = kinds[round % 2 == 1 ? k : std::size(kinds) - 1 - k];
        std::string name = std::string(entry.name) + "/" + NameOf(kind);
        if (rounds > 1) name.append("/").append(std::to_string(round));
        auto* bench = benchmark::RegisterBenchmark(
            name.c_str(), [&context, workload = entry.workload, kind](State& state) {
              // The engine's caches start empty for every workload, so its
              // memory figure is what this workload made them hold.
              if (kind == StoreKind::kEngine && !RestartEngine()) {
                return state.SkipWithError("the engine did not start again");
              }
              workload(state, context, kind);
            });
        bench->UseRealTime()->Unit(entry.unit);
        // A million records take long enough that one pass of a slow workload tells.
        int iterations =
            context.records() >= 500000 ? std::min(entry.iterations, 1) : entry.iterations;
        if (iterations > 0) bench->Iterations(iterations);
      }
    }
  }
}

}  // namespace quillo::bench
