#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test
# TRV_CONV: as root directly, otherwise through sudo.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev midicsv
  # the scores checked: against the MusicXML schema, unpacked
  libxml2-utils unzip
  # fuzzing, peak memory figures
  clang libclang-rt-14-dev time
  # benchmark peers
  mma abcmidi
  # desktop program and its tests
  libfltk1.3-dev fluid xvfb xauth xdotool imagemagick x11-utils
  # command line: options, sound rendering and its formats; bc for bench/render.sh
  libcli11-dev libfluidsynth-dev fluidsynth fluid-soundfont-gm libsndfile1-dev bc
  # command line tests: the picture in a real browser, its screenshot read with
  # zlib; the desktop entry checked
  chromium zlib1g-dev desktop-file-utils
  # the Debian package: made, linted, its icons drawn, its desktop files,
  # completion and installation checked
  dpkg-dev lintian librsvg2-bin appstream shared-mime-info bash-completion debootstrap
)

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
