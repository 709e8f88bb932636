#!/usr/bin/env bash
# Fuzzes whole conversions for SECONDS (default 120) in JOBS processes
# (default 1), under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh [SECONDS] [JOBS] [BUILD_DIR]     (default: build-fuzz)
# Builds BUILD_DIR with clang; new inputs collect in BUILD_DIR/corpus, seeded
# from tests/corpus and examples; a failing input is kept in
# BUILD_DIR/artifacts. Exits non-zero when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-120}
jobs=${2:-1}
dir=$root/${3:-build-fuzz}

scripts/setup-debian.sh
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRV_FUZZ=ON \
  -DTRV_BUILD_TESTS=OFF -DTRV_BUILD_UI=OFF -DTRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target convert_fuzz -j "$(nproc)"

mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/logs"
rm -f "$dir"/logs/fuzz-*.log
# The target writes a chord text and a file per run: keep them in memory.
work=$(mktemp -d -p "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" trv-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

args=(-max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1
      -dict="$root/tests/fuzz/chord_text.dict" -artifact_prefix="$dir/artifacts/"
      "$dir/corpus" "$root/tests/corpus" "$root/examples")
status=0
start=$(date +%s)
if [ "$jobs" -gt 1 ]; then
  (cd "$dir/logs" && "$dir/tests/fuzz/convert_fuzz" -jobs="$jobs" -workers="$jobs" "${args[@]}") || status=$?
  runs=$(awk '/^Done [0-9]+ runs/ { n += $2 } END { print n + 0 }' "$dir"/logs/fuzz-*.log)
else
  "$dir/tests/fuzz/convert_fuzz" "${args[@]}" 2>&1 | tee "$dir/logs/fuzz-0.log" || status=$?
  runs=$(awk '/^Done [0-9]+ runs/ { n += $2 } END { print n + 0 }' "$dir/logs/fuzz-0.log")
fi
echo "fuzz: ${runs:-0} runs in $(( $(date +%s) - start )) s, corpus of $(ls "$dir/corpus" | wc -l) inputs"
if [ "$status" -ne 0 ] || [ -n "$(ls "$dir/artifacts")" ]; then
  echo "fuzz: found a fault; see $dir/logs and $dir/artifacts" >&2
  exit 1
fi
