#!/usr/bin/env bash
# Builds the core and the test of conversions in threads with
# ThreadSanitizer, and runs that test.
#   scripts/tsan.sh [BUILD_DIR]         (default: build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build-tsan}
scripts/setup-debian.sh
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRV_TSAN=ON -DTRV_BUILD_UI=OFF -DTRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target threads_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir "$dir" --output-on-failure -R '^Threads\.'
