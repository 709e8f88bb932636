#!/usr/bin/env bash
# Peak memory of `trv_conv --play` through FluidSynth's file driver against
# the chart's length: the synthesizer is fed as the sound goes, so the figure
# should not grow with the number of bars. Each run plays until the driver
# has written a few seconds of sound, then is stopped as Ctrl-C stops it.
#   bench/play_memory.sh [BUILD_DIR] [BARS...]   (default: build 1000 100000 1000000;
#   PLAY_SECONDS=3 of sound each)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 100000 1000000)
seconds=${PLAY_SECONDS:-3}

[ -x "$dir/cli/trv_conv" ] || { echo "build $dir first (scripts/build.sh $dir)" >&2; exit 1; }
program=$(realpath "$dir/cli/trv_conv")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bytes of sound the driver has written so far: into the temporary file
# it holds open in the work folder (stereo floats at 44.1 kHz), the largest
# file the program holds open there.
written() {
  local f size=0 one
  for f in /proc/"$1"/fd/*; do
    case $(readlink "$f" 2>/dev/null) in
      "$work"/*) one=$(stat -L -c %s "$f" 2>/dev/null || echo 0); [ "$one" -le "$size" ] || size=$one ;;
    esac
  done
  echo "$size"
}

printf '%-9s %-10s %s\n' bars "peak MiB" "s to the first sound"
for bars in "${sizes[@]}"; do
  "$dir/bench/gen_chart" rag "$bars" > "$work/tune.rag"
  start=$(date +%s.%N)
  (cd "$work" && exec /usr/bin/time -f %M -o "$work/peak" "$program" tune.rag --play --audio-driver file \
    --audio-file heard.wav 2>"$work/err") &
  runner=$!
  sleep 0.2
  pid=$(pgrep -P "$runner" -f trv_conv || true)
  first=""
  while kill -0 "$runner" 2>/dev/null; do
    bytes=$(written "${pid:-0}")
    [ -n "$first" ] || [ "$bytes" -le 4096 ] || first=$(echo "scale=1; ($(date +%s.%N) - $start) / 1" | bc)
    [ "$bytes" -lt $((seconds * 44100 * 8)) ] || break
    sleep 0.1
  done
  kill -INT "$pid" 2>/dev/null || true
  wait "$runner" || true
  printf '%-9s %-10s %s\n' "$bars" "$(echo "scale=1; $(tail -n 1 "$work/peak") / 1024" | bc)" "${first:-?}"
done
