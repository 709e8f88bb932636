#!/usr/bin/env bash
# x11_test.sh -- the desktop program on a virtual X display, driven by
# real keys and clicks: caption and menu, controls, a missing chord text,
# choosing a text and saving, odd chord texts, the help window, and Exit
# answered No then Yes.
#   x11_test.sh TRV_WINDOW REFERENCE_CONVERT OUTPUT_FOLDER
# Screenshots land in OUTPUT_FOLDER/ui-screens; main-window.png and
# playing.png there are the ones docs/desktop/ holds.
set -euo pipefail

prog=$1
reference=$2
out=$3
work="$out/x11-work"
screens="$out/ui-screens"
rm -rf "$work" "$screens"
mkdir -p "$work" "$screens"
trace="$work/trace.txt"
: > "$trace"

xvfb_pid=""
prog_pid=""
cleanup() {
    [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- trace of message boxes and dialogs:" >&2
    cat "$trace" >&2
    import -window root "$screens/failure.png" 2>/dev/null || true
    exit 1
}

# Polls a command every 0.1 s until it holds, for at most three times $1
# seconds of the wall clock: the waits guard against a window that never
# comes, and a loaded machine (a build beside the test) may take that long.
within() {
    local deadline=$((SECONDS + 3 * $1))
    shift
    while ((SECONDS < deadline)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    "$@"
}

window_named() { timeout 2 xdotool search --name "$1" 2>/dev/null | head -n 1; }
shown() { [ -n "$(window_named "$1")" ]; }
gone() { ! shown "$1"; }
running() { kill -0 "$prog_pid" 2>/dev/null; }

# Gives the keyboard to the window titled $1 (a pattern).
focus() {
    local id
    within 5 shown "$1" || fail "no window '$1'"
    id=$(window_named "$1")
    within 3 timeout 2 xdotool windowfocus "$id" 2>/dev/null || fail "cannot focus '$1'"
    sleep 0.2
}

keys() { timeout 5 xdotool key --delay 60 "$@"; sleep 0.3; }
typed() { timeout 10 xdotool type --delay 20 "$1"; }

# One command of the main window's menu, by its mnemonics.
menu() {
    focus "$main"
    keys "alt+$1"
    keys "$2"
}

box_said() { grep -qF "$(printf 'messagebox\t%s\t%s' "$1" "$2")" "$trace"; }

# Choose Text and SMF Save, each dialog answered with the path $1.
choose() {
    menu f t
    focus '^Choose Text$'
    keys ctrl+a
    typed "$1"
    keys Return
    within 5 gone '^Choose Text$' || fail "Choose Text did not close for $1"
}
save_as() {
    menu f s
    focus '^SMF Save format1$'
    keys ctrl+a
    typed "$1"
    keys Return
    within 10 gone '^SMF Save format1$' || fail "SMF Save did not close for $1"
}

# The FILE ERROR box says $1 (about $2); Return closes it.
file_error() {
    within 5 shown '^FILE ERROR$' || fail "no FILE ERROR box for $2"
    box_said "FILE ERROR" "$1" || fail "wrong message for $2"
    focus '^FILE ERROR$'
    keys Return
    within 5 gone '^FILE ERROR$' || fail "the FILE ERROR box stayed"
}

# Chord text $1 chosen and saved as $2 without a message box: the file is
# the one the conversion writes from the window's record. With $3, the
# CHART WARNINGS dialog comes up instead, and Return closes it.
save_matches_record() {
    local before reference_out=${2%.mid}-reference.mid
    choose "$1"
    before=$(wc -l < "$trace")
    save_as "$2"
    within 10 test -s "$2" || fail "no MIDI file written from $1"
    if [ -n "${3:-}" ]; then
        within 5 shown '^CHART WARNINGS$' || fail "no CHART WARNINGS dialog for $1"
        grep -qF "$(printf 'dialog\tCHART WARNINGS')" "$trace" || fail "the warnings dialog was not traced for $1"
        focus '^CHART WARNINGS$'
        [ "$3" = screenshot ] && import -window root "$screens/warnings.png"
        keys Return
        within 5 gone '^CHART WARNINGS$' || fail "the CHART WARNINGS box stayed"
    elif tail -n +$((before + 1)) "$trace" | grep -q "^messagebox"; then
        fail "a message box came up for $1"
    fi
    "$reference" "$1" "$reference_out" "${settings[@]}" || fail "the reference conversion of $1 failed"
    cmp "$2" "$reference_out" || fail "the window's file from $1 differs from the record's"
}

# ---------------------------------------------------------------- start

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
within 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# In a sanitizer build, fontconfig's caches are not the program's leaks.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# FluidSynth's file driver stands in for a sound card: it writes what it
# plays, in real time, into a temporary file in the program's folder, put in
# place as fluidsynth.wav when playing stops.
# A HOME of its own: no settings file but the test's.
mkdir -p "$work/home"
(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= XDG_STATE_HOME= TRV_WINDOW_TRACE="$trace" TRV_AUDIO_DRIVER=file \
    exec "$prog") >"$work/program.log" 2>&1 &
prog_pid=$!

# The caption is the program's name, after the chart's once one is chosen.
main='^(TRV_CONV|.* TRV_CONV)$'
within 10 shown '^TRV_CONV$' || fail "the main window did not open with its caption"
sleep 0.5
geometry=$(xdotool getwindowgeometry "$(window_named "$main")")
echo "$geometry" | grep -q "Geometry: 592x462" || fail "main window size: $geometry"

# ---------------------------------------------------------------- controls

# The first stop of the keyboard is the tempo bar: three steps right; Tab
# to the tempo's field, where 126 is typed over the 123 it shows; Tab to
# the module list, one entry down (GS to LA). Then the mouse (client
# places; the menu bar lies above them): three clicks on the left arrow of
# the guitar's volume at 210,144; in the banjo's style list at 90,100 a
# click on the lower arrow of its scroll bar alone chooses the next entry,
# "Trv Role 4" (barr=3), as a spin box does.
click() {
    timeout 5 xdotool mousemove --window "$(window_named "$main")" "$1" $(($2 + 22)) click --repeat "${3:-1}" --delay 250 1
    sleep 0.3
}
focus "$main"
keys Right Right Right
keys Tab ctrl+a
typed 126
keys Tab Down
click 218 152 3
click 190 114
settings=(tempo=126 module=2 pchg2=16 pchg3=60 pchg4=58 pchg5=53 vol3=97 barr=3)

# ---------------------------------------------------------------- no chord text yet

save_as "$work/out.mid"
file_error "CANNOT OPEN THE TEXT FILE" "a missing chord text"
[ ! -e "$work/out.mid" ] || fail "a file was written without a chord text"

# Escape cancels a file dialog.
menu f t
focus '^Choose Text$'
keys Escape
within 5 gone '^Choose Text$' || fail "Escape did not cancel Choose Text"

# ---------------------------------------------------------------- choose and save

printf '$4/4\n|C |G |D7 |G !\n|C . . . |F |C / G |C |\n' > "$work/tune.rag"
save_matches_record "$work/tune.rag" "$work/out.mid"
within 5 shown '^tune\.rag .* TRV_CONV$' || fail "the caption does not name the chart chosen"
# The window alone, as docs/desktop shows it.
import -window "$(window_named "$main")" "$screens/main-window.png"

# ---------------------------------------------------------------- play and stop

# F5 plays the text chosen; the sound goes on while the window answers the
# keyboard; Escape stops it without closing anything.
sound="$work/fluidsynth.wav"
# What the driver has written: its unnamed temporary file while it plays.
size_of() {
  local fd most=0 n
  for fd in /proc/"$prog_pid"/fd/*; do
    case $(readlink "$fd" 2>/dev/null) in
      "$(realpath "$work")"/\#*) n=$(stat -L -c %s "$fd" 2>/dev/null || echo 0); [ "$n" -gt "$most" ] && most=$n ;;
    esac
  done
  echo "$most"
}
growing() { local a; a=$(size_of); sleep 0.3; [ "$(size_of)" -gt "$a" ]; }
still() { local a; a=$(size_of); sleep 0.3; [ "$(size_of)" -eq "$a" ]; }
sounding() { [ "$(size_of)" -gt 0 ]; }
focus "$main"
keys F5
within 5 sounding || fail "F5 did not play"
within 5 growing || fail "the sound did not go on after F5"
keys alt+f Escape
within 3 growing || fail "the sound stopped when the menu was used"
# A click on the fifth bar in the chart view (its second row, first cell,
# at client 66,344) plays on from there: that bar is marked, filled.
marked() {
    local pixel
    pixel=$(import -window "$(window_named "$main")" -crop 1x1+66+$((344 + 22)) txt:- 2>/dev/null | tail -n 1)
    ! echo "$pixel" | grep -qiE '#FFFFFF|white'
}
! marked || fail "the fifth bar was marked before it played"
click 66 344
within 3 marked || fail "the bar clicked in the chart view was not marked as playing"
import -window "$(window_named "$main")" "$screens/playing.png"
focus "$main"
keys Escape
within 3 still || fail "Escape did not stop the sound"
within 3 test -s "$sound" || fail "the sound played was not put in place as $sound at Stop"
running || fail "the program ended on Escape"
shown "$main" || fail "Escape closed the main window"

# A chart with warnings is saved all the same; one box says how many and where.
printf '$*GUITAR:carter\n|G C |Bb |Cxq |\n' > "$work/warned.rag"
save_matches_record "$work/warned.rag" "$work/warned.mid" screenshot

# ---------------------------------------------------------------- odd chord texts

# Texts of any bytes convert to the record's file, with what they drop told
# in the warnings box; what is no regular file (a named pipe nobody writes
# to) is refused, not waited on.
head -c 16384 "$prog" > "$work/binary.rag"
printf '$*GUITAR:Carter\0\n|G|\0|C|\n\0|D7|G!\n' > "$work/nul.rag"
{ printf '|G   %.0s' $(seq 25000); printf '\n'; } > "$work/long.rag"
printf '$*GUITAR:Carter\r|G|C|\r|D7|G!\r' > "$work/lone-cr.rag"
for odd in binary nul long; do
    save_matches_record "$work/$odd.rag" "$work/$odd.mid" warned
done
save_matches_record "$work/lone-cr.rag" "$work/lone-cr.mid"

mkfifo "$work/pipe"
choose "$work/pipe"
file_error "CANNOT OPEN THE FILE" "a named pipe"
running || fail "the program ended after the named pipe"

# Resizing moves no control: the client area looks the same afterwards,
# but for the dotted frame of the keyboard focus, which may pass to the
# next control meanwhile (a moved control differs by thousands of pixels).
main_id=$(window_named "$main")
import -window "$main_id" -crop 592x440+0+22 "$work/client-before.png"
timeout 5 xdotool windowsize "$main_id" 760 480
sleep 0.5
import -window "$main_id" -crop 592x440+0+22 "$work/client-after.png"
moved=$(compare -metric AE "$work/client-before.png" "$work/client-after.png" null: 2>&1 || true)
[ "${moved%% *}" -lt 800 ] || fail "resizing moved the controls ($moved pixels differ)"
timeout 5 xdotool windowsize "$main_id" 592 462

# ---------------------------------------------------------------- import

# A file of two ABC tunes: Choose Tune lists them, Down and Enter pick the
# second, and SMF Save writes it.
printf 'X:1\nT:First\nK:G\nL:1/4\n"G"GABc|"D7"dcBA|\n\nX:2\nT:Second\nM:3/4\nK:D\nL:1/4\n"D"DFA|"A7"EGB|\n' > "$work/reels.abc"
choose "$work/reels.abc"
focus '^Choose Tune$'
import -window root "$screens/choose-tune.png"
keys Down Return
within 5 gone '^Choose Tune$' || fail "Enter did not close Choose Tune"
within 5 shown '^reels\.abc .* TRV_CONV$' || fail "the caption does not name the file imported"
save_as "$work/reels.mid"
within 10 test -s "$work/reels.mid" || fail "no MIDI file written from the imported tune"
grep -q "$(printf 'messagebox\t')" <(tail -n 2 "$trace") && fail "a message box came up for the imported tune"

# ---------------------------------------------------------------- practice

# Options > Practice... from the keyboard: Transpose has the focus, Tab goes
# on to Count-in and Times, Alt+W to Swing, Enter is OK. SMF Save then writes what the conversion writes with the same
# practice settings; they stay for the rest of the run.
menu o p
focus '^Practice$'
import -window root "$screens/practice-dialog.png"
keys ctrl+a
typed 2
keys Tab ctrl+a
typed 2
keys Tab ctrl+a
typed 3
# A label's letter gives its field the focus.
keys alt+w
typed 60
keys Return
within 5 gone '^Practice$' || fail "the Practice dialog did not close on Enter"
settings+=(transpose=2 countin=2 times=3 swing=60)
save_matches_record "$work/tune.rag" "$work/practice.mid"
# Escape cancels the dialog and keeps what OK kept.
menu o p
focus '^Practice$'
keys ctrl+a
typed 5
keys Escape
within 5 gone '^Practice$' || fail "Escape did not cancel the Practice dialog"
save_matches_record "$work/tune.rag" "$work/practice-again.mid"

# ---------------------------------------------------------------- a long save

# A save that takes more than a moment shows how far it is; Escape cancels
# it, with no box, and the file it would have replaced is kept.
awk 'BEGIN { for (i = 0; i < 15000; i++) print "|G   |C   |D7  |G   |" }' > "$work/long.rag"
choose "$work/long.rag"
menu o p
focus '^Practice$'
keys alt+m
typed 99
keys Return
within 5 gone '^Practice$' || fail "the Practice dialog did not close on Enter"
printf 'old' > "$work/kept.mid"
listed=$(ls -A "$work")
before=$(wc -l < "$trace")
menu f s
focus '^SMF Save format1$'
keys ctrl+a
typed "$work/kept.mid"
keys Return
focus '^SMF Save$'
import -window root "$screens/saving.png"
keys Escape
within 10 gone '^SMF Save$' || fail "Escape did not cancel the long save"
[ "$(cat "$work/kept.mid")" = old ] || fail "a cancelled save changed the file"
[ "$(ls -A "$work")" = "$listed" ] || fail "a cancelled save left a file behind"
tail -n +$((before + 1)) "$trace" | grep -q "^messagebox" && fail "a box came up for a cancelled save"
grep -qF "$(printf 'dialog-end\tSMF Save\t2')" "$trace" || fail "the progress box did not end cancelled"

# ---------------------------------------------------------------- repeats written out

# Save Tab... from the keyboard: Alt+W ticks Repeats written out, Alt+N goes
# back to the name; the tab then writes every time through, no :| left, and
# the box is remembered for the next run.
printf '$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=3\n|D7 |G !\n' > "$work/reel.rag"
choose "$work/reel.rag"
menu f b
focus '^Save Tab$'
keys alt+w
import -window root "$screens/save-tab.png"
keys alt+n ctrl+a
typed "$work/reel.tab"
keys Return
within 10 gone '^Save Tab$' || fail "Save Tab did not close"
within 10 test -s "$work/reel.tab" || fail "no tab written from the reel"
grep -q ':|' "$work/reel.tab" && fail "the tab with repeats written out has repeat signs"

# The chart chosen last again: the one the restart below finds.
choose "$work/tune.rag"

# ---------------------------------------------------------------- help

menu h h
focus '^HELP SYSTEM$'
help_id=$(window_named '^HELP SYSTEM$')
import -window "$help_id" "$work/help-before.png"
keys Down Return
sleep 0.3
import -window "$help_id" "$work/help-after.png"
changed=$(compare -metric AE "$work/help-before.png" "$work/help-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 200 ] 2>/dev/null || fail "the help text did not appear (changed pixels: $changed)"
import -window root "$screens/help-window.png"

# ---------------------------------------------------------------- exit

question='^Exit$'
menu f x
within 5 shown "$question" || fail "Exit did not ask"
focus "$question"
keys n
within 5 gone "$question" || fail "the question stayed after No"
sleep 0.3
running || fail "No ended the program"
shown "$main" || fail "No closed the main window"

menu f x
focus "$question"
keys y
within 5 bash -c "! kill -0 $prog_pid 2>/dev/null" || fail "Yes did not end the program"
status=0
wait "$prog_pid" || status=$?
prog_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qx 'unroll = 1' "$work/home/.local/state/trv-conv/window" || fail "Repeats written out was not remembered"

# ---------------------------------------------------------------- restart

# Started again, the window comes back with the chart chosen last.
(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= XDG_STATE_HOME= TRV_WINDOW_TRACE="$trace" TRV_AUDIO_DRIVER=file \
    exec "$prog") >>"$work/program.log" 2>&1 &
prog_pid=$!
within 10 shown '^tune\.rag .* TRV_CONV$' || fail "the chart chosen last did not come back after a restart"
menu f x
focus "$question"
keys y
within 5 bash -c "! kill -0 $prog_pid 2>/dev/null" || fail "Yes did not end the restarted program"
wait "$prog_pid" || fail "the restarted program failed"
prog_pid=""
echo "ok: screenshots in $screens"
