#!/usr/bin/env bash
# What Wine cannot show about the Windows programs, read from the files themselves:
#   check-imports.sh FILE.exe...   each imports only DLLs that every Windows 10/11 has, and has no
#                                  aligned 256-bit move (which faults on a 16-byte-aligned stack)
#   check-imports.sh --self-test   the checks reject a program linked against zlib1.dll's import
#                                  library and an aligned ymm move, and the assembler flag of the
#                                  Windows build turns that move into an unaligned one
# Wine supplies DLLs that Windows lacks (zlib1.dll) and aligns the stack more kindly, so both
# faults pass every Wine test and only show on a user's machine.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
triple=x86_64-w64-mingw32

# Every DLL here is part of every Windows 10 and 11 install, in System32.
allowed=(
  kernel32   # processes, files, memory: every program
  user32     # windows, messages, the hot key
  gdi32      # bitmaps and fonts
  advapi32   # the registry (settings, Run value, wallpaper values)
  shell32    # known folders, the tray icon, dropped files; NSIS's stub for shortcuts and folders
  comctl32   # the common controls (list views, progress bars); NSIS's pages
  comdlg32   # the open and colour dialogs
  ole32      # COM, for the Windows codecs; NSIS's stub for shortcuts
  oleaut32   # COM's variants, for the Windows codecs
  shlwapi    # path helpers
  uxtheme    # themed control drawing
  windowscodecs  # the Windows picture codecs (WIC)
  msvcrt     # the C runtime MinGW links against; a system DLL since Windows XP
  version    # file version resources
  dwmapi     # window frame metrics
  shcore     # per-monitor DPI
)

# The DLL names a PE file imports (plain and delay-loaded), lower case, one a line.
imports() {
  "$triple-objdump" -p "$1" | awk -F': *' '/DLL Name:/ { print tolower($2) }' | sort -u
}

# Prints each import of FILE outside the list; fails when there is one, or when none is found
# (the file is not a program or objdump could not read it).
check_imports() {
  local file="$1" dll name ok bad=0 found=0
  while read -r dll; do
    found=1
    name="${dll%.dll}"
    ok=0
    for a in "${allowed[@]}"; do [[ "$name" == "$a" ]] && ok=1; done
    if ((!ok)); then
      echo "$file imports $dll, which Windows does not have" >&2
      bad=1
    fi
  done < <(imports "$file")
  ((found)) || { echo "$file: no imported DLL found" >&2; return 1; }
  return "$bad"
}

# Fails when the disassembly of FILE holds an aligned move with a ymm operand.
check_ymm() {
  local file="$1" listing moves
  listing="$("$triple-objdump" -d --no-show-raw-insn "$file")" ||
    { echo "$file: cannot disassemble" >&2; return 1; }
  moves="$(grep -E 'vmov(aps|apd|dqa|dqa32|dqa64|ntdqa)[[:space:]].*%ymm' <<<"$listing" || true)"
  if [[ -n "$moves" ]]; then
    echo "$file has aligned 256-bit moves, which fault on Windows' 16-byte stack:" >&2
    head -5 <<<"$moves" >&2
    return 1
  fi
}

check() {
  local status=0 file
  for file in "$@"; do
    [[ -f "$file" ]] || { echo "$file: missing" >&2; status=1; continue; }
    check_imports "$file" || status=1
    check_ymm "$file" || status=1
  done
  return "$status"
}

self_test() {
  local t
  t="$(mktemp -d)"
  trap 'rm -rf "$t"' RETURN
  printf '#include <zlib.h>\nint main(void) { return zlibVersion()[0] == 0; }\n' >"$t/zlib.c"
  "$triple-gcc-posix" -O1 "$t/zlib.c" -o "$t/zlib-probe.exe" "/usr/$triple/lib/libz.dll.a"
  if check "$t/zlib-probe.exe" 2>"$t/out"; then
    echo "check-imports self-test: a program importing zlib1.dll passed" >&2
    return 1
  fi
  grep -q "imports zlib1.dll" "$t/out" ||
    { echo "check-imports self-test: zlib1.dll not named:" >&2; cat "$t/out" >&2; return 1; }

  # A spill of a ymm register to the stack, as GCC writes it for AVX2 code.
  printf 'int main(void) { return 0; }\n' >"$t/main.c"
  printf '.text\n.globl spill\nspill:\n  vmovdqa %%ymm0, (%%rsp)\n  vmovaps %%ymm1, 32(%%rsp)\n  ret\n' \
    >"$t/spill.s"
  "$triple-gcc-posix" "$t/main.c" "$t/spill.s" -o "$t/aligned.exe"
  if check "$t/aligned.exe" 2>"$t/out"; then
    echo "check-imports self-test: an aligned ymm move passed" >&2
    return 1
  fi
  grep -q "aligned 256-bit moves" "$t/out" ||
    { echo "check-imports self-test: the move not named:" >&2; cat "$t/out" >&2; return 1; }
  "$triple-gcc-posix" -Wa,-muse-unaligned-vector-move "$t/main.c" "$t/spill.s" -o "$t/unaligned.exe"
  check "$t/unaligned.exe" ||
    { echo "check-imports self-test: the unaligned-move flag left an aligned move" >&2; return 1; }
  echo "check-imports self-test passed"
}

if [[ "${1:-}" == --self-test ]]; then
  self_test
elif (($#)); then
  check "$@"
  echo "imports and 256-bit moves ok: $(printf "%s " "${@##*/}")"
else
  echo "usage: check-imports.sh FILE.exe... | --self-test" >&2
  exit 2
fi
