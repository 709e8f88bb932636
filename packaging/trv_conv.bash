# bash completion for trv_conv                             -*- shell-script -*-
#
# Options and what each takes, styles, instruments, modules and tones come
# from the program itself (--help, --list-styles, --list-tones), so they
# never fall behind it.

# _trv_conv_offer LIST: the newline-separated LIST entries that begin with
# the word being completed, its case ignored as the program ignores it.
# Names with blanks ("Carter 4") are quoted by readline, as file names are.
_trv_conv_offer()
{
    local typed word IFS=$'\n'
    typed=$(dequote "$cur")
    typed=${typed,,}
    COMPREPLY=()
    for word in $1; do
        [[ ${word,,} == "$typed"* ]] && COMPREPLY+=("$word")
    done
    compopt -o filenames 2>/dev/null
}

# The options, from the lines of --help that begin with them:
#   -o,--output FILE                Write the MIDI file ...
_trv_conv_options()
{
    "$1" --help 2>/dev/null | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr , '\n' | sort -u
}

# What OPTION ($2) takes, as --help names it: FILE, STYLE, INSTRUMENT=0..127,
# ...; nothing for a flag. The name follows the option after one blank, the
# help text after several:
#   --render-threads N              Synthesizers rendering ...
#   --force                         Replace an output file ...
_trv_conv_value()
{
    local line
    while IFS= read -r line; do
        [[ $line =~ ^\ \ (-[^ ]*)(\ [^ ]+)? ]] || continue
        [[ ,${BASH_REMATCH[1]}, == *,"$2",* ]] || continue
        printf '%s\n' "${BASH_REMATCH[2]# }"
        return
    done <<<"$("$1" --help 2>/dev/null)"
}

# The instruments, and the styles of one instrument, from --list-styles:
#   banjo (--banjo)
#     Trv Role (default): what it sounds like
_trv_conv_instruments()
{
    "$1" --list-styles 2>/dev/null | sed -n 's/^\([a-z][a-z]*\) (--.*/\1/p'
}
_trv_conv_styles()
{
    "$1" --list-styles 2>/dev/null |
        sed -n "/^$2 /,/^[^ ]/{/^  /{s/^  //;s/:.*//;s/ *(default)\$//;p}}"
}

# The module types, from the list a bad one gets.
_trv_conv_modules()
{
    "$1" --list-tones '?' 2>&1 | sed -n 's/.*choose one of: //p' | sed 's/, */\n/g'
}

# The tone names of the module named on the line (GS without one), from
#   --list-tones MODULE:    16  Harpsi 1          (banjo)
_trv_conv_tones()
{
    local i module=GS
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --module) module=${words[i + 1]} ;;
            --module=*) module=${words[i]#--module=} ;;
        esac
    done
    "$1" --list-tones "$(dequote "$module")" 2>/dev/null |
        sed -n 's/^ *[0-9][0-9]*  //; T; s/ \{2,\}(.*)$//; s/ *$//; p'
}

# INSTRUMENT=VALUE: the instrument, or with it typed the values ($2) of it.
_trv_conv_instrument_value()
{
    if [[ $cur != *=* ]]; then
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$(_trv_conv_instruments "$1" | sed 's/$/=/')" -- "$cur"))
        compopt -o nospace 2>/dev/null
        return
    fi
    [[ -n $2 ]] || return
    # Readline completes only what follows the last '=' when '=' breaks words.
    local instrument=${cur%%=*}
    cur=${cur#*=}
    _trv_conv_offer "$2"
    if [[ $COMP_WORDBREAKS != *=* ]]; then
        COMPREPLY=("${COMPREPLY[@]/#/$instrument=}")
    fi
}

_trv_conv()
{
    local cur prev words cword split
    _init_completion -s -n = || return

    case $prev in
        -o | --output)
            _filedir '@(mid|midi)'
            return
            ;;
        --wav)
            _filedir wav
            return
            ;;
        --svg)
            _filedir svg
            return
            ;;
        --soundfont)
            _filedir '@(sf2|sf3)'
            return
            ;;
        --tone)
            [[ $cur == *=* ]] && local tones=$(_trv_conv_tones "$1")
            _trv_conv_instrument_value "$1" "${tones-}"
            return
            ;;
    esac
    if [[ $prev == -* ]]; then
        case $(_trv_conv_value "$1" "$prev") in
            '') ;;
            STYLE)
                _trv_conv_offer "$(_trv_conv_styles "$1" "${prev#--}")"
                return
                ;;
            MODULE | '[MODULE]')
                _trv_conv_offer "$(_trv_conv_modules "$1")"
                return
                ;;
            FILE | PATH)
                _filedir
                return
                ;;
            INSTRUMENT=*)
                _trv_conv_instrument_value "$1" ""
                return
                ;;
            INSTRUMENT)
                COMPREPLY=($(compgen -W "$(_trv_conv_instruments "$1")" -- "$cur"))
                return
                ;;
            *)
                # A number or a name the program has no list of.
                return
                ;;
        esac
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_trv_conv_options "$1")' -- "$cur"))
        return
    fi
    # Any file can be a chord text.
    _filedir
} &&
    complete -F _trv_conv trv_conv

# ex: filetype=sh
