#!/usr/bin/env bash
# Checks the layer rule and the formatting, builds everything with warnings as errors and runs
# every test: native core tests (plain and with ASan+UBSan), short fuzz runs, then the Windows
# build's tests under Wine with Xvfb. Fails when any check or test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="$(( $(nproc) < 8 ? $(nproc) : 8 ))"  # the machine is shared
bash "$ROOT/scripts/deps.sh" test

step() { echo; echo "=== $*"; }

step "layer rule and formatting"
cmake -DROOT="$ROOT" -P "$ROOT/cmake/check_layers.cmake"
(cd "$ROOT" && git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' |
  xargs clang-format --dry-run --Werror)
echo "ok"

step "native build and core tests"
cmake -S "$ROOT" --preset native >/dev/null
cmake --build "$ROOT/build/native" -j"$JOBS"
"$ROOT/build/native/velmora_core_tests" --gtest_brief=1

step "core tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$ROOT" --preset asan >/dev/null
cmake --build "$ROOT/build/asan" -j"$JOBS" --target velmora_core_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$ROOT/build/asan/velmora_core_tests" --gtest_brief=1

if compgen -G "$ROOT/fuzz/*_fuzz.cpp" >/dev/null; then
  step "short fuzz runs"
  bash "$ROOT/scripts/fuzz.sh" 5
fi

step "Windows build"
VELMORA_WERROR=ON bash "$ROOT/scripts/build-win64.sh"

step "DLLs the Windows programs import, and their 256-bit moves"
bash "$ROOT/scripts/check-imports.sh" --self-test
bash "$ROOT/scripts/check-imports.sh" "$ROOT"/build/win64/*.exe

step "tests under Wine"
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready
# A test program that crashes under Wine may hang in Wine's debugger or end with exit code 0, so
# each run has a time limit and counts only when GoogleTest's own summary says it passed.
gtest_passed() {  # command...
  local log rc=0
  log="$(mktemp)"
  timeout 1800 "$@" 2>&1 | tee "$log" || rc=$?
  if ((rc != 0)) || ! grep -q '^\[  PASSED  \]' "$log" ||
    grep -q 'Unhandled page fault\|Unhandled exception' "$log"; then
    rm -f "$log"
    echo "did not pass (exit $rc, or no passing summary, or a crash): $*"
    return 1
  fi
  rm -f "$log"
}
run_wine() {
  gtest_passed xvfb-run -a -s "-screen 0 1920x1080x24" wine64 "$@"
}
# Symbolic links to folders above, which a Windows program cannot make under Wine.
loop="$WINEPREFIX/drive_c/velmora-link-loop"
rm -rf "$loop" && mkdir -p "$loop/a/b" && touch "$loop/top.jpg" "$loop/a/one.jpg" "$loop/a/b/two.png"
ln -s .. "$loop/a/b/up" && ln -s "$loop" "$loop/a/root"
# Delete File's Recycle Bin lands in a folder of the build, not in the user's own trash.
rm -rf "$ROOT/build/wine-trash" && mkdir -p "$ROOT/build/wine-trash"
XDG_DATA_HOME="$ROOT/build/wine-trash" run_wine "$ROOT/build/win64/velmora_win_tests.exe" --gtest_brief=1
# The wallpaper over two monitors, on a desktop of two (in a prefix of its own, whose monitors
# come from Xinerama).
(
  export WINEPREFIX="$ROOT/build/wineprefix-monitors"
  n=70
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X11-unix/X$((n + 1)) ]]; do n=$((n + 2)); done
  trap 'wineserver -k || true; bash "$ROOT/scripts/two-monitors.sh" stop $n' EXIT
  screens=$(bash "$ROOT/scripts/two-monitors.sh" start $n "$WINEPREFIX")
  DISPLAY=$(sed -n 's/^DISPLAY=\([^ ]*\).*/\1/p' <<<"$screens") VELMORA_TWO_MONITORS=1 \
    gtest_passed wine64 "$ROOT/build/win64/velmora_win_tests.exe" --gtest_brief=1 \
    --gtest_filter='TwoMonitors.*'
)
if [[ -f "$ROOT/build/win64/velmora_e2e_tests.exe" ]]; then
  # They wipe the program's settings in the prefix they run in, so they run only in one of this
  # tree's own, which the marker names.
  if [[ "$WINEPREFIX" == "$ROOT/build/"* ]]; then
    touch "$WINEPREFIX/drive_c/velmora-e2e-prefix"
  fi
  run_wine "$ROOT/build/win64/velmora_e2e_tests.exe" --gtest_brief=1
fi
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$ROOT/scripts/installer-test.sh"
# Code page 932 (Wine takes its ANSI code page from the locale): its own program, which fails
# unless GetACP() is 932.
LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 run_wine "$ROOT/build/win64/velmora_win_ja_tests.exe" --gtest_brief=1
wineserver -k || true
echo
echo "all tests passed"
