#!/usr/bin/env bash
# Builds the Release configuration and times the exchange side's long works
# through the path their windows take, each beside its file work alone, at
# 100,000 and 1,000,000 sightings; ends with the table of bench/README.md
# ("Long work through the program's own path"). Arguments go to the
# benchmark program, e.g.
#   bench/exchange/long_work.sh                              both counts, 3 runs each
#   bench/exchange/long_work.sh --sightings=100000           one count
#   bench/exchange/long_work.sh --benchmark_filter=stream    the stream's works only
#   bench/exchange/long_work.sh --keep                       keep the data sets made
#                                                            (in $TMPDIR) for the next run
# The works run with the real busy window on Qt's offscreen platform; to
# time them under an X server instead, run the program under Xvfb:
#   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
#     build/release/bench/exchange/long_work_bench --public-data=FOLDER
# The public lists (eBird_taxonomy_v2024.csv and the others) are read from
# $QUILLO_PUBLIC_DATA, else from shared/data beside the checkout. Never run
# it beside other measurements: the machine's load moves every figure.
set -euo pipefail
cd "$(dirname "$0")/../.."
public_data="${QUILLO_PUBLIC_DATA:-}"
if [[ -z "$public_data" ]]; then
  for candidate in ../shared/data ../../shared/data; do
    if [[ -f "$candidate/eBird_taxonomy_v2024.csv" ]]; then
      public_data="$(cd "$candidate" && pwd)"
      break
    fi
  done
fi
if [[ -z "$public_data" ]]; then
  echo "long_work.sh: set QUILLO_PUBLIC_DATA to the folder of eBird_taxonomy_v2024.csv" >&2
  exit 1
fi
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j4 --target long_work_bench >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
build/release/bench/exchange/long_work_bench --public-data="$public_data" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=false "$@"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
