#pragma once
// The benchmark's workloads, each registered once per store as
// "workload/engine" and "workload/sqlite".
#include "bench/engine/bench_context.h"

namespace quillo::bench {

void RegisterWorkloads(BenchContext& context);

}  // namespace quillo::bench
