#!/usr/bin/env bash
# The folder scan, each first scan beside a rescan of the same tree that adds none:
# natively at 1,000, 10,000 and 100,000 picture files (the scan's own logic over a listing in
# memory), then under Wine a real tree of 3,008 files scanned into the real, shown main window.
# Prints medians of five runs, the ratio first scan / rescan, and the machine's load.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build/native" -j4 --target velmora_bench >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$ROOT/build/native/velmora_bench" --benchmark_filter='BM_Scan' --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median"/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name);
      printf "%-40s %10.1f ms\n", name, $3; split(name, part, "/"); ms[part[1], part[2]] = $3;
      sizes[part[2]] = 1 }
    END { for (n in sizes) if (ms["BM_ScanAgainAllDuplicates", n] > 0)
      printf "first scan / rescan at %s files: %.2f\n", n,
        ms["BM_ScanIntoEmptyList", n] / ms["BM_ScanAgainAllDuplicates", n] }'

echo
echo "under Wine (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
bash "$ROOT/scripts/build-win64.sh" -j4 --target velmora_win_tests >/dev/null
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready
xvfb-run -a -s "-screen 0 1920x1080x24" wine64 "$ROOT/build/win64/velmora_win_tests.exe" \
  --gtest_also_run_disabled_tests --gtest_filter='ScanFigures.*' | grep '^first scan'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
