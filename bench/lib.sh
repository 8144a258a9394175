# Shell helpers of the bench scripts (sourced, not run): medians of whole-process runs and the
# goals table in the same columns as bench_core prints it.

# bench_median: the median of the numbers on standard input, one a line.
bench_median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_wall_ms RUNS COMMAND...: the median wall time of RUNS runs, in milliseconds, after
# three warm-up runs. Uses hyperfine where it is installed, else times each run in bash.
bench_wall_ms() {
  local runs=$1
  shift
  if command -v hyperfine >/dev/null 2>&1; then
    local csv
    csv=$(mktemp)
    # -N: no shell in between, so only the program itself is timed.
    hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$csv" "$*" >/dev/null 2>&1 || {
      rm -f "$csv"
      return 1
    }
    awk -F, 'NR == 2 { printf "%.3f\n", $4 * 1000 }' "$csv"
    rm -f "$csv"
  else
    local i start
    for ((i = 0; i < runs + 3; i++)); do
      start=$EPOCHREALTIME
      "$@" >/dev/null 2>&1 || return 1
      ((i < 3)) || awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
    done | bench_median
  fi
}

# bench_interleaved_ms ROUNDS RUNS COMMAND_A -- COMMAND_B: the median wall times of A and of B
# ("A B", in milliseconds) over ROUNDS rounds of RUNS runs of each, the two taking turns, so
# that a busy spell of the machine falls on both; then the minimum of each ("A B"). hyperfine.
bench_interleaved_ms() {
  local rounds=$1 runs=$2 i json
  shift 2
  local a=() b=()
  while (($#)) && [[ $1 != -- ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  json=$(mktemp)
  for ((i = 0; i < rounds; i++)); do
    hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$json.$i" "${a[*]}" "${b[*]}" >/dev/null 2>&1 || {
      rm -f "$json".*
      return 1
    }
  done
  python3 - "$json" "$rounds" <<'PY'
import json, statistics, sys
base, rounds = sys.argv[1], int(sys.argv[2])
times = [[], []]
for i in range(rounds):
    with open(f"{base}.{i}") as f:
        for side, result in enumerate(json.load(f)["results"]):
            times[side] += result["times"]
print(" ".join(f"{statistics.median(t) * 1000:.4f}" for t in times))
print(" ".join(f"{min(t) * 1000:.4f}" for t in times))
PY
  rm -f "$json" "$json".*
}

# bench_faults RUNS COMMAND...: the median number of page faults of RUNS runs, the program's own
# from its exec on (perf stat's software counter); without perf, /usr/bin/time's, which also
# counts some 20 faults of its own child before the exec.
bench_faults() {
  local runs=$1 i
  shift
  for ((i = 0; i < runs; i++)); do
    if command -v perf >/dev/null 2>&1 && perf stat -x, -e page-faults -o /dev/fd/3 "$@" 3>&1 >/dev/null 2>/dev/null |
        awk -F, '$3 == "page-faults" { print $1; found = 1 } END { exit !found }'; then
      continue
    fi
    /usr/bin/time -f '%R %F' -o /dev/fd/3 "$@" 3>&1 >/dev/null 2>/dev/null | awk '{ print $1 + $2 }' || return 1
  done | bench_median
}

# bench_peak_kb RUNS COMMAND...: the median peak resident memory of RUNS runs, in KiB.
bench_peak_kb() {
  local runs=$1 i
  shift
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%M' -o /dev/fd/3 "$@" 3>&1 >/dev/null 2>/dev/null || return 1
  done | bench_median
}

# bench_number VALUE: as the goals table shows a number.
bench_number() {
  awk -v v="$1" 'BEGIN { if (v >= 100) printf "%.0f", v; else if (v >= 10) printf "%.1f", v; else printf "%.3g", v }'
}

bench_goal_header() {
  printf '%-58s %10s %9s %12s %9s  %s\n' goal median fastest limit headroom met
}

# bench_goal WHAT VALUE at-most|at-least LIMIT [FASTEST]: one line of the goals table, VALUE a
# median and FASTEST the same from the fastest runs. An empty VALUE is a figure the run could
# not measure.
bench_goal() {
  local what=$1 value=$2 bound=$3 limit=$4 fastest=${5-} sign='<='
  [[ $bound == at-least ]] && sign='>='
  local shown_limit="$sign $(bench_number "$limit")" shown_fastest=-
  [[ -n $fastest ]] && shown_fastest=$(bench_number "$fastest")
  if [[ -z $value ]]; then
    printf '%-58s %10s %9s %12s %9s  %s\n' "$what" - - "$shown_limit" - 'not measured'
    return
  fi
  local room
  room=$(awk -v v="$value" -v l="$limit" -v b="$bound" 'BEGIN { if (v <= 0) print ""; else if (b == "at-least") print v / l; else print l / v }')
  if [[ -z $room ]]; then
    printf '%-58s %10s %9s %12s %9s  %s\n' "$what" "$(bench_number "$value")" "$shown_fastest" "$shown_limit" - NO
    return
  fi
  local met=NO
  awk -v r="$room" 'BEGIN { exit !(r >= 1) }' && met=yes
  printf '%-58s %10s %9s %12s %9s  %s\n' "$what" "$(bench_number "$value")" "$shown_fastest" "$shown_limit" "$(bench_number "$room")x" "$met"
}
