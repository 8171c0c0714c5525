#pragma once
// The benchmark's workloads, each registered once per store as
// "workload/engine", "workload/sqlite", "workload/sqlite_wal_map" and so on.
#include "bench/engine/bench_context.h"

namespace quillo::bench {

// Registers every workload for every store. With `rounds` above 1 each
// workload runs that many times per store, the stores taking turns (the order
// reversed every other round), so a busy spell of the machine falls on both.
// Names are "workload/store" for one round, "workload/store/round" else.
void RegisterWorkloads(BenchContext& context, int rounds = 1);

}  // namespace quillo::bench
