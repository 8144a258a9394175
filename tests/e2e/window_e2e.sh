#!/usr/bin/env bash
# End to end: the real screens-app under a virtual X server (Xvfb), driven by real X input
# (xdotool), checked on its --trace output, with a screenshot of every screen it reaches: taps,
# holds, the back button, Escape, Backspace, Alt+Left and the mouse's back button, the keyboard
# (Tab, Enter, a held Space), a double click that must not carry into the next screen, the
# scroll kept when coming back, a label in Latin and Cyrillic compared with the same text
# drawn by ImageMagick in the window's font, the notice of a link that no xdg-open, or a
# failing one, could open, the note of a screen that has no way back, and the example's screens
# with their own pictures and texts.
#
# usage: window_e2e.sh SCREENS_APP FONT_FILE LABELS_CONTENT ARTEFACT_DIR EXAMPLE_DIR
#
# Where the buttons are comes from the app itself: with --layout it prints each control's
# rectangle in window pixels ("layout SCREEN CONTROL X Y WIDTH HEIGHT") whenever that changes.
# Exits 77, which CTest counts as skipped, only when Xvfb cannot start.
set -euo pipefail

if (($# != 5)); then
  echo "usage: window_e2e.sh SCREENS_APP FONT_FILE LABELS_CONTENT ARTEFACT_DIR EXAMPLE_DIR" >&2
  exit 2
fi
app=$1
font=$2
labels=$3
artefacts=$4
example=$5
skipped=77

for tool in xdotool import convert compare identify pango-view; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_e2e: $tool is not installed (scripts/setup installs xdotool, imagemagick and pango1.0-tools)" >&2
    exit 1
  fi
done

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_scratch

fail() {
  echo "window_e2e: FAILED: $*" >&2
  echo "--- trace (stdout of screens-app) ---" >&2
  cat "$work/trace" >&2 || true
  echo "--- stderr of screens-app (layout lines left out) ---" >&2
  grep -v "^layout " "$work/stderr" >&2 || true
  echo "--- the last layout lines ---" >&2
  grep "^layout " "$work/stderr" | tail -n 12 >&2 || true
  echo "--- screenshots so far: $artefacts ---" >&2
  exit 1
}

# [SECTION] The X server: Xvfb picks a free display itself and writes its number to fd 3.
start_xvfb window_e2e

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
has_layout() { grep -qF -- "layout $1 $2 " "$work/stderr"; }

# has_whole_layout SCREEN CONTROL: the control's line is there and no line is half written (the
# app writes a line in pieces): the file ends with a newline.
has_whole_layout() {
  has_layout "$1" "$2" && [[ $(tail -c 1 "$work/stderr" | od -An -tx1 | tr -d ' ') == 0a ]]
}

count_layouts() { grep -cF -- "layout $1 $2 " "$work/stderr" || true; }
# rect SCREEN CONTROL: the control's latest rectangle, as "X Y WIDTH HEIGHT".
rect() { grep -F -- "layout $1 $2 " "$work/stderr" | tail -n 1 | cut -d" " -f4-; }

# centre SCREEN CONTROL: the middle of the control's latest rectangle, as "X Y".
centre() { rect "$1" "$2" | awk '{ printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2 }'; }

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

"$app" --trace --layout --scale 1 >"$work/trace" 2>"$work/stderr" &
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

# The back button in the top bar does what the back key does: to ltr_00. Escape, from there,
# to main_menu.
press ltr_01 "[back]" 0.05
wait_for "the back button back to ltr_00" seen_times "screen ltr_00" 2
window_named ltr_00 >/dev/null
screenshot ltr_00-back
xdotool key Escape
wait_for "Escape back to main_menu" seen_times "screen main_menu" 2
window_named main_menu >/dev/null

# [SECTION] A double click on credits opens credits and nothing on it: the second click lands
# where credits has its link pellorin, but comes within the first 100 ms of the new screen.
press main_menu credits 0.05
wait_for "credits opened by a tap" seen_times "screen credits" 1
wait_for "the layout of pellorin" has_layout credits pellorin
read -r mx my mw mh <<<"$(rect main_menu credits)"
read -r px py pw ph <<<"$(rect credits pellorin)"
top=$((my > py ? my : py))
bottom=$((my + mh < py + ph ? my + mh : py + ph))
((bottom - top >= 4)) || fail "credits on main_menu ($my+$mh) and pellorin on credits ($py+$ph) do not overlap"
xdotool key Escape
wait_for "Escape back to main_menu" seen_times "screen main_menu" 3
sleep 0.8
xdotool mousemove --window "$window" $((mx + mw / 2)) $(((top + bottom) / 2))
sleep 0.8
xdotool click --repeat 2 --delay 30 1
wait_for "credits opened by the double click" seen_times "screen credits" 2
sleep 1
grep -q ' link ' "$work/trace" && fail "the second click of a double click opened a link on credits"
screenshot credits-after-double-click
# The mouse's back button is the back key.
xdotool click 8
wait_for "the mouse's back button back to main_menu" seen_times "screen main_menu" 4

# [SECTION] The keyboard: Tab to ltr_00 (the fifth control) and Enter; Tab past the back button
# to ltr_01 and hold Space for 0.7 s; Backspace goes back.
sleep 0.5
for _ in 1 2 3 4 5; do xdotool key Tab; done
sleep 0.3
screenshot main_menu-focus
xdotool key Return
wait_for "ltr_00 opened by Enter" seen_times "screen ltr_00" 3
sleep 0.5
xdotool key Tab Tab
sleep 0.8
xdotool keydown space
sleep 0.7
xdotool keyup space
wait_for "ltr_01 opened by holding Space" seen_times "screen ltr_01" 2
xdotool key BackSpace
wait_for "Backspace back to ltr_00" seen_times "screen ltr_00" 4

# [SECTION] The scroll is kept: ltr_00 scrolled down by the wheel, ltr_10 held open, and back on
# ltr_00 its buttons are where they were.
wait_for "the layout of ltr_10" has_layout ltr_00 ltr_10
unscrolled=$(rect ltr_00 ltr_10)
point_at ltr_00 ltr_02
xdotool click 5 click 5 click 5
moved_from() { [[ $(rect ltr_00 ltr_10) != "$1" ]]; }
wait_for "ltr_00 scrolled" moved_from "$unscrolled"
sleep 0.5
scrolled=$(rect ltr_00 ltr_10)
screenshot ltr_00-scrolled
press ltr_00 ltr_10 0.7
wait_for "ltr_10 opened by a hold" in_trace "screen ltr_10"
seen=$(count_layouts ltr_00 ltr_10)
xdotool key Escape
wait_for "Escape back to ltr_00" seen_times "screen ltr_00" 5
laid_out_since() { (($(count_layouts ltr_00 ltr_10) > $1)); }
wait_for "the layout of ltr_00 again" laid_out_since "$seen"
[[ $(rect ltr_00 ltr_10) == "$scrolled" ]] || fail "back on ltr_00, ltr_10 is at $(rect ltr_00 ltr_10), not where it was left ($scrolled)"
screenshot ltr_00-kept-scroll

# Alt+Left is the back key.
sleep 0.3
xdotool key alt+Left
wait_for "Alt+Left back to main_menu" seen_times "screen main_menu" 5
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

# Each screen that the run opened, in order, after main_menu: by a tap, a hold, the back button,
# Escape, a tap, Escape, the double click, the mouse's back button, Enter, a held Space,
# Backspace, a hold, Escape, Alt+Left; then Escape quits.
expected="screen main_menu"
for screen in ltr_00 ltr_01 ltr_00 main_menu credits main_menu credits main_menu ltr_00 ltr_01 ltr_00 ltr_10 \
  ltr_00 main_menu; do
  expected+=$'\n'"open $screen"$'\n'"screen $screen"
done
expected+=$'\n'"quit"$'\n'"log info Quit"
events=$(cut -d' ' -f2- "$work/trace")
[[ "$events" == "$expected" ]] || fail "the trace is not what the run did; expected these events:
$expected"
# The quit and its log line belong to one frame.
[[ $(tail -n 2 "$work/trace" | cut -d' ' -f1 | sort -u | wc -l) == 1 ]] || fail "quit and its log line are in different frames"
grep -q 'Quit' <(grep -v '^layout ' "$work/stderr") || fail "the log line Quit did not reach SDL's log"

# [SECTION] A label in Latin and Cyrillic, drawn as written: the label's part of the window,
# against the same text drawn by ImageMagick in the same font, both cut to the ink and set to
# one size. Near misses (the question marks of a font without Cyrillic, one letter changed)
# must compare worse, so the comparison is known to tell them apart.
# No xdg-open on its PATH: a link cannot be opened, and the window must say so.
mkdir "$work/no-opener"
PATH=$work/no-opener "$app" --trace --layout --scale 1 --content "$labels" >"$work/trace" 2>"$work/stderr" &
app_pid=$!
window=$(window_named main_menu)
wait_for "main_menu in the trace" in_trace "screen main_menu"
wait_for "the layout of lessons" has_layout main_menu lessons
sleep 0.5
import -window "$window" "$artefacts/labels.png" || fail "could not take the screenshot of the labels"
read -r lx ly lw lh <<<"$(rect main_menu lessons)"
convert "$artefacts/labels.png" -crop "$((lw - 8))x$((lh - 8))+$((lx + 4))+$((ly + 4))" +repage -colorspace gray \
  -level 25%,95% -trim +repage "$work/drawn.png"
# The window sets its texts in Noto Sans at 16 pixels to the em, as ImageMagick sizes a font:
# 16 points at 72 dots an inch.
ink() {
  convert -background black -fill white -font "$font" -pointsize 16 label:"$1" -colorspace gray -trim +repage \
    -blur 0x1 "$work/want.png"
  convert "$work/drawn.png" -resize "$(identify -format %wx%h "$work/want.png")!" -blur 0x1 "$work/got.png"
  # compare exits 1 when the images differ at all, which they do: the distance is the answer.
  { compare -metric RMSE "$work/want.png" "$work/got.png" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/'
}
size_of() { identify -format '%w %h' "$1"; }
right=$(ink 'Leçons — Уроки')
read -r want_w want_h <<<"$(size_of "$work/want.png")"
read -r got_w got_h <<<"$(size_of "$work/drawn.png")"
echo "window_e2e: the label against its text: $right (drawn ${got_w}x$got_h, expected ${want_w}x$want_h)"
((got_w * 10 >= want_w * 9 && got_w * 10 <= want_w * 11)) || fail "the label is ${got_w} px wide, the text ${want_w} px"
awk -v d="$right" 'BEGIN { exit !(d < 0.15) }' || fail "the label does not look like 'Leçons — Уроки' (distance $right)"
for wrong in 'Leçons ? ?????' 'Leçons — Урокі' 'Lecons - Ypoki'; do
  distance=$(ink "$wrong")
  awk -v r="$right" -v w="$distance" 'BEGIN { exit !(w > r + 0.03) }' ||
    fail "the label compares with '$wrong' ($distance) nearly as well as with the right text ($right)"
done

# [SECTION] A link that the system cannot open is shown in the window, with the link.
press main_menu site 0.05
wait_for "the link in the trace" grep -q " link https://" "$work/trace"
wait_for "the notice about the link" has_layout main_menu "[notice]"
sleep 0.3
screenshot link-notice
grep -q "could not open https://" "$work/stderr" || fail "the log does not say that the link could not be opened"

# SDL's quit event, which closing the window sends (and which SDL makes of a SIGTERM), ends the
# app with 0 as well; the program asked for nothing else, so the trace has no quit.
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
((status == 0)) || fail "screens-app ended with status $status on SDL's quit event"
[[ $(cut -d' ' -f2- "$work/trace" | grep -v '^link ') == "screen main_menu" ]] ||
  fail "the quit event left more than 'screen main_menu' and the link in the trace"

# [SECTION] An xdg-open that finds no program for the link (it ends with status 3, as
# xdg-open does on a desktop without a browser) is a link that could not be opened too.
mkdir "$work/failing-opener"
printf '#!/bin/sh\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' >"$work/failing-opener/xdg-open"
chmod +x "$work/failing-opener/xdg-open"
PATH=$work/failing-opener:$PATH "$app" --trace --layout --scale 1 --content "$labels" >"$work/trace" 2>"$work/stderr" &
app_pid=$!
window=$(window_named main_menu)
wait_for "the layout of site" has_layout main_menu site
press main_menu site 0.05
wait_for "the link in the trace" grep -q " link https://" "$work/trace"
wait_for "the notice about the link that xdg-open could not open" has_layout main_menu "[notice]"
grep -q "xdg-open ended with status 3" "$work/stderr" || fail "the log does not say that xdg-open failed"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=

# [SECTION] A screen with no back handler has no back button; the back key there says, once at
# the bottom, that the screen has no way back, and nothing else happens.
cat >"$work/no-way-back.json" <<'CONTENT'
{"screens": {
  "main_menu": [{"name": "exit", "components": [{"class": "Exit"}]},
                {"name": "lessons", "components": [{"class": "Loader_ltr_00"}], "activate": ["Loader_ltr_00.Load_ltr_00"]}],
  "ltr_00": [{"name": "ltr_01", "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]}]}],
  "ltr_01": []}}
CONTENT
"$app" --trace --layout --scale 1 --content "$work/no-way-back.json" >"$work/trace" 2>"$work/stderr" &
app_pid=$!
window=$(window_named main_menu)
xdotool windowfocus --sync "$window" 2>/dev/null || true
press main_menu lessons 0.05
wait_for "ltr_00 in the trace" in_trace "screen ltr_00"
wait_for "the layout of ltr_00" has_layout ltr_00 ltr_01
! has_layout ltr_00 "[back]" || fail "ltr_00, which has no back handler, has a back button"
! has_layout ltr_00 "[no-way-back]" || fail "the note that there is no way back is there before the back key"
xdotool key Escape
wait_for "the note that ltr_00 has no way back" has_layout ltr_00 "[no-way-back]"
xdotool key BackSpace
sleep 0.3
screenshot no-way-back
[[ $(count_layouts ltr_00 "[no-way-back]") == 1 ]] || fail "the note that there is no way back was drawn anew on a second back key"
[[ $(cut -d' ' -f2- "$work/trace") == $'screen main_menu\nopen ltr_00\nscreen ltr_00' ]] ||
  fail "the back key on a screen with no way back did more than nothing: $(cat "$work/trace")"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=

# [SECTION] The example's own material: its pictures in their places, a paragraph wrapped and not
# cut, Arabic and Chinese drawn as their glyphs (against the same text laid out by Pango, a text
# engine of its own: near misses, the question marks of a font without the glyphs, the words in
# the wrong order, the letters unjoined, must compare worse), the emoji in colour; a hold on the
# lessons picture opens its screen; idle with pictures shown, the app sleeps; and a picture that
# breaks while the app runs is drawn as a box with its words, not a crash.
cp -r "$example" "$work/example"
"$app" --trace --layout --scale 1 --content "$work/example/content.json" >"$work/trace" 2>"$work/stderr" &
app_pid=$!
window=$(window_named Welcome)
wait_for "the layout of the welcome picture" has_layout main_menu "picture:0"
wait_for "the layout of the intro" has_layout main_menu "text:1"
# Decoded on the worker, drawn when it wakes the loop: no input is needed for it to show.
sleep 1
import -window "$window" "$artefacts/example-main_menu.png" || fail "could not take the screenshot of the example"
window_w=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')

# distance A B: the RMSE of two pictures of one size, 0 (same) to 1.
distance() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/'; }
# like_picture SHOT X Y W H FILE: the region against the picture file scaled to it.
like_picture() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "$work/region.png"
  convert "$6" -resize "${4}x${5}!" "$work/source.png"
  distance "$work/source.png" "$work/region.png"
}
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

read -r bx by bw bh <<<"$(rect main_menu "picture:0")"
right=$(like_picture "$artefacts/example-main_menu.png" "$bx" "$by" "$bw" "$bh" "$work/example/pictures/welcome.png")
wrong=$(like_picture "$artefacts/example-main_menu.png" "$bx" "$by" "$bw" "$bh" "$work/example/pictures/lessons.jpg")
echo "window_e2e: the welcome picture in its place: $right (against another picture: $wrong)"
less_than "$right" 0.06 || fail "the welcome picture is not drawn where the layout says ($bx $by $bw $bh): distance $right"
less_than "$right" "$(awk -v w="$wrong" 'BEGIN { print w - 0.1 }')" || fail "the picture check cannot tell the pictures apart"
((bw <= window_w - 24)) || fail "the welcome picture is $bw wide in a window of $window_w"

# The paragraph: several lines within the column, and its ink all inside its place.
read -r tx ty tw th <<<"$(rect main_menu "text:1")"
((th >= 3 * 18)) || fail "the intro paragraph is $th pixels high: it should wrap to several lines"
((tx >= 0 && tx + tw <= window_w)) || fail "the intro paragraph ($tx + $tw) is wider than the window ($window_w)"
# The ink of the paragraph and 12 pixels around it (the gap to the next row) lies inside its place.
convert "$artefacts/example-main_menu.png" -crop "$((tw + 12))x$((th + 8))+$((tx - 6))+$((ty - 4))" +repage \
  -colorspace gray -threshold 50% -format '%@' info: >"$work/ink" 2>/dev/null || true
read -r iw ih ix iy <<<"$(sed 's/[x+]/ /g' "$work/ink")"
((ix >= 6 && iy >= 4 && ix + iw <= tw + 6 && iy + ih <= th + 4)) ||
  fail "the intro paragraph's ink (${iw}x$ih+$ix+$iy around it) spills out of its place (${tw}x$th): cut or overlapping"
((iw * 10 >= tw * 8 && ih * 10 >= th * 7)) || fail "the intro paragraph's ink (${iw}x$ih) does not fill its lines (${tw}x$th)"

# Idle with the pictures drawn: the loop sleeps.
before=$(cpu_ticks)
sleep 2
idle=$(($(cpu_ticks) - before))
((idle * 100 <= 2 * ticks_per_second * 10)) || fail "idle on the example's main_menu the app used $((idle * 100 / (2 * ticks_per_second)))% of a core"
echo "window_e2e: idle for 2 s with pictures: $idle clock ticks of CPU"

# The languages: a tap on "Many languages".
press main_menu languages 0.05
wait_for "info opened by a tap" in_trace "screen info"
wait_for "the layout of the Arabic text" has_layout info "text:2"
sleep 0.5
import -window "$window" "$artefacts/example-info.png" || fail "could not take the screenshot of the languages"
# like_text SCREEN ITEM FONT TEXT: the text's region against Pango's drawing of TEXT, both cut to the ink.
like_text() {
  local x y w h
  read -r x y w h <<<"$(rect "$1" "text:$2")"
  convert "$artefacts/example-$1.png" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -level 25%,95% -trim +repage \
    "$work/drawn.png"
  pango-view -q --font="$3 16px" --background=black --foreground=white --dpi=72 --margin=4 --text="$4" -o "$work/pango.png"
  convert "$work/pango.png" -colorspace gray -trim +repage -blur 0x1 "$work/want.png"
  convert "$work/drawn.png" -resize "$(identify -format %wx%h "$work/want.png")!" -blur 0x1 "$work/got.png"
  distance "$work/want.png" "$work/got.png"
}
# check_text SCREEN ITEM FONT TEXT WRONG...: the text that is item ITEM of the screen's view (as
# --layout numbers them) matches TEXT, and every WRONG compares clearly worse.
check_text() {
  local screen=$1 name=$2 face=$3 text=$4 right wrong
  shift 4
  right=$(like_text "$screen" "$name" "$face" "$text")
  echo "window_e2e: text $name of $screen, in $face, against Pango's layout of it: $right"
  less_than "$right" 0.12 || fail "text $name of $screen does not look like '$text' (distance $right)"
  for wrong in "$@"; do
    distance=$(like_text "$screen" "$name" "$face" "$wrong")
    less_than "$(awk -v r="$right" 'BEGIN { print r + 0.05 }')" "$distance" ||
      fail "text $name of $screen compares with '$wrong' ($distance) nearly as well as with the right text ($right)"
  done
}
arabic='مرحبا! يمكن لكل شاشة أن تحمل كلماتها الخاصة.'
check_text info 2 "Noto Sans Arabic" "$arabic" '?????! ???? ??? ???? ?? ???? ??????? ??????.' \
  'الخاصة. كلماتها تحمل أن شاشة لكل يمكن مرحبا!' "$(sed 's/./&\xe2\x80\x8c/g' <<<"$arabic")"
check_text info 3 "Noto Sans CJK SC" '你好！每个屏幕都可以有自己的文字。' '?????????????????' \
  '□□□□□□□□□□□□□□□□□' '早上好！这是一个新的屏幕和文字。'
check_text info 1 "Noto Sans" 'Привет! Каждый экран может нести свои слова.' \
  '??????! ?????? ????? ????? ?????? ???? ?????.'
# The emoji in their colours: many strongly coloured pixels where the text is white or grey.
read -r ex ey ew eh <<<"$(rect info "text:4")"
coloured=$(convert "$artefacts/example-info.png" -crop "${ew}x${eh}+${ex}+${ey}" +repage -colorspace HSL -channel G \
  -separate +channel -threshold 50% -format '%[fx:round(mean*w*h)]' info:)
echo "window_e2e: the emoji: $coloured strongly coloured pixels"
((coloured >= 100)) || fail "the emoji are not drawn in colour ($coloured coloured pixels)"

# A hold on the lessons picture opens its screen, which shows the same picture.
xdotool key Escape
wait_for "Escape back to main_menu" seen_times "screen main_menu" 2
press main_menu lessons 0.7
wait_for "ltr_01 opened by a hold on the picture" in_trace "screen ltr_01"
wait_for "the layout of the hills" has_layout ltr_01 "picture:0"
sleep 0.5
import -window "$window" "$artefacts/example-ltr_01.png" || fail "could not take the screenshot of ltr_01"
read -r hx hy hw hh <<<"$(rect ltr_01 "picture:0")"
right=$(like_picture "$artefacts/example-ltr_01.png" "$hx" "$hy" "$hw" "$hh" "$work/example/pictures/lessons.jpg")
less_than "$right" 0.06 || fail "the hills picture on ltr_01 is not drawn where the layout says: distance $right"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=

# A picture that breaks after the check: started on info (the welcome picture not yet read), the
# file replaced by text, then the back key to main_menu.
cp -r "$example" "$work/broken"
"$app" --trace --layout --scale 1 --start info --content "$work/broken/content.json" >"$work/trace" 2>"$work/stderr" &
app_pid=$!
window=$(window_named "Many languages")
wait_for "the layout of info" has_layout info "text:2"
echo "this is no picture" >"$work/broken/pictures/welcome.png"
xdotool key Escape
wait_for "Escape to main_menu" in_trace "screen main_menu"
wait_for "the layout of the broken picture" has_layout main_menu "picture:0"
sleep 0.8
kill -0 "$app_pid" 2>/dev/null || fail "screens-app ended on a picture that broke while it ran"
import -window "$window" "$artefacts/example-broken-picture.png" || fail "could not take the screenshot of the broken picture"
grep -q "the picture 'pictures/welcome.png' (.*welcome.png) is no PNG or JPEG picture" "$work/stderr" ||
  fail "the log does not say that the welcome picture cannot be shown"
read -r bx by bw bh <<<"$(rect main_menu "picture:0")"
right=$(like_picture "$artefacts/example-broken-picture.png" "$bx" "$by" "$bw" "$bh" "$work/example/pictures/welcome.png")
less_than 0.15 "$right" || fail "a broken picture is drawn as the picture it was ($right)"
# Its box holds its words: ink inside it.
convert "$artefacts/example-broken-picture.png" -crop "$((bw - 8))x$((bh - 8))+$((bx + 4))+$((by + 4))" +repage \
  -colorspace gray -threshold 50% -format '%[fx:round(mean*w*h)]' info: >"$work/ink"
(($(cat "$work/ink") >= 100)) || fail "the box of the broken picture shows no words"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=

# [SECTION] --scale 2 draws everything twice the size: a button 96 pixels high, not 48.
"$app" --layout --scale 2 >/dev/null 2>"$work/stderr" &
app_pid=$!
window=$(window_named main_menu)
wait_for "the layout at scale 2" has_whole_layout main_menu credits
read -r _ _ _ height <<<"$(rect main_menu credits)"
((height == 96)) || fail "at --scale 2 a button is $height pixels high, not 96"
screenshot main_menu-scale-2
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=

# [SECTION] Without --scale, the display's DPI sets the size: on an X screen of 192 dpi (which
# SDL reads no DPI from, so the window asks the X server) a button is 96 pixels high.
Xvfb -displayfd 4 -screen 0 1600x1600x24 -dpi 192 -nolisten tcp 4>"$work/display-192" 2>>"$work/xvfb.log" &
dpi_xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display-192" ]] && break
  sleep 0.1
done
[[ -s "$work/display-192" ]] || fail "a second Xvfb, at 192 dpi, did not start"
DISPLAY=":$(head -n 1 "$work/display-192")" "$app" --layout >/dev/null 2>"$work/stderr" &
app_pid=$!
wait_for "the layout at 192 dpi" has_whole_layout main_menu credits
read -r _ _ _ height <<<"$(rect main_menu credits)"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=
kill "$dpi_xvfb_pid" 2>/dev/null || true
((height == 96)) || fail "on a display of 192 dpi a button is $height pixels high, not 96"

echo "window_e2e: passed; screenshots in $artefacts:"
ls "$artefacts"
