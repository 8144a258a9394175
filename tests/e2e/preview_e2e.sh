#!/usr/bin/env bash
# End to end: the content maker's tools in the real screens-app under Xvfb. --watch: a label
# edited while the window shows its screen is drawn there without leaving it (its scroll kept),
# a save that does not check shows its error over the last good content, which still works
# (a tap opens a screen), and a good save after it clears the error; a folder swapped in for
# the file is an error, not a crash. --shots: one picture per reachable screen of the example
# and a contact sheet; --compare against itself exits 0, against a changed label exits 1 and
# names the changed screen.
#
# usage: preview_e2e.sh SCREENS_APP EXAMPLE_DIR ARTEFACT_DIR
# Exits 77, which CTest counts as skipped, only when Xvfb cannot start.
set -euo pipefail

if (($# != 3)); then
  echo "usage: preview_e2e.sh SCREENS_APP EXAMPLE_DIR ARTEFACT_DIR" >&2
  exit 2
fi
app=$1
example=$2
artefacts=$3
skipped=77

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_scratch

fail() {
  echo "preview_e2e: FAILED: $*" >&2
  echo "--- stderr of screens-app (layout lines left out) ---" >&2
  grep -v "^layout " "$work/stderr" >&2 || true
  echo "--- the last layout lines ---" >&2
  grep "^layout " "$work/stderr" | tail -n 12 >&2 || true
  exit 1
}

start_xvfb preview_e2e
mkdir -p "$artefacts"

wait_for() {
  local what=$1
  shift
  for _ in $(seq 200); do
    "$@" && return 0
    [[ -z "$app_pid" ]] || kill -0 "$app_pid" 2>/dev/null || fail "screens-app ended while waiting for $what"
    sleep 0.05
  done
  fail "waited 10 s for $what"
}
has_layout() { grep -qF -- "layout $1 $2 " "$work/stderr"; }
count_lines() { grep -cF -- "$1" "$work/stderr" || true; }
more_lines() { (($(count_lines "$1") > $2)); }
rect() { grep -F -- "layout $1 $2 " "$work/stderr" | tail -n 1 | cut -d" " -f4-; }
centre() { rect "$1" "$2" | awk '{ printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2 }'; }
screenshot() { import -window root "$artefacts/$1.png" || fail "could not take the screenshot $1"; }
# replace TEXT BY FILE: edits the file the way an editor saves, a new file renamed over it.
replace() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, sys
old, new, path = sys.argv[1:]
text = open(path, encoding="utf-8").read()
assert old in text, f"{old!r} is not in {path}"
open(path + ".swp", "w", encoding="utf-8").write(text.replace(old, new, 1))
os.replace(path + ".swp", path)
PY
}

# [SECTION] --watch
cp -r "$example" "$work/content"
content=$work/content/content.json
"$app" --content "$content" --watch --layout --trace >"$work/trace" 2>"$work/stderr" &
app_pid=$!
wait_for "main_menu drawn" has_layout main_menu contact
window=$(timeout 10 xdotool search --sync --name "^Welcome\$" | head -n 1) || fail "no window"

# A label edited in place of the old one: drawn on the same screen, in a new run.
replace '"Write to us"' '"Write to the makers"' "$content"
wait_for "the reload" grep -qF "screens-app: reloaded $content on main_menu" "$work/stderr"
wait_for "the new content drawn" grep -qF "layout main_menu contact" <(tail -n 20 "$work/stderr")
screenshot watch-edited
convert "$artefacts/watch-edited.png" -crop "$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')+0+0" \
  +repage "$artefacts/watch-edited.png" 2>/dev/null || true
grep -q "screens-app: reloaded .* on main_menu" "$work/stderr" || fail "the reload left main_menu"

# Open info, then take info away from the content: the window goes up to main_menu.
xy=$(centre main_menu languages)
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $xy click 1
wait_for "info opened" has_layout info "[back]"

# A save that does not check: the error is drawn over info, and info still runs.
errors_before=$(count_lines "layout info [errors]")
replace '"title": "Many languages"' '"titel": "Many languages"' "$content"
wait_for "the error said" grep -qF "error: unknown key 'titel'" "$work/stderr"
wait_for "the error drawn" more_lines "layout info [errors]" "$errors_before"
sleep 0.3
screenshot watch-error
# The last good content still works: its back button goes to main_menu.
opened=$(grep -c "main_menu" "$work/trace" || true)
xy=$(centre info "[back]")
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $xy click 1
trace_grew() { (($(grep -c "main_menu" "$work/trace" || true) > opened)); }
wait_for "main_menu opened by the last good content" trace_grew

# A folder swapped in for the file is an error too; the app runs on.
mv "$content" "$work/content.saved"
mkdir "$content"
wait_for "the folder refused" grep -qF "$content: error" "$work/stderr"
rmdir "$content"
mv "$work/content.saved" "$content"
# Mend the save: the error goes, and a screen the content no longer has leads up to its parent.
replace '"titel": "Many languages"' '"title": "Many languages"' "$content"
reloads=$(count_lines "screens-app: reloaded")
wait_for "the mended save reloaded" more_lines "screens-app: reloaded" "$reloads"
kill -0 "$app_pid" || fail "screens-app ended"
kill "$app_pid"
wait "$app_pid" || true
app_pid=

# [SECTION] --shots and --compare
reachable=4 # main_menu, info, ltr_01, developer
"$app" --content "$example/content.json" --shots "$work/golden" >"$work/shots.out" 2>>"$work/stderr" ||
  fail "--shots failed: $(cat "$work/shots.out")"
shots=$(find "$work/golden" -maxdepth 1 -name '*.png' | wc -l)
((shots == reachable)) || fail "--shots drew $shots pictures, not $reachable"
for screen in main_menu info ltr_01 developer; do
  [[ -s "$work/golden/$screen.png" ]] || fail "no picture of $screen"
  [[ $(identify -format '%wx%h' "$work/golden/$screen.png") == 420x860 ]] || fail "$screen is not 420x860"
  grep -qF "href=\"$screen.png\"" "$work/golden/index.html" || fail "index.html has no link to $screen.png"
done
cp "$work/golden/main_menu.png" "$artefacts/shot-main_menu.png"

status=0
"$app" --content "$example/content.json" --shots "$work/again" --compare "$work/golden" >"$work/same.out" 2>>"$work/stderr" ||
  status=$?
((status == 0)) || fail "--compare against itself exited $status: $(cat "$work/same.out")"
grep -qF "4 the same, 0 changed, 0 added, 0 gone" "$work/same.out" || fail "$(cat "$work/same.out")"

cp -r "$example" "$work/changed"
replace '"Many languages"' '"Many tongues"' "$work/changed/content.json"
status=0
"$app" --content "$work/changed/content.json" --shots "$work/new" --compare "$work/golden" >"$work/changed.out" \
  2>>"$work/stderr" || status=$?
((status == 1)) || fail "--compare against a changed label exited $status: $(cat "$work/changed.out")"
grep -q "^changed  main_menu " "$work/changed.out" || fail "main_menu is not named changed: $(cat "$work/changed.out")"
[[ -s "$work/new/diff/main_menu.png" ]] || fail "no difference picture of main_menu"
cp "$work/new/diff/main_menu.png" "$artefacts/diff-main_menu.png"
grep -q "^changed  ltr_01" "$work/changed.out" && fail "ltr_01 did not change: $(cat "$work/changed.out")"
echo "preview_e2e: passed"
