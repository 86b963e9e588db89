#!/usr/bin/env bash
# Start-up time of velmora.exe under Wine by the number of collections in its database: from the
# start of the process until the main window is shown with every name in the collection box.
# Prints the median, minimum and maximum of five runs for 0 (no database), 1,000, 10,000 and
# 100,000 collections, each beside the median of a bare Win32 window with a combo box started
# the same way in alternation with it, and the ratio of the two; the machine's load before and
# after.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/build-win64.sh" -j4 --target velmora velmora_startup_bench >/dev/null
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# A wineserver left from a run without a display would serve this one without one too.
wineserver -k || true
exe="Z:$(tr / '\\' <<<"$ROOT/build/win64/velmora.exe")"
xvfb-run -a -s "-screen 0 1920x1080x24" wine64 "$ROOT/build/win64/velmora_startup_bench.exe" \
  "$exe" "${RUNS:-5}" "$@"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
wineserver -k || true
