#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for the given seconds
# (default 60), starting from the seeds in fuzz/seeds/<target>/.
#   scripts/fuzz.sh 5          short run of every target, as the test command does
#   scripts/fuzz.sh 600 bmp    ten minutes of bmp_reader_fuzz only
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-60}"
ONLY="${2:-}"
B="$ROOT/build/fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$B" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
targets=()
for src in "$ROOT"/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  [[ -n "$ONLY" && "$name" != "$ONLY"* ]] && continue
  targets+=("$name")
done
cmake --build "$B" -j"$(nproc)" --target "${targets[@]}"
for name in "${targets[@]}"; do
  corpus="$B/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [[ -d "$ROOT/fuzz/seeds/$name" ]] && seeds=("$ROOT/fuzz/seeds/$name")
  echo "--- $name (${SECONDS_EACH}s)"
  "$B/$name" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
  test "${PIPESTATUS[0]}" -eq 0
done
