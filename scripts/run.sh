#!/usr/bin/env bash
# Builds velmora.exe and runs it under Wine (needs a display).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/deps.sh" run
bash "$ROOT/scripts/build-win64.sh" --target velmora
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready
exec wine64 "$ROOT/build/win64/velmora.exe" "$@"
