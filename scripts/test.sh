#!/usr/bin/env bash
# Sets up the machine, builds TRV_CONV and runs every test.
#   scripts/test.sh [BUILD_DIR]         (default: build)
# TRV_SANITIZE=1 runs them on a sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
scripts/build.sh "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
