# Sourced by the window's end-to-end tests, the parts they share.
#
# start_scratch makes the scratch folder $work and, at exit, stops the app ($app_pid) and the
# X server ($xvfb_pid) and removes the folder.
start_scratch() {
  work=$(mktemp -d)
  xvfb_pid=
  app_pid=
  trap 'cleanup' EXIT
}
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

# start_xvfb NAME starts a virtual X server on a display that Xvfb picks itself (it writes the
# number to fd 3), sets xvfb_pid and DISPLAY, and exits with $skipped (77, which CTest counts
# as skipped) when there is none to start; leaks are not checked in the window that runs on
# it (below).
start_xvfb() {
  local name=$1
  if ! command -v Xvfb >/dev/null; then
    echo "$name: SKIPPED: Xvfb is not installed, so there is no X server to run the window on" >&2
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
    echo "$name: SKIPPED: Xvfb could not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')" >&2
    exit "$skipped"
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  echo "$name: Xvfb on $DISPLAY"
  # Under AddressSanitizer, leaks are not checked in a real window: D-Bus and Mesa's GL driver,
  # which SDL loads, keep memory to the end of the process by design, and Mesa's is reported
  # after its module is unloaded, with no name to suppress it by. The unit suites check our own
  # code for leaks under the same sanitizer; memory errors are still caught here.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}
