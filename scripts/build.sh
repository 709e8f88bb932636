#!/usr/bin/env bash
# Sets up the machine and builds TRV_CONV.
#   scripts/build.sh [BUILD_DIR]        (default: build)
# TRV_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
scripts/setup-debian.sh
sanitize=OFF
[ "${TRV_SANITIZE:-0}" = 1 ] && sanitize=ON
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRV_SANITIZE="$sanitize" >/dev/null
cmake --build "$dir" -j "$(nproc)"
