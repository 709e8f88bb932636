#!/usr/bin/env bash
# Fuzzes short renderings for SECONDS (default 60) under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the General MIDI SoundFont (or
# $TRV_SOUNDFONT).
#   scripts/fuzz-render.sh [SECONDS] [BUILD_DIR]     (default: build-fuzz)
# Seeds: the charts of tests/corpus and examples, each as a chord text and
# as the MIDI file it converts to, behind the byte that says which. A
# failing input is kept in BUILD_DIR/render-artifacts. Exits non-zero when
# anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
dir=$root/${2:-build-fuzz}

scripts/setup-debian.sh
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRV_FUZZ=ON \
  -DTRV_BUILD_TESTS=OFF -DTRV_BUILD_UI=OFF -DTRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target render_fuzz trv_conv -j "$(nproc)"

corpus=$dir/render-corpus seeds=$dir/render-seeds
mkdir -p "$corpus" "$seeds" "$dir/render-artifacts"
work=$(mktemp -d -p "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" trv-render-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
for f in "$root"/tests/corpus/*.rag "$root"/examples/*.rag; do
  name=$(basename "$f" .rag)
  head -n 6 "$f" > "$work/$name.rag"
  { printf '\000'; cat "$work/$name.rag"; } > "$seeds/0-$name"
  if "$dir/cli/trv_conv" --no-settings -q "$work/$name.rag" -o "$work/$name.mid" --tempo 240 2>/dev/null; then
    { printf '\001'; cat "$work/$name.mid"; } > "$seeds/1-$name"
  fi
done
export TMPDIR=$work
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$dir/tests/fuzz/render_fuzz" -max_total_time="$seconds" -timeout=30 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$dir/render-artifacts/" "$corpus" "$seeds"
[ -z "$(ls "$dir/render-artifacts")" ] || { echo "fuzz-render: found a fault; see $dir/render-artifacts" >&2; exit 1; }
