#!/usr/bin/env bash
# End to end: the real screens-app under a virtual X server (Xvfb), driven by real X input
# (xdotool), checked on its --trace output, with a screenshot of every screen it reaches.
#
# usage: window_e2e.sh SCREENS_APP ARTEFACT_DIR
#
# Where the buttons are comes from the app itself: with --layout it prints each control's
# rectangle in window pixels ("layout SCREEN CONTROL X Y WIDTH HEIGHT") whenever that changes.
# Exits 77, which CTest counts as skipped, only when Xvfb cannot start.
set -euo pipefail

if (($# != 2)); then
  echo "usage: window_e2e.sh SCREENS_APP ARTEFACT_DIR" >&2
  exit 2
fi
app=$1
artefacts=$2
skipped=77

for tool in xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_e2e: $tool is not installed (scripts/setup installs xdotool and imagemagick)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window_e2e: FAILED: $*" >&2
  echo "--- trace (stdout of screens-app) ---" >&2
  cat "$work/trace" >&2 || true
  echo "--- stderr of screens-app (layout lines left out) ---" >&2
  grep -v '^layout ' "$work/stderr" >&2 || true
  echo "--- screenshots so far: $artefacts ---" >&2
  exit 1
}

# [SECTION] The X server: Xvfb picks a free display itself and writes its number to fd 3.
if ! command -v Xvfb >/dev/null; then
  echo "window_e2e: SKIPPED: Xvfb is not installed, so there is no X server to run the window on" >&2
  exit "$skipped"
fi
Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "window_e2e: SKIPPED: Xvfb could not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')" >&2
  exit "$skipped"
fi
export DISPLAY=":$(head -n 1 "$work/display")"
echo "window_e2e: Xvfb on $DISPLAY"

mkdir -p "$artefacts"
rm -f "$artefacts"/*.png

# [SECTION] Helpers

# wait_for WHAT COMMAND...: retries the command for up to 10 s.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 200); do
    "$@" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "screens-app ended while waiting for $what"
    sleep 0.05
  done
  fail "waited 10 s for $what"
}

in_trace() { grep -qxF -- "$1" <(cut -d' ' -f2- "$work/trace"); }
count_in_trace() { cut -d' ' -f2- "$work/trace" | grep -cxF -- "$1" || true; }
seen_times() { [[ $(count_in_trace "$1") == "$2" ]]; }
has_layout() { grep -q "^layout $1 $2 " "$work/stderr"; }

# centre SCREEN CONTROL: the middle of the control's latest rectangle, as "X Y".
centre() {
  grep "^layout $1 $2 " "$work/stderr" | tail -n 1 | awk '{ printf "%d %d\n", $4 + $6 / 2, $5 + $7 / 2 }'
}

# The window's title is the screen's name.
window_named() {
  timeout 10 xdotool search --sync --name "^$1\$" | head -n 1 || fail "no window titled $1"
}

screenshot() { import -window root "$artefacts/$1.png" || fail "could not take the screenshot $1"; }

# point_at SCREEN CONTROL: the mouse moved over the control, then left alone long enough for
# the app to go idle, so that the press that follows wakes it: the time it slept must not count
# into a hold.
point_at() {
  local xy
  wait_for "the layout of $2 on $1" has_layout "$1" "$2"
  xy=$(centre "$1" "$2")
  # shellcheck disable=SC2086  # X and Y are two words
  xdotool mousemove --window "$window" $xy
  sleep 0.8
}

# press SCREEN CONTROL SECONDS: the mouse pressed on the control for that long, then lifted.
press() {
  point_at "$1" "$2"
  xdotool mousedown 1
  sleep "$3"
  xdotool mouseup 1
}

# cpu_ticks: user and system time of the app so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

# [SECTION] The run

# Under AddressSanitizer, leaks are not checked here: D-Bus and Mesa's GL driver, which SDL
# loads, keep memory to the end of the process by design, and Mesa's is reported after its
# module is unloaded, with no name to suppress it by. The unit suites check our own code for
# leaks under the same sanitizer; memory errors are still caught here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$app" --trace --layout >"$work/trace" 2>"$work/stderr" &
app_pid=$!

window=$(window_named main_menu)
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for "main_menu in the trace" in_trace "screen main_menu"
wait_for "the layout of main_menu" has_layout main_menu ltr_00
sleep 0.5
screenshot main_menu
# The window alone, as the README shows it.
import -window "$window" "$artefacts/main_menu-window.png" || fail "could not take the screenshot of the window"

# Idle: nothing held, nothing moving, so the loop must sleep instead of drawing.
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep 2
idle=$(($(cpu_ticks) - before))
if ((idle * 100 > 2 * ticks_per_second * 10)); then
  fail "idle on main_menu, the app used $((idle * 100 / (2 * ticks_per_second)))% of a core; it should wait for events"
fi
echo "window_e2e: idle for 2 s: $idle clock ticks of CPU"

# A tap on a tap control opens its screen.
press main_menu ltr_00 0.05
wait_for "ltr_00 opened by a tap" in_trace "screen ltr_00"
window_named ltr_00 >/dev/null
wait_for "the layout of ltr_00" has_layout ltr_00 ltr_01
sleep 0.3
screenshot ltr_00

# A hold of about 0.7 s on a hold control opens its screen; halfway it shows its progress.
point_at ltr_00 ltr_01
xdotool mousedown 1
sleep 0.3
screenshot ltr_00-holding
sleep 0.4
xdotool mouseup 1
wait_for "ltr_01 opened by a hold" in_trace "screen ltr_01"
window_named ltr_01 >/dev/null
sleep 0.3
screenshot ltr_01

# A press released after about 0.2 s opens nothing.
opens=$(count_in_trace "open ltr_01_00_00")
press ltr_01 ltr_01_00_00 0.2
sleep 1
[[ $(count_in_trace "open ltr_01_00_00") == "$opens" ]] || fail "a press of 0.2 s opened ltr_01_00_00"
in_trace "screen ltr_01_00_00" && fail "a press of 0.2 s opened ltr_01_00_00"

# Escape goes back: to ltr_00, then to main_menu.
xdotool key Escape
wait_for "Escape back to ltr_00" seen_times "screen ltr_00" 2
window_named ltr_00 >/dev/null
xdotool key Escape
wait_for "Escape back to main_menu" seen_times "screen main_menu" 2
window_named main_menu >/dev/null

# Escape on main_menu quits: the trace says so, the log says Quit, and the app ends with 0.
xdotool key Escape
for _ in $(seq 200); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$app_pid" 2>/dev/null && fail "screens-app still runs 10 s after Escape on main_menu"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || fail "screens-app ended with status $status after Escape on main_menu"

expected="screen main_menu
open ltr_00
screen ltr_00
open ltr_01
screen ltr_01
open ltr_00
screen ltr_00
open main_menu
screen main_menu
quit
log info Quit"
events=$(cut -d' ' -f2- "$work/trace")
[[ "$events" == "$expected" ]] || fail "the trace is not what the run did; expected these events:
$expected"
# The quit and its log line belong to one frame.
[[ $(tail -n 2 "$work/trace" | cut -d' ' -f1 | sort -u | wc -l) == 1 ]] || fail "quit and its log line are in different frames"
grep -q 'Quit' <(grep -v '^layout ' "$work/stderr") || fail "the log line Quit did not reach SDL's log"

# SDL's quit event, which closing the window sends (and which SDL makes of a SIGTERM), ends the
# app with 0 as well; the program asked for nothing, so the trace has no quit.
"$app" --trace >"$work/trace" 2>"$work/stderr" &
app_pid=$!
window_named main_menu >/dev/null
wait_for "main_menu in the trace" in_trace "screen main_menu"
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || fail "screens-app ended with status $status on SDL's quit event"
[[ $(cut -d' ' -f2- "$work/trace") == "screen main_menu" ]] || fail "the quit event left more than 'screen main_menu' in the trace"

echo "window_e2e: passed; screenshots in $artefacts:"
ls "$artefacts"
