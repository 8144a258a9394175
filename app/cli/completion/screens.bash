# Bash completion for `screens` and `screens-app`: commands, options, screen names and content
# files. The commands and options are read from the programs' own --help, so that this file
# never lists them a second time; screen names come from `screens list`.

# The long options that PROGRAM ARGS... --help names.
_screens_options() {
    "$@" --help 2>/dev/null | grep -oE -- '(^|[ ,])--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u
}

# The commands that PROGRAM --help lists.
_screens_commands() {
    "$1" --help 2>/dev/null | awk '/^(Subcommands|Commands):/ {on = 1; next} on && /^  [a-z]/ {print $1}'
}

# The levels that `list --level` takes, as its help gives them ("from 1 to 4").
_screens_levels() {
    local from to
    read -r from to < <("$1" list --help 2>/dev/null | sed -nE 's/.*--level .* from ([0-9]+) to ([0-9]+).*/\1 \2/p')
    [[ -n $from && -n $to ]] && seq "$from" "$to"
}

# The screen names of the catalogue, through the screens program next to the one completed.
_screens_names() {
    local program=$1 screens
    screens=$(dirname -- "$program")/screens
    [[ -x $screens ]] || screens=screens
    "$screens" list 2>/dev/null
}

# Files that may be content (*.json) and folders, for the word being completed.
_screens_files() {
    local cur=$1 pattern=${2:-'*.json'}
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null # folders get their /, names their quoting
    COMPREPLY+=($(compgen -d -- "$cur"))
    COMPREPLY+=($(compgen -f -X "!$pattern" -- "$cur"))
}

# The word before the one completed; for --opt=value, the option (bash splits at the =).
_screens_previous() {
    if [[ ${COMP_WORDS[COMP_CWORD-1]} == = ]]; then
        printf '%s' "${COMP_WORDS[COMP_CWORD-2]}"
    else
        printf '%s' "${COMP_WORDS[COMP_CWORD-1]}"
    fi
}

_screens() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev
    local program=${COMP_WORDS[0]} command="" i
    prev=$(_screens_previous)
    [[ $cur == = ]] && cur=""
    COMPREPLY=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} != -* && ${COMP_WORDS[i]} != = ]] && { command=${COMP_WORDS[i]}; break; }
    done
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$(_screens_commands "$program") --help --version" -- "$cur"))
        return
    fi
    case $prev in
    --section) COMPREPLY=($(compgen -W "ltr lts side" -- "$cur")); return ;;
    --family) COMPREPLY=($(compgen -W "tap hold" -- "$cur")); return ;;
    --level) COMPREPLY=($(compgen -W "$(_screens_levels "$program")" -- "$cur")); return ;;
    --start | --from) COMPREPLY=($(compgen -W "$(_screens_names "$program")" -- "$cur")); return ;;
    --content) _screens_files "$cur"; return ;;
    --compare) _screens_files "$cur" '*'; return ;;
    # A format only after '=': --cover is a flag, and the word after it is the next argument.
    --cover) if [[ ${COMP_WORDS[COMP_CWORD-1]} == = ]]; then COMPREPLY=($(compgen -W "table json trace" -- "$cur")); return; fi ;;
    --dt | --depth | --max-errors) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_screens_options "$program" "$command")" -- "$cur"))
        return
    fi
    case $command in
    help) COMPREPLY=($(compgen -W "$(_screens_commands "$program")" -- "$cur")) ;;
    show) COMPREPLY=($(compgen -W "$(_screens_names "$program")" -- "$cur")) ;;
    check | graph) COMPREPLY=($(compgen -W "-" -- "$cur")); _screens_files "$cur" ;;
    play) COMPREPLY=($(compgen -W "-" -- "$cur")); _screens_files "$cur" '*' ;;
    esac
}

_screens_app() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev program=${COMP_WORDS[0]}
    prev=$(_screens_previous)
    [[ $cur == = ]] && cur=""
    COMPREPLY=()
    case $prev in
    --start) COMPREPLY=($(compgen -W "$(_screens_names "$program")" -- "$cur")); return ;;
    --content) _screens_files "$cur"; return ;;
    # The shots' folder and the folder of pictures to compare them with.
    --shots | --compare) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --max-errors) return ;;
    esac
    [[ $cur == -* ]] && COMPREPLY=($(compgen -W "$(_screens_options "$program")" -- "$cur"))
}

complete -F _screens screens
complete -F _screens_app screens-app
