#!/usr/bin/env bash
# The installer's round trip under Wine: a silent install, the program started from the installed
# folder showing its main window, then silent uninstalls: one keeps the user's collection
# database and thumbnails, one given /REMOVEDATA takes them too. Needs a built build/win64 and
# a display (test.sh runs it under xvfb-run).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
B="$ROOT/build/win64"
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready

setup="$(ls "$B"/velmora-*-setup.exe)"
probe="$B/win_probe.exe"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
fail() { echo "installer test: $*" >&2; exit 1; }
winpath() { winepath -u "$(wine64 cmd /c echo "$1" 2>/dev/null | tr -d '\r')"; }
reg_value() { wine64 reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }
has_key() { wine64 reg query "$1" >/dev/null 2>&1; }

dir="$(winpath '%LOCALAPPDATA%')/Programs/Velmora"
shortcut="$(winpath '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"

# Ends when the uninstaller (it runs on as a copy of itself in the temporary folder) is done.
wait_uninstalled() {
  for _ in $(seq 1 300); do
    if [[ ! -e "$dir/Uninstall.exe" ]] && ! has_key "$uninstall_key"; then sleep 1; return 0; fi
    sleep 0.1
  done
  fail "the uninstaller did not finish"
}

check_removed() {
  for f in velmora.exe Uninstall.exe LICENSE.txt; do
    [[ ! -e "$dir/$f" ]] || fail "$f is still there after the uninstall"
  done
  [[ ! -e "$shortcut" ]] || fail "the Start menu shortcut is still there"
  ! has_key "$uninstall_key" || fail "the uninstall entry is still there"
  [[ -z "$(reg_value "$run_key" Velmora)" ]] || fail "the Run value is still there"
}

install() {
  wine64 "$setup" /S || fail "the silent install failed"
  [[ -f "$dir/velmora.exe" && -f "$dir/Uninstall.exe" && -f "$dir/LICENSE.txt" ]] ||
    fail "the program's files are not in $dir"
  [[ -f "$shortcut" ]] || fail "no Start menu shortcut"
  [[ "$(reg_value "$uninstall_key" DisplayName)" == Velmora ]] || fail "no uninstall entry"
  [[ "$(reg_value "$uninstall_key" DisplayVersion)" == 1.0.0 ]] || fail "the entry has no version"
  [[ "$(reg_value "$uninstall_key" Publisher)" == Brightloom ]] || fail "the entry has no publisher"
  [[ "$(reg_value "$uninstall_key" DisplayIcon)" == *'\velmora.exe,0' ]] || fail "the entry has no icon"
  [[ "$(reg_value "$uninstall_key" QuietUninstallString)" == *'Uninstall.exe" /S' ]] ||
    fail "the entry has no quiet uninstall"
  (( $(reg_value "$uninstall_key" EstimatedSize) > 0 )) || fail "the entry has no size"
}

rm -rf "$dir" "$shortcut"
wine64 reg delete "$uninstall_key" /f >/dev/null 2>&1 || true

# Starts the installed program and waits for its main window.
start_installed() {
  wine64 "$win_dir\\velmora.exe" &
  program=$!
  wine64 "$probe" wait VelmoraMain 30000 || fail "the installed program showed no main window"
}
# The started copy has ended (by the close the installer or uninstaller sent it), with exit code 0.
wait_ended() {
  for _ in $(seq 1 300); do
    if ! kill -0 "$program" 2>/dev/null; then
      wait "$program" || fail "the program did not end well when the $1 closed it"
      return 0
    fi
    sleep 0.1
  done
  kill "$program" 2>/dev/null || true
  fail "the $1 left the program running"
}
win_dir="$(wine64 cmd /c echo '%LOCALAPPDATA%\Programs\Velmora' 2>/dev/null | tr -d '\r')"

