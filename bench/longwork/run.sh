#!/usr/bin/env bash
# Long work through the program's own path (the Qt busy window, the windows'
# own calls) at 100,000 and 1,000,000 sightings, each beside its file work:
# builds the Release configuration and runs bench/longwork, which ends with
# the table of bench/README.md ("Long work through the program's own path").
# Every other argument goes to the bench:
#   bench/longwork/run.sh                         offscreen, both sizes, 3 rounds each
#   bench/longwork/run.sh --sizes=100000          one size
#   bench/longwork/run.sh --repetitions=5         5 rounds, the median kept
#   bench/longwork/run.sh --benchmark_filter=opening
#   bench/longwork/run.sh --x11                   the windows on an X server (Xvfb,
#                                                 installed when missing)
# Run it alone: the figures are wall-clock times. The data sets (about 1 GB at
# 1,000,000 sightings) go to $TMPDIR or /tmp unless --dir=FOLDER says otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
x11=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--x11" ]; then x11=1; else args+=("$arg"); fi
done
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j4 --target longwork_bench >/dev/null
bench=build/release/bench/longwork/longwork_bench
if [ "$x11" = 0 ]; then
  exec "$bench" "${args[@]}"
fi
if ! command -v Xvfb >/dev/null; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq xvfb >/dev/null
fi
# A display number nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server"' EXIT
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.5
done
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$bench" "${args[@]}"
