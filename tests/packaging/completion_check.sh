#!/usr/bin/env bash
# Completes trv_conv and trv_window command lines with the bash completions
# we install and checks the offers, taken from the program at PROGRAM:
#   completion_check.sh COMPLETIONS_FOLDER PROGRAM
# Exits 77 (skipped) where Debian's bash-completion is missing.
set -uo pipefail
completions=$(realpath "$1") program=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "$framework not found (Debian's bash-completion): the completion is not checked"
  exit 77
fi
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completions/trv_conv.bash"
# shellcheck source=/dev/null
source "$completions/trv_window.bash"
PATH=$(dirname "$program"):$PATH

work=$(mktemp -d "${TMPDIR:-/tmp}/trv-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
touch "$work/reel.rag" "$work/waltz.rag" "$work/notes.txt"
mkdir "$work/tunes"
cd "$work" || exit 1

# offers LINE: what completing the end of LINE offers, one a line, sorted.
# Words split as readline splits them, '=' breaking a word.
offers() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  local IFS=$' \t\n'
  read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
  [[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

failures=0
# expect LINE WORD...: completing LINE offers exactly WORD... (in any order).
expect() {
  local line=$1 got want
  shift
  got=$(offers "$line")
  want=$(printf '%s\n' "$@" | sort)
  if [ "$got" != "$want" ]; then
    printf 'completing "%s"\n  offered: %s\n  wanted:  %s\n' "$line" "$(echo $got)" "$(echo $want)" >&2
    failures=$((failures + 1))
  fi
}
# includes LINE WORD...: completing LINE offers at least WORD...
includes() {
  local line=$1 got w
  shift
  got=$(offers "$line")
  for w in "$@"; do
    grep -qxF -- "$w" <<<"$got" || {
      printf 'completing "%s" does not offer "%s"; it offers: %s\n' "$line" "$w" "$(echo $got)" >&2
      failures=$((failures + 1))
    }
  done
}

guitar_styles=$("$program" --list-styles | sed -n '/^guitar /,/^[^ ]/{/^  /{s/^  //;s/:.*//;s/ *(default)$//;p}}')
mapfile -t guitar <<<"$guitar_styles"
[ "${#guitar[@]}" -gt 5 ] || { echo "--list-styles lists no guitar styles" >&2; exit 1; }

includes "trv_conv --gu" --guitar
includes "trv_conv -" -o --output --banjo --mandolin --fiddle --module --tone --list-styles --list-tones --wav
expect "trv_conv --guitar " "${guitar[@]}"
expect "trv_conv --guitar=" "${guitar[@]}"
expect "trv_conv --guitar car" Carter "Carter 4"
expect "trv_conv --banjo trv" "Trv Role" "Trv Role 4"
expect "trv_conv --fiddle lo" "Long Tone"
expect "trv_conv --module " GM GS LA Num Bank
expect "trv_conv --list-tones l" LA
expect "trv_conv --tone " banjo= guitar= mandolin= fiddle= bass=
expect "trv_conv --volume m" mandolin=
expect "trv_conv --tone fiddle=Vio" Violin Viola
expect "trv_conv --module LA --tone fiddle=Vio" "Violin 1" "Violin 2"
expect "trv_conv --module=LA --tone guitar=Gtr" "Gtr 1" "Gtr 2"
expect "trv_conv --tempo "
expect "trv_conv --render-threads "
expect "trv_conv --list-tones " GM GS LA Num Bank
expect "trv_conv --bank g" guitar=
expect "trv_conv --mute " banjo guitar mandolin fiddle bass
expect "trv_conv --audio w" waltz.rag
expect "trv_conv --force w" waltz.rag
expect "trv_conv --soundfont " tunes
expect "trv_conv " notes.txt reel.rag tunes waltz.rag
expect "trv_conv --guitar Carter w" waltz.rag
expect "trv_window " notes.txt reel.rag tunes waltz.rag
expect "trv_window reel.rag "

if [ "$failures" -gt 0 ]; then
  echo "completion: $failures offers wrong" >&2
  exit 1
fi
echo "completion: every offer right"