echo "--- silent install, the program from the installed folder, uninstall while it runs"
install
start_installed
# Start with Windows, as the Options window's box sets it, and a collection's thumbnails.
wine64 reg add "$run_key" /v Velmora /d "\"$win_dir\\velmora.exe\" startup" /f >/dev/null
printf 'thumbnail names\r\n' >"$dir/0123abcd.thumb"
printf 'BM' >"$dir/0123abcd.thumbmp"
# The uninstaller ends the running copy, which saves its database on the way out.
wine64 "$dir/Uninstall.exe" /S
wait_uninstalled
wait_ended uninstaller
check_removed
for f in VelmoraSettings.dat 0123abcd.thumb 0123abcd.thumbmp; do
  [[ -f "$dir/$f" ]] || fail "the uninstall removed the user's $f"
done

echo "--- install over a running copy, then uninstall with /REMOVEDATA"
install
[[ -f "$dir/VelmoraSettings.dat" ]] || fail "the reinstall lost the database"
start_installed
wine64 "$setup" /S || fail "an install over the running copy failed"
wait_ended installer
wine64 reg add 'HKCU\Software\Brightloom\Velmora' /v Check1 /t REG_DWORD /d 1 /f >/dev/null
wine64 "$dir/Uninstall.exe" /S /REMOVEDATA
wait_uninstalled
check_removed
[[ ! -e "$dir" ]] || fail "the folder is still there: $(ls "$dir")"
! has_key 'HKCU\Software\Brightloom\Velmora' || fail "the settings are still there"
echo "--- a folder outside code page 1252: install, start with Windows from it, uninstall"
# The per-user folder of a user named Łódź on a Western-European Windows.
foreign_win='C:\users\Łódź\AppData\Local\Programs\Velmora'
foreign="$(winepath -u "$foreign_win")"
rm -rf "$foreign"
wine64 reg delete 'HKCU\Software\Brightloom\Velmora' /f >/dev/null 2>&1 || true
wine64 "$setup" /S "/D=$foreign_win" || fail "the silent install into $foreign_win failed"
[[ -f "$foreign/velmora.exe" ]] || fail "the program is not in $foreign"
# reg query speaks the console's code page; an export keeps the value's UTF-16 text.
run_command() {
  local file="$B/run_value.reg"
  wine64 reg export "$run_key" "$(winepath -w "$file")" /y >/dev/null 2>&1 || true
  iconv -f UTF-16LE -t UTF-8 "$file" 2>/dev/null | tr -d '\r' |
    sed -n 's/^"Velmora"="\(.*\)"$/\1/p' | sed 's/\\\(.\)/\1/g'
  rm -f "$file"
}
wine64 "$foreign_win\\velmora.exe" &
program=$!
wine64 "$probe" wait VelmoraMain 30000 || fail "the program in $foreign_win showed no main window"
want_run="\"$foreign_win\\velmora.exe\" startup"
[[ "$(run_command)" == "$want_run" ]] || fail "the Run value is $(run_command), not $want_run"
wine64 "$probe" close VelmoraMain
wait_ended "main window's close"
[[ -f "$foreign/VelmoraSettings.dat" ]] || fail "no database beside the program in $foreign"
# The Run value's command, as the shell runs it at sign-in, starts a hidden copy: the one that a
# second start then shows.
eval "set -- $(run_command)"
wine64 "$@" &
program=$!
sleep 3
wine64 "$foreign_win\\velmora.exe" || fail "the second start failed"
wine64 "$probe" wait VelmoraMain 30000 || fail "the copy the Run value starts did not come up"
saved_dir="$dir"
dir="$foreign"
wine64 "$dir/Uninstall.exe" /S
wait_uninstalled
wait_ended uninstaller
check_removed
[[ -f "$dir/VelmoraSettings.dat" ]] || fail "the uninstall removed the user's database"
dir="$saved_dir"
rm -rf "$(winepath -u 'C:\users\Łódź')"

echo "installer round trip passed"
