#!/usr/bin/env bash
# Cross-builds velmora.exe and the Wine test programs into build/win64.
# VELMORA_WERROR=ON makes warnings errors, as the test script does.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$ROOT" --preset win64 -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}" >/dev/null
# At most eight jobs unless told otherwise (a later -jN wins): the machine is often shared.
cmake --build "$ROOT/build/win64" -j"$(($(nproc) < 8 ? $(nproc) : 8))" "$@"
