#!/usr/bin/env bash
# Whole-process benchmark: trv_conv against the floor (writing as many bytes
# with head) and two peers, mma and abc2midi, on charts of 32 to 1,000,000
# bars. Prints one table and the goals it shows.
#
#   bench/run.sh [BUILD_DIR]          (default: build-bench, a Release build)
#
# Environment:
#   RUNS=5                 timed runs per cell; the median is shown
#   SIZES="32 1000 ..."    chart sizes in bars
#   PEER_MAX_BARS=100000   largest chart given to mma (it holds the whole song:
#                          about 3 GB at 100,000 bars)
#   SLOW_RUN_S=10          a command slower than this is timed once
#   BENCH_DIR=             where charts and outputs go (default: a fresh folder
#                          under TMPDIR, removed afterwards)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

build=${1:-build-bench}
runs=${RUNS:-5}
sizes=(${SIZES:-32 1000 10000 100000 1000000})
peer_max=${PEER_MAX_BARS:-100000}
slow_us=$(( ${SLOW_RUN_S:-10} * 1000000 ))

[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time is missing (scripts/setup-debian.sh installs it)" >&2; exit 1; }
have_mma=0; command -v mma >/dev/null && have_mma=1
have_abc=0; command -v abc2midi >/dev/null && have_abc=1
[ $have_mma = 1 ] || echo "bench: mma is missing; its columns stay empty (scripts/setup-debian.sh installs it)" >&2
[ $have_abc = 1 ] || echo "bench: abc2midi is missing; its columns stay empty (scripts/setup-debian.sh installs abcmidi)" >&2

if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/trv_bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j "$(nproc)" --target trv_conv plain_conv gen_chart; } > "$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
conv=$(realpath "$build/cli/trv_conv")
plain=$(realpath "$build/bench/plain_conv")
gen=$(realpath "$build/bench/gen_chart")

