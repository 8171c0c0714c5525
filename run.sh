#!/usr/bin/env bash
# Builds a release build, makes the program folder on the first run, and
# starts quillo on it.
#
# The program folder is $QUILLO_HOME, else $XDG_DATA_HOME/quillo
# (~/.local/share/quillo). When it does not exist (or is empty) it is made
# with one sample data set. To make it from another taxonomy instead, set
#   QUILLO_TAXONOMY=FILE        a taxonomy CSV in eBird's layout
#   QUILLO_NORTH_AMERICA=FILE   the AOS North American checklist CSV that goes with it
#   QUILLO_BANDING=FILE         a banding-code CSV (optional)
# These only count when the folder is made; an existing folder is left as it is.
set -euo pipefail
# Paths given relative to where run.sh was started from stay that way.
absolute() { case "$1" in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
for name in QUILLO_HOME QUILLO_TAXONOMY QUILLO_NORTH_AMERICA QUILLO_BANDING; do
  if [ -n "${!name:-}" ]; then export "$name=$(absolute "${!name}")"; fi
done
cd "$(dirname "$0")"
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"

home="${QUILLO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/quillo}"
if [ ! -d "$home" ] || [ -z "$(ls -A "$home")" ]; then
  make_home=("$build/data/quillo_make_home")
  if [ -n "${QUILLO_TAXONOMY:-}" ]; then
    make_home+=(--taxonomy "$QUILLO_TAXONOMY")
    if [ -n "${QUILLO_NORTH_AMERICA:-}" ]; then make_home+=(--north-america "$QUILLO_NORTH_AMERICA"); fi
  fi
  if [ -n "${QUILLO_BANDING:-}" ]; then make_home+=(--banding "$QUILLO_BANDING"); fi
  "${make_home[@]}" "$home"
else
  # An older program folder gets the user guide when it has none.
  "$build/data/quillo_make_home" --install-guide "$home"
fi
export QUILLO_HOME="$home"
# The four programs are built side by side in bin/: quillo starts the
# restorer and the converter from beside itself.
exec "$build/bin/quillo" "$@"
