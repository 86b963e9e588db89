#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for the given seconds
# (default 60), starting from the seeds in fuzz/seeds/<target>/.
#   scripts/fuzz.sh 5          short run of every target, as the test command does
#   scripts/fuzz.sh 600 bmp    ten minutes of bmp_reader_fuzz only
#   FUZZ_RUNS=1000000 FUZZ_JOBS=4 scripts/fuzz.sh 7200
#                              every target to a million executions (or two hours), four at once
# Each target's whole output goes to build/fuzz/logs/<target>.log and its crash files to
# build/fuzz/crashes/<target>/; a finding of this run fails the script and prints its log.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-60}"
ONLY="${2:-}"
RUNS="${FUZZ_RUNS:--1}"
JOBS="${FUZZ_JOBS:-1}"
B="${FUZZ_BUILD:-$ROOT/build/fuzz}"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$B" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
targets=()
for src in "$ROOT"/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  [[ -n "$ONLY" && "$name" != "$ONLY"* ]] && continue
  targets+=("$name")
done
cmake --build "$B" -j8 --target "${targets[@]}"
mkdir -p "$B/logs"

run_one() {
  local name="$1" corpus="$B/corpus/$1" crashes="$B/crashes/$1" log="$B/logs/$1.log"
  mkdir -p "$corpus" "$crashes"
  local seeds=()
  [[ -d "$ROOT/fuzz/seeds/$name" ]] && seeds=("$ROOT/fuzz/seeds/$name")
  local status=0 started="$B/logs/$1.started"
  touch "$started"
  "$B/$name" -max_total_time="$SECONDS_EACH" -runs="$RUNS" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}" >"$log" 2>&1 ||
    status=$?
  local execs
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  local speed
  speed="$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  local findings
  findings="$(find "$crashes" -type f -newer "$started" | wc -l)"
  printf -- '--- %-22s %10s executions %8s/s  corpus %5s  findings %s\n' "$name" "${execs:-?}" \
    "${speed:-?}" "$(find "$corpus" -type f | wc -l)" "$findings"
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
