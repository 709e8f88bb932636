#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build and test
# TRV_CONV: as root directly, otherwise through sudo.
set -euo pipefail

packages=(
  # build; the readers of other formats: MusicXML through pugixml, .mxl through libzip
  g++ cmake make pkg-config libpugixml-dev libzip-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev midicsv
  # the scores checked: against the MusicXML schema, unpacked
  libxml2-utils unzip
  # the scores engraved and opened by the notation programs, the page looked at
  lilypond musescore3 poppler-utils
  # fuzzing, peak memory figures
  clang libclang-rt-14-dev time
  # benchmark peers; node runs the test peer ireal-musicxml
  mma abcmidi nodejs python3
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

# npm comes with some builds of node; Debian's own is a package of its own.
command -v npm >/dev/null || dpkg-query -W -f='${Status}' npm 2>/dev/null | grep -q "install ok installed" || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The iReal converter the import tests compare with, in the project's own
# folder (a test dependency only). Offline, the test that needs it says so.
peers=$(cd "$(dirname "$0")/.." && pwd)/.peers
if [ ! -d "$peers/node_modules/ireal-musicxml" ]; then
  npm install --prefix "$peers" --no-audit --no-fund --loglevel=error ireal-musicxml@1.10.0 >/dev/null ||
    echo "setup-debian.sh: ireal-musicxml could not be installed into $peers (offline?)" >&2
fi
