#!/usr/bin/env bash
# screens-app without a display: status 1 and one line that says so and names the headless
# ways, xvfb-run and screens play; nothing on standard output. A content file that cannot be
# read is said before any window, as one line that names the file (escaped) and the reason; one
# full of errors shows the first 100 (--max-errors N) and that the reading stopped.
# The help and the version that cannot be written (a full disk, a closed output) say so.
#
# usage: no_display.sh SCREENS_APP
set -euo pipefail

app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR timeout 20 "$app" --trace >"$work/out" 2>"$work/err" || status=$?

fail() {
  echo "no_display: FAILED: $*" >&2
  echo "--- stdout ---" >&2
  cat "$work/out" >&2
  echo "--- stderr ---" >&2
  cat "$work/err" >&2
  exit 1
}

((status == 1)) || fail "status $status, not 1"
[[ ! -s "$work/out" ]] || fail "it printed to standard output"
[[ $(wc -l <"$work/err") == 1 ]] || fail "not one line on standard error"
for words in "no display" "xvfb-run" "screens play"; do
  grep -qF "$words" "$work/err" || fail "the line does not say '$words'"
done

# [SECTION] Content that cannot be read: status 2, one line naming the file and why, as screens play says it.
mkdir "$work/dir"
files=("$work/dir" "$work/"$'a\e[31mb\n.json' /dev/zero)
says=("'$work/dir': Is a directory" "'$work/a\x1B[31mb\x0A.json': No such file or directory"
      "/dev/zero: error: the document is larger than 16777216 bytes")
for i in "${!files[@]}"; do
  file=${files[$i]}
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR timeout 20 "$app" --content "$file" >"$work/out" 2>"$work/err" || status=$?
  ((status == 2)) || fail "--content ${says[$i]}: status $status, not 2"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "--content ${says[$i]}: not one line on standard error"
  grep -qF -- "${says[$i]}" "$work/err" || fail "the line does not say: ${says[$i]}"
  if LC_ALL=C grep -q $'\e' "$work/err"; then fail "--content ${says[$i]}: a raw escape byte reached the terminal"; fi
done

# [SECTION] Content full of errors: the first ones, then the line that says the reading stopped.
python3 -c 'print("{\"screens\":{\"main_menu\":[" + ",".join(["{\"nam\":1}"] * 1000) + "]}}")' >"$work/errors.json"
for limit in default 2; do
  options=() shown=100
  [[ $limit == default ]] || options=(--max-errors "$limit") shown=$limit
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR timeout 20 "$app" --content "$work/errors.json" "${options[@]}" \
    >"$work/out" 2>"$work/err" || status=$?
  ((status == 2)) || fail "a file full of errors, --max-errors $limit: status $status, not 2"
  [[ $(grep -c ': error: ' "$work/err") == "$shown" ]] || fail "a file full of errors: not $shown errors shown"
  [[ $(tail -n 1 "$work/err") == "$work/errors.json: more than $shown errors; reading stopped after the first $shown (--max-errors N sets the limit, 0 for none)" ]] ||
    fail "a file full of errors: the last line does not say that the reading stopped"
done

# [SECTION] Output that cannot be written: status 1 and one line that says why.
outputs=(/dev/full closed)
reasons=("No space left on device" "Bad file descriptor")
for i in "${!outputs[@]}"; do
  for option in --help --version; do
    status=0
    if [[ ${outputs[$i]} == closed ]]; then
      "$app" "$option" >&- 2>"$work/err" || status=$?
    else
      "$app" "$option" >"${outputs[$i]}" 2>"$work/err" || status=$?
    fi
    ((status == 1)) || fail "$option to ${outputs[$i]}: status $status, not 1"
    grep -qxF "screens-app: cannot write the output: ${reasons[$i]}" "$work/err" ||
      fail "$option to ${outputs[$i]}: the line does not say '${reasons[$i]}'"
  done
done
echo "no_display: passed"
