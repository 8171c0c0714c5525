#!/usr/bin/env bash
# Builds the Release configuration and runs the engine-against-SQLite
# benchmark; every argument goes to the benchmark program, e.g.
#   bench/engine/run.sh                                   all workloads, 100,000 records
#   bench/engine/run.sh --large                           all workloads, 1,000,000 records
#   bench/engine/run.sh --benchmark_filter=find_species   one workload, every store
#   bench/engine/run.sh --alternate=5                     5 rounds, the stores taking turns:
#                                                         median speed-up and its spread
#   bench/engine/run.sh --large --alternate=3             3 rounds at 1,000,000 records
# SQLite runs in four configurations, and every speed-up is against the
# fastest of them in the same round:
#   sqlite           WAL, synchronous=FULL, default cache
#   sqlite_wal_map   WAL, synchronous=NORMAL, locking_mode=EXCLUSIVE,
#                    64 MiB cache, 1 GiB memory map
#   sqlite_wal       the same without the map
#   sqlite_truncate  journal_mode=TRUNCATE, synchronous=NORMAL, EXCLUSIVE,
#                    64 MiB cache, 1 GiB map
# The program runs single-threaded; never run it twice at once, and never
# beside other measurements at 1,000,000 records.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j3 --target quillo_engine_bench >/dev/null
exec build/release/bench/engine/quillo_engine_bench "$@"