now_us() { local t=$EPOCHREALTIME; echo $(( 10#${t/./} )); }

# measure OUT CMD...: runs CMD into a fresh OUT, first three times under
# /usr/bin/time -v for the peak memory, the median of the three (the first run
# also warms the caches and the loader; the resident set of one run varies by
# a hundred KiB or two with what the kernel maps around each page fault),
# then RUNS times for the wall time, unless the first run was slow: it then
# stands for both. With STDOUT=1, CMD's output is OUT. Sets m_ms (median wall
# time), m_kib (peak resident set) and m_rc (exit code); leaves OUT of the
# last run.
run_once() {
  local out=$1; shift
  rm -f "$out"
  if [ "${STDOUT:-0}" = 1 ]; then "$@" > "$out" 2>/dev/null; else "$@" >/dev/null 2>&1; fi
}
measure() {
  local out=$1; shift
  local times=() t0 t1 i rc
  local kibs=()
  t0=$(now_us)
  if run_once "$out" /usr/bin/time -v -o "$work/time.txt" "$@"; then rc=0; else rc=$?; fi
  t1=$(now_us)
  kibs+=($(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt"))
  if (( t1 - t0 > slow_us )); then
    times=($(( t1 - t0 )))
    m_kib=${kibs[0]}
  else
    for (( i = 1; i < 3; i++ )); do
      run_once "$out" /usr/bin/time -v -o "$work/time.txt" "$@" || true
      kibs+=($(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt"))
    done
    m_kib=$(printf '%s\n' "${kibs[@]}" | sort -n | sed -n 2p)
    for (( i = 0; i < runs; i++ )); do
      t0=$(now_us)
      if run_once "$out" "$@"; then rc=0; else rc=$?; fi
      t1=$(now_us)
      times+=($(( t1 - t0 )))
    done
  fi
  m_ms=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {
    m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.2f", m / 1000 }')
  m_rc=$rc
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else printf "-" }'; }

declare -A ours_ms ours_kib plain_ms plain_kib bytes floor_ms mma_ms abc_ms
rows=()
for n in "${sizes[@]}"; do
  "$gen" rag "$n" > "$work/chart$n.rag"
  "$gen" mma "$n" > "$work/chart$n.mma"
  "$gen" abc "$n" > "$work/chart$n.abc"

  measure "$work/ours.mid" "$conv" "$work/chart$n.rag" -o "$work/ours.mid"
  [ "$m_rc" = 0 ] || { echo "bench: trv_conv failed on $n bars" >&2; exit 1; }
  ours_ms[$n]=$m_ms; ours_kib[$n]=$m_kib
  bytes[$n]=$(stat -c %s "$work/ours.mid")
  rm -f "$work/ours.mid"

  measure "$work/plain.mid" "$plain" "$work/chart$n.rag" "$work/plain.mid"
  plain_ms[$n]=$m_ms; plain_kib[$n]=$m_kib
  rm -f "$work/plain.mid"

  STDOUT=1 measure "$work/floor.bin" head -c "${bytes[$n]}" /dev/zero
  floor_ms[$n]=$m_ms; floor_kib=$m_kib
  rm -f "$work/floor.bin"

  mma_cells="- - - "
  if [ $have_mma = 1 ] && (( n <= peer_max )); then
    measure "$work/mma.mid" mma -w -m $(( n + 100 )) "$work/chart$n.mma" -f "$work/mma.mid"
    mma_ms[$n]=$m_ms
    rm -f "$work/mma.mid"
    if [ "$m_rc" = 0 ]; then
      mma_cells="$m_ms $(mib "$m_kib") $(ratio "$m_ms" "${ours_ms[$n]}")"
    else
      mma_cells="failed - -"
    fi
  elif [ $have_mma = 1 ]; then
    mma_cells="not-run - -"
  fi

  abc_cells="- - - "
  abc_note=""
  if [ $have_abc = 1 ]; then
    measure "$work/abc.mid" abc2midi "$work/chart$n.abc" -o "$work/abc.mid"
    abc_ms[$n]=$m_ms
    abc_bytes=$(stat -c %s "$work/abc.mid" 2>/dev/null || echo 0)
    rm -f "$work/abc.mid"
    if [ "$m_rc" = 0 ]; then
      abc_cells="$m_ms $(mib "$m_kib") $(ratio "$m_ms" "${ours_ms[$n]}")"
    else
      abc_cells="$m_ms $(mib "$m_kib") stopped"
      abc_note="abc2midi stopped after $(( abc_bytes / 1024 )) KiB"
    fi
  fi

  rows+=("$n ${ours_ms[$n]} $(mib "${ours_kib[$n]}") ${bytes[$n]} ${plain_ms[$n]} $(mib "${plain_kib[$n]}") \
${floor_ms[$n]} $(mib "$floor_kib") $(ratio "${ours_ms[$n]}" "${floor_ms[$n]}") $mma_cells $abc_cells|$abc_note")
  rm -f "$work/chart$n.rag" "$work/chart$n.mma" "$work/chart$n.abc"
done

echo "Whole-process wall time (median of $runs runs; one run when a run takes over ${SLOW_RUN_S:-10} s),"
echo "peak resident memory (median of three runs under /usr/bin/time -v), on $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)."
echo "core: the conversion behind the smallest front end (bench/plain_conv), without trv_conv's option parsing."
echo
fmt="%9s | %9s %7s %11s | %9s %7s | %9s %7s %8s | %10s %8s %8s | %9s %8s %8s\n"
printf "$fmt" "bars" "trv ms" "MiB" "out bytes" "core ms" "MiB" "floor ms" "MiB" "trv/flr" \
  "mma ms" "MiB" "mma/trv" "abc ms" "MiB" "abc/trv"
printf "%s\n" "----------+-------------------------------+-------------------+----------------------------+-------------------------------+----------------------------"
notes=()
for row in "${rows[@]}"; do
  cells=${row%%|*}
  note=${row#*|}
  # shellcheck disable=SC2086
  printf "$fmt" $cells
  [ -n "$note" ] && notes+=("${cells%% *} bars: $note")
done
for note in "${notes[@]}"; do echo "  $note"; done
if [ $have_mma = 1 ]; then
  for n in "${sizes[@]}"; do
    (( n > peer_max )) && echo "  $n bars: mma not run (PEER_MAX_BARS=$peer_max); its memory grows with the song"
  done
fi
echo

# The goals.
verdict() { if [ "$1" = 1 ]; then echo "yes"; else echo "NO"; fi; }
has() { [ -n "${ours_ms[$1]:-}" ]; }
if has 10000 && has 1000000; then
  exponent=$(awk -v a="${ours_ms[10000]}" -v b="${ours_ms[1000000]}" 'BEGIN { printf "%.2f", log(b / a) / log(100) }')
  core_exponent=$(awk -v a="${plain_ms[10000]}" -v b="${plain_ms[1000000]}" 'BEGIN { printf "%.2f", log(b / a) / log(100) }')
  echo "Time grows as bars^$exponent between 10,000 and 1,000,000 bars (core alone: bars^$core_exponent)."
fi
if has 100000 && has 1000000; then
  exponent=$(awk -v a="${ours_ms[100000]}" -v b="${ours_ms[1000000]}" 'BEGIN { printf "%.2f", log(b / a) / log(10) }')
  echo "Between 100,000 and 1,000,000 bars, where start-up no longer counts: bars^$exponent."
fi
if has 1000 && has 1000000; then
  a=${ours_kib[1000]} b=${ours_kib[1000000]}
  same=$(awk -v a="$a" -v b="$b" 'BEGIN { print ((b - a < 256 && a - b < 256) ? 1 : 0) }')
  small=$(awk -v b="$b" 'BEGIN { print ((b < 4096) ? 1 : 0) }')
  echo "Peak memory at 1,000 and 1,000,000 bars: $(mib "$a") and $(mib "$b") MiB;" \
    "the same: $(verdict "$same"), below 4 MiB: $(verdict "$small")" \
    "(core alone: $(mib "${plain_kib[1000]}") and $(mib "${plain_kib[1000000]}") MiB)."
fi
for n in "${sizes[@]}"; do
  (( n >= 1000 )) || continue
  line="$n bars:"
  floor_ok=$(awk -v a="${ours_ms[$n]}" -v b="${floor_ms[$n]}" 'BEGIN { print ((a <= 2 * b) ? 1 : 0) }')
  line+=" at most 2x the floor: $(verdict "$floor_ok") ($(ratio "${ours_ms[$n]}" "${floor_ms[$n]}")x; core $(ratio "${plain_ms[$n]}" "${floor_ms[$n]}")x)"
  if [ -n "${mma_ms[$n]:-}" ]; then
    ok=$(awk -v a="${mma_ms[$n]}" -v b="${ours_ms[$n]}" 'BEGIN { print ((a >= 1000 * b) ? 1 : 0) }')
    line+="; 1000x mma: $(verdict "$ok") ($(ratio "${mma_ms[$n]}" "${ours_ms[$n]}")x; core $(ratio "${mma_ms[$n]}" "${plain_ms[$n]}")x)"
  fi
  echo "  $line"
done
for row in "${rows[@]}"; do
  cells=${row%%|*}; set -- $cells
  n=$1
  (( n >= 1000 )) || continue
  [ "${15:-}" = stopped ] && continue
  [ -n "${abc_ms[$n]:-}" ] || continue
  ok=$(awk -v a="${abc_ms[$n]}" -v b="${ours_ms[$n]}" 'BEGIN { print ((a >= 5 * b) ? 1 : 0) }')
  echo "  $n bars: 5x abc2midi: $(verdict "$ok") ($(ratio "${abc_ms[$n]}" "${ours_ms[$n]}")x; core $(ratio "${abc_ms[$n]}" "${plain_ms[$n]}")x)"
done
if has 32; then
  ok=$(awk -v a="${ours_ms[32]}" 'BEGIN { print ((a < 5) ? 1 : 0) }')
  echo "32 bars under 5 ms: $(verdict "$ok") (${ours_ms[32]} ms; core alone ${plain_ms[32]} ms)."
fi
