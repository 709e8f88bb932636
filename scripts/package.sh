#!/usr/bin/env bash
# Sets up the machine and builds the Debian package trv-conv into
# build-package/ (a Release build with Debian's hardening flags, made into a
# package by CPack), then reports what lintian finds in it.
#   scripts/package.sh [BUILD_DIR]      (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build-package}
scripts/setup-debian.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTRV_BUILD_TESTS=OFF -DTRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/trv-conv_*.deb
(cd "$dir" && cpack >/dev/null)
deb=$(ls "$dir"/trv-conv_*.deb)
lintian --fail-on error "$deb"
echo "package: $deb"
