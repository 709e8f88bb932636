#!/usr/bin/env bash
# Render benchmark: the 128-bar chart rendered to WAV by trv_conv --wav
# (a thread a core, then --render-threads 1 and 2, then both renderers
# held to 2 and to 4 cores with taskset) and by fluidsynth -F on the same
# MIDI file, in one run: wall time, peak memory, the speed-up
# against fluidsynth, how far each sound differs from one synthesizer's
# rendering, the sound after the last note, and the md5 of every trv_conv
# WAV (the same on any number of threads and cores). Then the time to the first
# sound of --play through FluidSynth's file driver, and of the window's Play.
#
#   bench/render.sh [BUILD_DIR]       (default: build-bench, a Release build)
#
# Environment: BARS=128, SOUNDFONT=/usr/share/sounds/sf2/FluidR3_GM.sf2.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

build=${1:-build-bench}
bars=${BARS:-128}
font=${SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
for tool in /usr/bin/time fluidsynth; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup-debian.sh installs it)" >&2; exit 1; }
done
[ -r "$font" ] || { echo "bench: no SoundFont at $font (fluid-soundfont-gm)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/trv_render_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j "$(nproc)" --target trv_conv gen_chart sound_check &&
       { [ ! -d "$build/ui" ] || cmake --build "$build" -j "$(nproc)" --target window_first_sound; }; } > "$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
conv=$(realpath "$build/cli/trv_conv")
gen=$(realpath "$build/bench/gen_chart")
check=$(realpath "$build/bench/sound_check")

"$gen" rag "$bars" > "$work/chart.rag"
"$conv" "$work/chart.rag" -o "$work/chart.mid"
read -r first_note last_note < <("$check" notes "$work/chart.mid")

# timed NAME CMD...: wall seconds and peak resident KiB of one run.
timed() {
  local name=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/$name.time" "$@" >/dev/null 2>&1
  read -r secs kib < "$work/$name.time"
  eval "${name}_s=$secs ${name}_kib=$kib"
}

# fluidsynth at the gain trv_conv renders with, so the sounds compare.
timed fluid fluidsynth -ni -g 0.4 -F "$work/fluid.wav" -T wav -O s16 -r 44100 "$font" "$work/chart.mid"
timed one "$conv" "$work/chart.rag" -o "$work/one.mid" --wav "$work/one.wav" --render-threads 1
timed two "$conv" "$work/chart.rag" -o "$work/two.mid" --wav "$work/two.wav" --render-threads 2
timed all "$conv" "$work/chart.rag" -o "$work/all.mid" --wav "$work/all.wav"
# The same on 2 and 4 of the machine's cores, fluidsynth pinned alike: the
# speed-up a machine of that many cores would see.
for cores in 2 4; do
  [ "$(nproc)" -ge "$cores" ] || continue
  timed "fluid$cores" taskset -c "0-$((cores - 1))" fluidsynth -ni -g 0.4 -F "$work/fluid$cores.wav" -T wav -O s16 -r 44100 "$font" "$work/chart.mid"
  timed "cores$cores" taskset -c "0-$((cores - 1))" "$conv" "$work/chart.rag" -o "$work/cores$cores.mid" --wav "$work/cores$cores.wav"
done

echo "$bars bars, $(nproc) cores (load average $(cut -d' ' -f1 /proc/loadavg)); music ${last_note} s to the last note's end"
printf '%-34s %8s %9s %9s %12s %10s\n' "renderer" "wall s" "peak MiB" "speed-up" "diff dB" "after end"
row() {
  local name=$1 label=$2 wav=$3 against=${4:-fluid_s}
  local secs=${name}_s kib=${name}_kib diff len
  read -r diff _ len < <("$check" compare "$work/one.wav" "$wav")
  printf '%-34s %8.2f %9.1f %8.2fx %12s %9.2fs\n' "$label" "${!secs}" "$(echo "${!kib} / 1024" | bc -l)" \
    "$(echo "${!against} / ${!secs}" | bc -l)" "$diff" "$(echo "$len - $last_note" | bc -l)"
}
row fluid "fluidsynth -F" "$work/fluid.wav"
row one "trv_conv --render-threads 1" "$work/one.wav"
row two "trv_conv --render-threads 2" "$work/two.wav"
row all "trv_conv (one thread a core)" "$work/all.wav"
for cores in 2 4; do
  [ "$(nproc)" -ge "$cores" ] || continue
  row "fluid$cores" "fluidsynth -F on $cores cores" "$work/fluid$cores.wav" "fluid${cores}_s"
  row "cores$cores" "trv_conv on $cores cores" "$work/cores$cores.wav" "fluid${cores}_s"
done
echo "(speed-up: against fluidsynth on as many cores; diff: the sound against trv_conv's"
echo " one-thread rendering, dB below its RMS level;"
echo " fluidsynth's 16-bit output is dithered)"
echo "md5 of trv_conv's WAVs (1 thread, 2 threads, a thread a core, 2 and 4 cores):"
(cd "$work" && md5sum one.wav two.wav all.wav cores2.wav cores4.wav 2>/dev/null)

# Time to the first sound of --play: the file driver writes in real time
# from its start, so the time before it starts is the run's wall time less
# the sound it wrote; the first sound is that plus the first non-silent
# sample, less where the music's first note is.
printf '$4/4\n|G |C |D7 |G |\n' > "$work/four.rag"
read -r four_first _ < <("$conv" "$work/four.rag" -o "$work/four.mid" && "$check" notes "$work/four.mid")
(cd "$work" && /usr/bin/time -f "%e" -o play.time "$conv" four.rag --play --audio-driver file >/dev/null 2>&1)
read -r _ _ played < <("$check" compare "$work/fluidsynth.wav" "$work/fluidsynth.wav")
onset=$("$check" onset "$work/fluidsynth.wav")
echo "--play: first sound $(echo "$(cat "$work/play.time") - $played + $onset - $four_first" | bc -l | xargs printf '%.3f') s after the start" \
     "(an upper bound: the run's end is counted too)"

# The window: from Play, its SoundFont loaded at start, to the first note.
if [ -x "$build/bench/window_first_sound" ]; then
  window=$(realpath "$build/bench/window_first_sound")
  echo "window Play: first sound $(cd "$work" && rm -f fluidsynth.wav && "$window" "$OLDPWD/examples/short.rag") s after Play"
fi
