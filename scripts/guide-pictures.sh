#!/usr/bin/env bash
# Makes the pictures of the user guide (data/guide/QUILLO6_files/) from the
# real windows, offscreen on a screen of 1280x1024: a program folder is made
# afresh as ./run.sh makes it, for a made-up user "ann" whose home folder is
# /home/ann, and the windows are opened on it as the guide shows them
# (tests/mainwin/guide_pictures_test.cpp). The paths the windows show are
# then a user's, never a build's or a test's. Run it again whenever a window
# the guide shows has changed, then look at the pictures and commit them.
#
#   scripts/guide-pictures.sh            builds in build/release
#   QUILLO_BUILD=build/test scripts/guide-pictures.sh
#
# /home/ann is made in a mount namespace of its own (unshare, as an ordinary
# user): nothing outside the script sees it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QUILLO_BUILD:-build/release}"
export QUILLO_BUILD="$build"

if [ "${1:-}" != "--inside" ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j3 --target main_window_tests quillo_make_home
  if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "guide-pictures: this system lets no user make a mount namespace (unshare);" \
      "the pictures would show the folders of a test, not a user's" >&2
    exit 1
  fi
  exec unshare --user --map-root-user --mount "$0" --inside
fi

# Inside the namespace: /home holds the user ann, and, bound back, the
# folder this source tree lies in when it lies under /home.
source="$PWD"
kept="$(mktemp -d)"
mount --rbind /home "$kept"
mount -t tmpfs pictures /home
case "$source" in
  /home/*)
    top="/home/$(printf '%s' "${source#/home/}" | cut -d/ -f1)"
    mkdir -p "$top"
    mount --rbind "$kept/${top#/home/}" "$top"
    ;;
esac
mkdir -p /home/ann
export HOME=/home/ann
unset XDG_DATA_HOME XDG_CONFIG_HOME QUILLO_HOME
program_folder="$HOME/.local/share/quillo"
"$build/data/quillo_make_home" "$program_folder" >/dev/null

pictures="$source/data/guide/QUILLO6_files"
mkdir -p "$pictures"
export QT_QPA_PLATFORM="offscreen:configfile=$source/tests/support/screen_1280x1024.json"
export QUILLO_PICTURE_HOME="$program_folder" QUILLO_GUIDE_PICTURES="$pictures"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$build/tests/mainwin/main_window_tests" --gtest_filter='GuidePictures.*'
echo "The guide's pictures are in $pictures."
