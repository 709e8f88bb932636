#!/usr/bin/env bash
# Peak memory of whole conversions against the chord text's length: the
# conversion streams, so the figure should not grow with the number of bars;
# nor should it for the picture (--svg) or the tablature (--fingerings),
# which listen to the same walk.
#   bench/memory.sh [BUILD_DIR] [BARS...]   (default: build 10000 1000000;
#                                            --svg and --fingerings at 1000 and 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build}
shift || true
sizes=("$@")
extras=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 1000000)
[ ${#extras[@]} -gt 0 ] || extras=(1000 1000000)

scripts/build.sh "$dir" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The example's head (all four parts playing), then bars of changing chords
# and marks, four to a line, with a style change now and then.
chart() {
  awk -v bars="$1" 'BEGIN {
    print "$4/4"; print "$*TRV:Tempo=112"; print "$*BANJO:Trv Role"; print "$*GUITAR:Carter"
    print "$*MANDLIN:Beat"; print "$*FIDDLE:Long Tone"
    for (i = 0; i < bars / 4; ++i) {
      if (i % 500 == 250) print "$*GUITAR:3 Finger"
      if (i % 500 == 0 && i > 0) print "$*GUITAR:Carter"
      print "|G   |C/D |Em,A7 |D7 . . . |"
    }
  }' > "$work/tune.rag"
}

# One run: bars, what is made, then the command's arguments after the chord text.
measure() {
  local bars=$1 made=$2 out=$3
  shift 3
  chart "$bars"
  /usr/bin/time -f '%e %M' -o "$work/time" "$dir/cli/trv_conv" "$work/tune.rag" "$@" > "$work/stdout"
  read -r seconds rss < "$work/time"
  printf '%10d %-12s %12d %14d %10s %14d\n' "$bars" "$made" "$(stat -c %s "$work/tune.rag")" \
    "$(stat -c %s "$out")" "$seconds" "$rss"
  rm -f "$work"/tune.*
}

printf '%10s %-12s %12s %14s %10s %14s\n' bars made "text bytes" "output bytes" seconds "peak RSS KiB"
for bars in "${sizes[@]}"; do
  measure "$bars" "MIDI file" "$work/tune.mid" -o "$work/tune.mid"
done
# The picture, with its MIDI file, and the tablature alone, which writes no
# file; the output bytes are the picture's and the tablature's.
for bars in "${extras[@]}"; do
  measure "$bars" "--svg" "$work/tune.svg" -o "$work/tune.mid" --svg "$work/tune.svg"
  measure "$bars" "--fingerings" "$work/stdout" --fingerings
done
