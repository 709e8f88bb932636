#!/usr/bin/env bash
# Peak memory of whole conversions against the chord text's length: the
# conversion streams, so the figure should not grow with the number of bars.
#   bench/memory.sh [BUILD_DIR] [BARS...]   (default: build 10000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 1000000)

scripts/build.sh "$dir" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%10s %12s %12s %10s %14s\n' bars "text bytes" "file bytes" seconds "peak RSS KiB"
for bars in "${sizes[@]}"; do
  # The example's head (all four parts playing), then bars of changing chords
  # and marks, four to a line, with a style change now and then.
  awk -v bars="$bars" 'BEGIN {
    print "$4/4"; print "$*TRV:Tempo=112"; print "$*BANJO:Trv Role"; print "$*GUITAR:Carter"
    print "$*MANDLIN:Beat"; print "$*FIDDLE:Long Tone"
    for (i = 0; i < bars / 4; ++i) {
      if (i % 500 == 250) print "$*GUITAR:3 Finger"
      if (i % 500 == 0 && i > 0) print "$*GUITAR:Carter"
      print "|G   |C/D |Em,A7 |D7 . . . |"
    }
  }' > "$work/tune.rag"
  /usr/bin/time -f '%e %M' -o "$work/time" "$dir/cli/trv_conv" "$work/tune.rag" -o "$work/tune.mid"
  read -r seconds rss < "$work/time"
  printf '%10d %12d %12d %10s %14d\n' "$bars" "$(stat -c %s "$work/tune.rag")" "$(stat -c %s "$work/tune.mid")" \
    "$seconds" "$rss"
done
