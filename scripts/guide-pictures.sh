#!/usr/bin/env bash
# Renders the pictures of the user guide (data/guide/QUILLO6_files/) from the
# real windows: the window tests save what they show, offscreen on a screen
# of 1280x1024, most of them on the sample data set the builder makes. Run it
# again whenever a window the guide shows has changed, then look at the
# pictures and commit them.
#
#   scripts/guide-pictures.sh            builds in build/release
#   QUILLO_BUILD=build/test scripts/guide-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QUILLO_BUILD:-build/release}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j3 --target main_window_tests entry_tests lifton_tests tools_tests

shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT
export QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/support/screen_1280x1024.json"
export QUILLO_SNAPSHOT_DIR="$shots" QUILLO_SHOT_DIR="$shots"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
# One run a test suite: each suite makes its own program folder.
run() { "$build/$1" --gtest_filter="$2" >/dev/null; }
for suite in 'MainWindow.RendersForALook' 'RecordThroughWindows.*' 'ListingCriteriaWindow.*' \
  'ListingWindowEndToEnd.*'; do
  run tests/mainwin/main_window_tests "$suite"
done
run tests/entry/entry_tests 'PlacesWindowTest.*'
run tests/tools/tools_tests 'BackupWindows.*'
run tests/tools/lifton_tests 'LiftonWindowsTest.*'

# The picture each window test saved, under the name the guide uses.
pictures=data/guide/QUILLO6_files
mkdir -p "$pictures"
while read -r saved name; do
  if [ ! -f "$shots/$saved" ]; then
    echo "guide-pictures: no $saved was saved" >&2
    exit 1
  fi
  cp "$shots/$saved" "$pictures/$name"
done <<'LIST'
main_window.png main-window.png
e2e_date.png record-date.png
e2e_comment.png record-comment.png
e2e_confirm.png record-confirm.png
places_sites.png places.png
list_criteria.png listing-criteria.png
listing_window.png listing.png
backup_window.png backup.png
lifton_convert6_start.png converter.png
LIST
echo "The guide's pictures are in $pictures."
