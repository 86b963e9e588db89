#!/usr/bin/env bash
# Builds velmora.exe and runs it under Wine (needs a display).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -z "${DISPLAY:-}" ]]; then
  echo "run.sh: no display; set DISPLAY to your X display, or run it as: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
bash "$ROOT/scripts/deps.sh" run
bash "$ROOT/scripts/build-win64.sh" --target velmora
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready
exec wine64 "$ROOT/build/win64/velmora.exe" "$@"
