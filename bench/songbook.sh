#!/usr/bin/env bash
# Songbook benchmark: 1,000 charts converted by one trv_conv, one at a time
# (-j 1) and as many at once as the process may use cores (-j N), every file
# checked to be the same either way. Prints the wall times and the speed-up.
#
#   bench/songbook.sh [BUILD_DIR]       (default: build-bench, a Release build)
#
# Environment: CHARTS=1000 (charts), BARS=64 (bars of each: the chart
# generator's sizes cycle from BARS to 4 * BARS), RUNS=3 (timed runs each;
# the median is shown).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

build=${1:-build-bench}
charts=${CHARTS:-1000}
bars=${BARS:-64}
runs=${RUNS:-3}

work=$(mktemp -d "${TMPDIR:-/tmp}/trv_songbook.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j "$(nproc)" --target trv_conv gen_chart; } > "$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
conv=$(realpath "$build/cli/trv_conv")
gen=$(realpath "$build/bench/gen_chart")

mkdir -p "$work/one" "$work/all"
for (( i = 0; i < charts; i++ )); do
  n=$(( bars * (1 + i % 4) ))
  [ -f "$work/chart$n.rag" ] || "$gen" rag "$n" > "$work/chart$n.rag"
  cp "$work/chart$n.rag" "$work/one/tune$i.rag"
  cp "$work/chart$n.rag" "$work/all/tune$i.rag"
done
cores=$(nproc)

now_us() { local t=$EPOCHREALTIME; echo $(( 10#${t/./} )); }
# timed DIR JOBS: the median wall time of RUNS conversions of every chart in DIR, in ms.
timed() {
  local dir=$1 jobs=$2 times=() t0 t1 i
  for (( i = 0; i < runs; i++ )); do
    rm -f "$dir"/*.mid
    t0=$(now_us)
    (cd "$dir" && "$conv" --quiet -j "$jobs" tune*.rag)
    t1=$(now_us)
    times+=($(( t1 - t0 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END { printf "%.0f", a[int((NR + 1) / 2)] / 1000 }'
}

one_ms=$(timed "$work/one" 1)
all_ms=$(timed "$work/all" "$cores")
for (( i = 0; i < charts; i++ )); do
  cmp -s "$work/one/tune$i.mid" "$work/all/tune$i.mid" || { echo "songbook: tune$i.mid differs between -j 1 and -j $cores" >&2; exit 1; }
done
bytes=$(cat "$work"/one/*.mid | wc -c)
echo "$charts charts of $bars to $(( 4 * bars )) bars, $(( bytes / 1024 )) KiB of MIDI files, $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "  -j 1:  $one_ms ms"
echo "  -j $cores: $all_ms ms ($(awk -v a="$one_ms" -v b="$all_ms" 'BEGIN { printf "%.1f", a / b }') times as fast); every file the same"
