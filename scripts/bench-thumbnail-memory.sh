#!/usr/bin/env bash
# Memory and switch time with two collections of 100,000 pictures, each with its cache of 100,000
# thumbnails on disk, in the real main window under Wine: as the program runs (the image files
# mapped, each cell copied into the list's image list only when drawn) beside the same run with
# every cell read into memory, alternating, each in its own process. Prints each run and the
# medians, with the machine's load before and after. The first run writes the cache files (about
# 2.3 GB in the prefix's temporary folder); the script removes them at the end.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/build-win64.sh" -j4 --target velmora_win_tests >/dev/null
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready
runs="${RUNS:-3}"
temp="$(winepath -u "$(wine64 cmd /c echo %TEMP% | tr -d '\r')")"
wineserver -w  # one started without a display would serve the runs without one too
trap 'rm -rf "$temp/velmora-thumbnail-memory"' EXIT
run() {
  xvfb-run -a -s "-screen 0 1920x1080x24" wine64 "$ROOT/build/win64/velmora_win_tests.exe" \
    --gtest_also_run_disabled_tests --gtest_filter="CachedThumbnailMemoryFigures.DISABLED_$1" |
    grep '^cached thumbnails'
}
run Mapped >/dev/null  # writes the files
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
out=""
for ((i = 0; i < runs; ++i)); do
  for mode in Mapped Read; do
    line="$(run "$mode")"
    echo "$line"
    out+="$line"$'\n'
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" <<'PY'
import re, statistics, sys
rows = {}
for line in sys.argv[1].splitlines():
    mode = line.split()[2].rstrip(",")
    # before, shown, peak, paged through; working set shown, peak; shown in; switch there, back;
    # the switch that writes the cache, its peak
    n = [float(x) for x in re.findall(r"(\d+) (?:MB|ms)", line)]
    rows.setdefault(mode, []).append(n[1:6] + n[7:11])
for mode, values in rows.items():
    m = [statistics.median(col) for col in zip(*values)]
    print(f"median of {len(values)}, {mode}: private bytes shown {m[0]:.0f} MB, peak {m[1]:.0f} MB, "
          f"after paging through {m[2]:.0f} MB; working set shown {m[3]:.0f} MB, peak {m[4]:.0f} MB; "
          f"switch {m[5]:.0f} ms / {m[6]:.0f} ms; a switch that writes the cache {m[7]:.0f} ms, "
          f"private bytes peak {m[8]:.0f} MB")
PY
