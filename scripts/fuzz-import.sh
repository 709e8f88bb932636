#!/usr/bin/env bash
# Fuzzes the readers of other formats for SECONDS (default 60) under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz-import.sh [SECONDS] [BUILD_DIR]     (default: build-fuzz)
# Seeds: the test fixtures of tests/import and the real charts beside the
# project (../shared/charts, or $TRV_CHARTS), each behind the byte that picks its reader. A
# failing input is kept in BUILD_DIR/import-artifacts. Exits non-zero when
# anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
dir=$root/${2:-build-fuzz}

scripts/setup-debian.sh
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRV_FUZZ=ON \
  -DTRV_BUILD_TESTS=OFF -DTRV_BUILD_UI=OFF -DTRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target import_fuzz -j "$(nproc)"

corpus=$dir/import-corpus seeds=$dir/import-seeds
mkdir -p "$corpus" "$seeds" "$dir/import-artifacts"
seed() { # reader byte, file
  [ -f "$2" ] || return 0
  { printf "\\$(printf '%03o' "$1")"; head -c 65536 "$2"; } > "$seeds/$1-$(basename "$2")"
}
charts=${TRV_CHARTS:-$root/../shared/charts}
for f in "$charts"/ireal/*; do seed 0 "$f"; done
for f in "$charts"/chordpro/*.cho; do seed 1 "$f"; done
for f in "$charts"/abc/*.abc; do seed 2 "$f"; done
for f in "$charts"/musicxml/*; do seed 3 "$f"; done
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$dir/tests/fuzz/import_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$dir/import-artifacts/" "$corpus" "$seeds"
[ -z "$(ls "$dir/import-artifacts")" ] || { echo "fuzz-import: found a fault; see $dir/import-artifacts" >&2; exit 1; }
