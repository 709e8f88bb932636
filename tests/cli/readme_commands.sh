#!/usr/bin/env bash
# readme_commands.sh SOURCE_DIR BUILD_DIR -- every command of the README's
# ```sh blocks run as written, in order, in one shell, from the root of a copy
# of the repository whose build/ is BUILD_DIR; fails naming each command that
# exits with a status other than 0.
#
# Passed over, by one rule: a command whose first word is a script of
# scripts/ sets up the machine, builds or packages (the opening commands,
# the package's), and this test runs on what they made.
# A command with --play plays through FluidSynth's file driver, and is
# stopped after a few seconds as Ctrl-C would stop it (exit 130 is success).
set -uo pipefail
src=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the commands read: the charts and the manuals beside the README.
cp -r "$src/README.md" "$src/examples" "$src/docs" "$work/"
ln -s "$build" "$work/build"

# The commands, a backslash at a line's end joining it to the next, each
# with the README's line it starts on.
commands=$(awk '
    /^```sh$/ { inBlock = 1; next }
    /^```/    { inBlock = 0; next }
    inBlock {
        if (pending == "") start = NR
        line = $0
        if (sub(/\\$/, "", line)) { pending = pending line; next }
        cmd = pending line
        pending = ""
        if (cmd ~ /^[ \t]*(#|$)/) next
        print start "\t" cmd
    }' "$src/README.md")
[ -n "$commands" ] || { echo "no command found in the README"; exit 1; }

script=$work/.readme-commands
: >"$script"
ran=0
while IFS=$'\t' read -r at cmd; do
    first=${cmd%% *}
    if [[ $first == scripts/* ]]; then
        echo "README.md:$at: passed over (sets up the machine): $cmd"
        continue
    fi
    ran=$((ran + 1))
    if [[ $cmd == *--play* ]]; then
        # Plays for a few seconds; a failure to start ends it at once.
        cmd=${cmd//--play/--play --audio-driver file}
        printf 'bash -c %q & player=$!\n' "$cmd" >>"$script"
        printf '( sleep 4; kill -INT $player ) 2>/dev/null & stopper=$!\n' >>"$script"
        printf 'wait $player; st=$?; kill $stopper 2>/dev/null; [ $st = 130 ] && st=0\n' >>"$script"
    else
        printf '{ %s\n}; st=$?\n' "$cmd" >>"$script"
    fi
    printf '[ $st = 0 ] || { printf "README.md:%s: exit %%s: %%s\\n" "$st" %q; failed=1; }\n' "$at" "$cmd" >>"$script"
done <<<"$commands"
printf 'exit ${failed:-0}\n' >>"$script"

cd "$work"
if bash -o pipefail "$script" </dev/null >"$work/.out" 2>&1; then
    echo "$ran commands of the README ran"
    exit 0
fi
grep '^README.md:' "$work/.out"
echo "--- all output:"
cat "$work/.out"
exit 1
