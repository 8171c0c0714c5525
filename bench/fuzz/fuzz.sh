#!/usr/bin/env bash
# Fuzzes the record-file engine with clang's libFuzzer.
#
#   bench/fuzz/fuzz.sh build                 build the targets into build/fuzz
#   bench/fuzz/fuzz.sh seeds                 (re)write the seed inputs
#   bench/fuzz/fuzz.sh run TARGET SECONDS    fuzz one target (open_walk, changes,
#                                            companion, rebuild)
#   bench/fuzz/fuzz.sh all SECONDS           the four targets side by side, each going on
#                                            after a finding (one worker process each)
#   bench/fuzz/fuzz.sh replay TARGET FILE... run inputs once (a crash input, say)
#   bench/fuzz/fuzz.sh triage                each finding kept, with the first report it gives
#
# Inputs found are kept in build/fuzz/corpus/TARGET, crashes, hangs and leaks
# in build/fuzz/findings/TARGET, logs in build/fuzz/logs ($QUILLO_FUZZ_OUT in
# place of build/fuzz when set).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${QUILLO_FUZZ_OUT:-build/fuzz}
targets=(open_walk changes companion rebuild)

build() {
  if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh needs clang and libFuzzer: apt-get install clang libclang-rt-14-dev" >&2
    exit 1
  fi
  cmake -S bench/fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$out" -j4
}

seeds() {
  build
  rm -rf "$out/seeds"
  ASAN_OPTIONS=detect_leaks=0 "$out/quillo_fuzz_seeds" "$out/seeds"
}

run() {
  local target=$1 seconds=$2
  shift 2
  [ -d "$out/seeds/$target" ] || seeds
  mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/logs"
  # -timeout: one input may take at most 10 s before it counts as a hang.
  "$out/fuzz_$target" "$out/corpus/$target" "$out/seeds/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/findings/$target/" "$@" \
    >"$out/logs/$target.log" 2>&1
}

case "${1:-}" in
  build) build ;;
  seeds) seeds ;;
  run) build && run "$2" "$3" "${@:4}" ;;
  all)
    seeds
    for target in "${targets[@]}"; do
      run "$target" "$2" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 &
    done
    wait
    tail -n 12 "$out"/logs/*.log
    ;;
  replay) build && "$out/fuzz_$2" "${@:3}" ;;
  triage)
    for target in "${targets[@]}"; do
      for finding in "$out/findings/$target"/*; do
        [ -f "$finding" ] || continue
        report=$( ("$out/fuzz_$target" -timeout=10 "$finding" 2>&1 || true) |
          grep -m1 -E 'runtime error|ERROR: (Address|Leak|libFuzzer)|SUMMARY' || true)
        echo "$target $(basename "$finding"): ${report:-no report}"
      done
    done
    ;;
  *) sed -n '2,15p' "$0" && exit 2 ;;
esac
