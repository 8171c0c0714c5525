#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# When everything is present this costs one dpkg query and nothing else.
set -euo pipefail
# xvfb, xdotool, openbox, x11-utils, x11-xkb-utils (other keyboards), xclip (a
# paste from another program) and wmctrl (a window maximized): the tests that
# drive the programs through a real X server, as a user does.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libzip-dev zlib1g-dev libxcb1-dev libxkbcommon-dev
          libxkbcommon-x11-dev libgtest-dev
          libgmock-dev libbenchmark-dev libsqlite3-dev iso-codes
          python3 unzip fonts-liberation poppler-utils
          xvfb xdotool openbox x11-utils x11-xkb-utils xclip wmctrl qt6-qpa-plugins
          fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
