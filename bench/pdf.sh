#!/usr/bin/env bash
# PDF benchmark: the processor time (trv_conv's and LilyPond's together) and
# the wall time of engraving one part of the short example, and of each part
# of a 64-bar chart, as --pdf does it. The goal is under five seconds of the
# processor for the short example's banjo part.
#
#   bench/pdf.sh [BUILD_DIR]          (default: build-bench, a Release build)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

build=${1:-build-bench}
for tool in /usr/bin/time lilypond; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup-debian.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/trv_pdf_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j "$(nproc)" --target trv_conv gen_chart; } > "$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
conv=$(realpath "$build/cli/trv_conv")
"$(realpath "$build/bench/gen_chart")" rag 64 > "$work/long.rag"

# engrave CHART PART: one --pdf run under /usr/bin/time; prints a table row.
engrave() {
  local chart=$1 part=$2
  /usr/bin/time -f '%U %S %e' -o "$work/time.txt" \
    "$conv" -q "$chart" -o "$work/out.mid" --pdf "$work/out.pdf" --pdf-part "$part"
  read -r user sys wall < "$work/time.txt"
  printf '| %s | %s | %.2f s | %.2f s |\n' "$(basename "$chart")" "$part" "$(awk "BEGIN { print $user + $sys }")" "$wall"
}

echo '| chart | part | processor | wall |'
echo '|---|---|---|---|'
engrave examples/short.rag banjo
for part in banjo guitar mandolin fiddle; do engrave "$work/long.rag" "$part"; done
