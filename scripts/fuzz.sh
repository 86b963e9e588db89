#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for the given seconds
# (default 60), starting from the seeds in fuzz/seeds/<target>/.
#   scripts/fuzz.sh 5          short run of every target, as the test command does
#   scripts/fuzz.sh 600 bmp    ten minutes of bmp_reader_fuzz only
#   FUZZ_RUNS=1000000 FUZZ_JOBS=4 scripts/fuzz.sh 7200
#                              every target to a million executions (or two hours), four at once
#   FUZZ_RUNS=1000000 FUZZ_WORKERS=6 scripts/fuzz.sh 3600 photocd
#                              one target as six libFuzzer workers (-jobs) over its one corpus,
#                              the runs shared out among them
# A target's fuzz/<target>.options ([libfuzzer] lines "name = value", e.g. max_len) are passed as
# -name=value. Before it fuzzes, each target replays its inputs in fuzz/regressions/<target>/,
# whole and once each: reproducers too large to fuzz from, which must stay fixed.
# Each target's whole output goes to build/fuzz/logs/<target>.log (with workers, each worker's to
# <target>.worker<N>.log) and its crash files to build/fuzz/crashes/<target>/; a finding of this
# run fails the script and prints its logs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-60}"
ONLY="${2:-}"
RUNS="${FUZZ_RUNS:--1}"
JOBS="${FUZZ_JOBS:-1}"
WORKERS="${FUZZ_WORKERS:-1}"
B="${FUZZ_BUILD:-$ROOT/build/fuzz}"
mkdir -p "$B"
B="$(cd "$B" && pwd)"
cmake -S "$ROOT" --preset fuzz -B "$B" >/dev/null
targets=()
for src in "$ROOT"/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  [[ -n "$ONLY" && "$name" != "$ONLY"* ]] && continue
  targets+=("$name")
done
cmake --build "$B" -j4 --target "${targets[@]}"
mkdir -p "$B/logs"

# The sum of one of libFuzzer's final stats over the given logs; empty when none has it.
sum_stat() {
  local stat="$1"
  shift
  cat /dev/null "$@" | grep -o "stat::$stat: *[0-9]*" | grep -o '[0-9]*$' |
    awk '{ n += $1 } END { if (NR) print n }'
}

run_one() {
  local name="$1" corpus="$B/corpus/$1" crashes="$B/crashes/$1" log="$B/logs/$1.log"
  mkdir -p "$corpus" "$crashes"
  local seeds=()
  [[ -d "$ROOT/fuzz/seeds/$name" ]] && seeds=("$ROOT/fuzz/seeds/$name")
  local status=0 started="$B/logs/$1.started" began=$SECONDS
  touch "$started"
  local options=() key value
  if [[ -f "$ROOT/fuzz/$name.options" ]]; then
    while IFS='=' read -r key value; do
      key="${key// /}" value="${value// /}"
      [[ -z "$key" || "$key" == \[* || "$key" == \#* ]] && continue
      options+=("-$key=$value")
    done <"$ROOT/fuzz/$name.options"
  fi
  local common=(-rss_limit_mb=2048 -timeout=10 -artifact_prefix="$crashes/" "${options[@]}")
  local regressions=()
  [[ -d "$ROOT/fuzz/regressions/$name" ]] &&
    mapfile -t regressions < <(find "$ROOT/fuzz/regressions/$name" -type f | sort)
  if ((${#regressions[@]} > 0)); then
    if ! "$B/$name" "${common[@]}" "${regressions[@]}" >"$B/logs/$1.regressions.log" 2>&1; then
      printf -- '--- %-22s regression input fails\n' "$name"
      cat "$B/logs/$1.regressions.log"
      return 1
    fi
  fi
  local args=(-max_total_time="$SECONDS_EACH" -print_final_stats=1 "${common[@]}" "$corpus"
    "${seeds[@]}")
  local counted=("$log")
  if ((WORKERS > 1)); then
    # libFuzzer's jobs mode writes fuzz-<N>.log into the working folder (one of its own per
    # target; the logs are then moved beside the others) and copies each into its own output
    # when the worker ends. Each worker reloads the shared corpus as it runs.
    local runs="$RUNS" work="$B/logs/$1.workers"
    ((runs > 0)) && runs=$(((runs + WORKERS - 1) / WORKERS))
    rm -rf "$work" "$B/logs/$1".worker*.log
    mkdir -p "$work"
    (cd "$work" && "$B/$name" -jobs="$WORKERS" -workers="$WORKERS" -runs="$runs" "${args[@]}") \
      >"$log" 2>&1 || status=$?
    local n
    counted=()
    for ((n = 0; n < WORKERS; n++)); do
      [[ -f "$work/fuzz-$n.log" ]] || continue
      mv "$work/fuzz-$n.log" "$B/logs/$1.worker$n.log"
      counted+=("$B/logs/$1.worker$n.log")
    done
    rm -rf "$work"
  else
    "$B/$name" -runs="$RUNS" "${args[@]}" >"$log" 2>&1 || status=$?
  fi
  # Executions and executions a second summed over the workers.
  local execs speed
  execs="$(sum_stat number_of_executed_units "${counted[@]}")"
  speed="$(sum_stat average_exec_per_sec "${counted[@]}")"
  local findings
  findings="$(find "$crashes" -type f -newer "$started" | wc -l)"
  printf -- '--- %-22s %10s executions %8s/s  %6ss  workers %s  corpus %5s  findings %s\n' \
    "$name" "${execs:-?}" "${speed:-?}" "$((SECONDS - began))" "$WORKERS" \
    "$(find "$corpus" -type f | wc -l)" "$findings"
  ((${#regressions[@]} > 0)) && printf -- '    %-22s %d regression inputs replayed\n' "$name" \
    "${#regressions[@]}"
  if [[ $status -ne 0 || $findings -ne 0 ]]; then
    cat "$log"
    return 1
  fi
}

failed=0
pids=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  if ((${#pids[@]} >= JOBS)); then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
