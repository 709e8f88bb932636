# bash completion for trv_window                           -*- shell-script -*-

# trv_window [CHORD_TEXT]: one chord text, and any file can be one.
_trv_window()
{
    local cur prev words cword
    _init_completion || return
    ((cword == 1)) && _filedir
} &&
    complete -F _trv_window trv_window

# ex: filetype=sh
