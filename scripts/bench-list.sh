#!/usr/bin/env bash
# The wallpaper list's editing (Remove, Move Up, Move Down, Add, Insert) at 1,000, 10,000 and
# 100,000 entries: medians of five runs in milliseconds, with the machine's load beside them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build/native" -j8 --target velmora_bench >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$ROOT/build/native/velmora_bench" --benchmark_filter='BM_(Remove|MoveUp|MoveDown|Add|Insert)' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 | grep -E 'median|Load'
