#!/usr/bin/env bash
# The bash completion of screens and screens-app: what Tab offers after each kind of word.
# tests/app/completion_test.sh COMPLETION_FILE SCREENS [SCREENS_APP]
set -uo pipefail
completion=$1 screens=$2 app=${3-}
source "$completion"
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
failures=0

# offered WORD: whether COMPREPLY holds exactly WORD. Looked up in the shell itself: under
# pipefail, `printf ... | grep -q` fails whenever grep has found the word and quit before printf
# has written the rest (printf is then killed by SIGPIPE), which a busy machine makes common.
offered() {
    local reply
    for reply in "${COMPREPLY[@]}"; do
        [[ $reply == "$1" ]] && return 0
    done
    return 1
}

# expect "WANTED WORDS" WORD... : Tab after the words offers at least the wanted words.
expect() {
    local wanted=$1 word
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    if [[ ${COMP_WORDS[0]} == *screens-app ]]; then _screens_app; else _screens; fi
    for word in $wanted; do
        if ! offered "$word"; then
            echo "FAIL: [${*:2}] offers [${COMPREPLY[*]:0:20}], not $word"
            failures=$((failures + 1))
        fi
    done
}

expect "list show content check graph play help --help --version" "$screens" ""
expect "play" "$screens" pl
expect "list show play" "$screens" help ""
expect "--section --level --family --help" "$screens" list --
expect "ltr lts side" "$screens" list --section ""
expect "tap hold" "$screens" list --family = ""
expect "1 2 3 4" "$screens" list --level ""
offered 0 || offered 5 && { echo "FAIL: [list --level] offers levels that no screen has: ${COMPREPLY[*]}"; failures=$((failures + 1)); }
expect "--content --start --dt --cover --compare --help" "$screens" play --
expect "json" "$screens" play --cover = j
expect "$fixtures/one_warning.json" "$screens" play --compare "$fixtures/one"
expect "ltr_00 ltr_01" "$screens" play --start ltr_0
expect "lts_bas" "$screens" show lts_b
expect "main_menu" "$screens" graph --from = main # bash splits --from=main at the =
expect "--from --depth" "$screens" graph --
expect "$fixtures/one_warning.json $fixtures/two_errors.json" "$screens" check "$fixtures/"
expect "$fixtures/one_warning.json" "$screens" play --content "$fixtures/one"
if [[ -n $app ]]; then
    expect "--content --start --help" "$app" --
    expect "credits" "$app" --start cre
fi
exit $((failures > 0))
