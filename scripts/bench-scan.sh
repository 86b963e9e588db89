#!/usr/bin/env bash
# The folder scan at 1,000, 10,000 and 100,000 picture files, into an empty wallpaper list and
# again into the full one (all duplicates). Prints the median of five runs and the machine's load.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build/native" -j8 --target velmora_bench >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$ROOT/build/native/velmora_bench" --benchmark_filter='BM_Scan' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median"/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name);
    printf "%-40s %10.1f ms\n", name, $3 }'
