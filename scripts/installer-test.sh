#!/usr/bin/env bash
# The installer's round trip under Wine: a silent install, the program started from the installed
# folder showing its main window, then silent uninstalls by the entry's quiet command: one keeps
# the user's collection database and thumbnails, one given /REMOVEDATA takes them too; then an
# install into a folder of the user's own files, which all survive it and its uninstall. Also the
# pages' titles and texts, and the DLLs the uninstaller imports. Needs a built build/win64 and a
# display (test.sh runs it under xvfb-run).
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
local_dir="$(winpath '%LOCALAPPDATA%')/Velmora"
shortcut="$(winpath '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"

# Ends when the uninstaller of folder $1 (it runs on as a copy of itself in the temporary folder,
# or removes itself after it ends) is done.
wait_uninstalled() {
  for _ in $(seq 1 300); do
    if [[ ! -e "$1/Uninstall.exe" ]] && ! has_key "$uninstall_key"; then sleep 1; return 0; fi
    sleep 0.1
  done
  fail "the uninstaller did not finish"
}

# Runs the entry's quiet uninstall as Settings > Apps or a script would, with extra options
# before its in-place switch (which must come last). It returns only once the uninstall is done.
quiet_uninstall() {
  local line exe rest
  line="$(reg_value "$uninstall_key" QuietUninstallString)"
  [[ "$line" =~ ^\"([^\"]+)\"\ /S\ (_\?=.+)$ ]] || fail "unexpected quiet uninstall: $line"
  wine64 "${BASH_REMATCH[1]}" /S "$@" "${BASH_REMATCH[2]}" || fail "the quiet uninstall failed"
  ! has_key "$uninstall_key" || fail "the quiet uninstall returned before it was done"
}

check_removed() {
  for f in velmora.exe Uninstall.exe "Velmora License.txt"; do
    [[ ! -e "$1/$f" ]] || fail "$f is still there after the uninstall"
  done
  [[ ! -e "$shortcut" ]] || fail "the Start menu shortcut is still there"
  ! has_key "$uninstall_key" || fail "the uninstall entry is still there"
  [[ -z "$(reg_value "$run_key" Velmora)" ]] || fail "the Run value is still there"
}

# install [FOLDER]: the silent install, into FOLDER (a Wine path) when given.
install() {
  local into="$dir"
  if (($#)); then
    wine64 "$setup" /S "/D=$1" || fail "the silent install into $1 failed"
    into="$(winepath -u "$1")"
  else
    wine64 "$setup" /S || fail "the silent install failed"
  fi
  [[ -f "$into/velmora.exe" && -f "$into/Uninstall.exe" && -f "$into/Velmora License.txt" ]] ||
    fail "the program's files are not in $into"
  [[ -f "$shortcut" ]] || fail "no Start menu shortcut"
  [[ "$(reg_value "$uninstall_key" DisplayName)" == Velmora ]] || fail "no uninstall entry"
  [[ "$(reg_value "$uninstall_key" DisplayVersion)" == 1.0.0 ]] || fail "the entry has no version"
  [[ "$(reg_value "$uninstall_key" Publisher)" == Brightloom ]] || fail "the entry has no publisher"
  [[ "$(reg_value "$uninstall_key" DisplayIcon)" == *'\velmora.exe,0' ]] || fail "the entry has no icon"
  [[ "$(reg_value "$uninstall_key" QuietUninstallString)" == *'Uninstall.exe" /S _?='* ]] ||
    fail "the entry's quiet uninstall does not run in place"
  (( $(reg_value "$uninstall_key" EstimatedSize) > 0 )) || fail "the entry has no size"
}

rm -rf "$dir" "$local_dir" "$shortcut"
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

# FILE's icon is the program's, not NSIS's: the icon's 32-pixel image is in it.
has_own_icon() {
python3 - "$ROOT/resources/velmora.ico" "$1" <<'PY' || fail "$1 has another icon"
import struct, sys
ico = open(sys.argv[1], "rb").read()
for i in range(struct.unpack_from("<H", ico, 4)[0]):
    w, _, _, _, _, _, size, at = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    if w == 32:
        sys.exit(0 if ico[at:at + size] in open(sys.argv[2], "rb").read() else 1)
sys.exit(1)
PY
}

# The program's own files in its folder and in the local application data folder.
program_data=(VelmoraSettings.dat VelmoraSettings.dat.tmp VelmoraSettings.dat.bak
              VelmoraSettings.dat.bak.tmp 0.thumb 7.thumbmp 57183.thumb 57183.thumbmp
              57183.thumb.tmp 57183.thumbmp.tmp)
local_data=(Velmora.bmp Velmora.bmp.tmp velmora.log velmora.log.tmp)
put_program_data() {
  local f
  for f in "${program_data[@]}"; do [[ -e "$dir/$f" ]] || printf 'data\r\n' >"$dir/$f"; done
  mkdir -p "$local_dir"
  for f in "${local_data[@]}"; do printf 'BM' >"$local_dir/$f"; done
}

echo "--- the pages: an install through each, titles without a trailing space, the welcome page"
# Waits for the page that shows TEXT with the window titled TITLE.
page() {  # title, text
  for _ in $(seq 1 30); do
    texts="$(wine64 "$probe" texts '#32770' | tr -d '\r')" || true
    if grep -qF "$2" <<<"$texts" && [[ "$(head -1 <<<"$texts")" == "title: [$1]" ]]; then
      return 0
    fi
    sleep 0.2
  done
  fail "no page shows \"$2\" under the title [$1]: $texts"
}
click() { wine64 "$probe" click '#32770' "$1" || fail "no \"$1\" button: $texts"; }
wine64 "$setup" &
gui=$!
page "Velmora Setup" "Welcome to Velmora Setup"
click "Next >"
page "Velmora Setup" "License Agreement"
click "I Agree"
page "Velmora Setup" "Choose Install Location"
click "Install"
page "Velmora Setup" "Completing Velmora Setup"
click "Start Velmora now"  # untick
click "Finish"
wait "$gui" || fail "the installer failed"
[[ -f "$dir/velmora.exe" ]] || fail "the install through the pages put no program in $dir"
has_own_icon "$setup"

echo "--- silent install, the program from the installed folder, quiet uninstall while it runs"
install
bash "$ROOT/scripts/check-imports.sh" "$dir/Uninstall.exe"
has_own_icon "$dir/Uninstall.exe"
wine64 "$dir/Uninstall.exe" &
gui=$!
page "Velmora Uninstall" "Your collections and thumbnails stay in the program's folder"
! grep -q 'Space required' <<<"$texts" || fail "the uninstaller shows a space figure: $texts"
click Cancel
wait "$gui" 2>/dev/null || true
for _ in $(seq 1 30); do wine64 "$probe" wait '#32770' 0 || break; sleep 0.2; done
wine64 "$probe" wait '#32770' 0 && fail "the uninstaller did not close on Cancel"

start_installed
# Start with Windows, as the Options window's box sets it, and a collection's thumbnails.
wine64 reg add "$run_key" /v Velmora /d "\"$win_dir\\velmora.exe\" startup" /f >/dev/null
put_program_data
# The uninstaller ends the running copy, which saves its database on the way out.
quiet_uninstall
wait_ended uninstaller
[[ ! -e "$dir/velmora.exe" ]] || fail "the quiet uninstall returned before removing the program"
wait_uninstalled "$dir"
check_removed "$dir"
for f in "${program_data[@]}"; do
  # The program's save on the way out takes up the database's half-written copies itself.
  [[ "$f" == VelmoraSettings.dat*.tmp || -f "$dir/$f" ]] || fail "the uninstall removed the user's $f"
done
for f in "${local_data[@]}"; do
  [[ -f "$local_dir/$f" ]] || fail "the uninstall removed $f from the local application data"
done

echo "--- install over a running copy and an older install's licence, quiet uninstall with /REMOVEDATA"
cp "$ROOT/LICENSE" "$dir/LICENSE.txt"
install
[[ -f "$dir/VelmoraSettings.dat" ]] || fail "the reinstall lost the database"
[[ ! -e "$dir/LICENSE.txt" ]] || fail "the older install's LICENSE.txt is still there"
start_installed
wine64 "$setup" /S || fail "an install over the running copy failed"
wait_ended installer
wine64 reg add 'HKCU\Software\Brightloom\Velmora' /v Check1 /t REG_DWORD /d 1 /f >/dev/null
put_program_data
quiet_uninstall /REMOVEDATA
for f in "${program_data[@]}"; do
  [[ ! -e "$dir/$f" ]] || fail "/REMOVEDATA left $f"
done
[[ ! -e "$local_dir" ]] || fail "the local application data folder is still there: $(ls "$local_dir")"
wait_uninstalled "$dir"
check_removed "$dir"
for _ in $(seq 1 100); do [[ -e "$dir" ]] || break; sleep 0.1; done
[[ ! -e "$dir" ]] || fail "the folder is still there: $(ls "$dir")"
! has_key 'HKCU\Software\Brightloom\Velmora' || fail "the settings are still there"

echo "--- install into a folder of the user's files, uninstall with /REMOVEDATA: theirs stay"
own_win="$(wine64 cmd /c echo '%USERPROFILE%\Wallpapers' 2>/dev/null | tr -d '\r')"
own="$(winepath -u "$own_win")"
rm -rf "$own"
mkdir -p "$own" "$local_dir"
user_files=(holiday.thumb holiday.thumbmp holiday.thumb.tmp 123456.thumb 12a.thumb 1.2.thumb
            57183.thumbnail 57183.thumb.bak 57183.bmp LICENSE.txt README.txt
            "Velmora notes.txt" VelmoraSettings.txt)
for f in "${user_files[@]}"; do printf 'the user'"'"'s %s\r\n' "$f" >"$own/$f"; done
printf 'the user'"'"'s picture' >"$local_dir/sunset.bmp"
printf 'BM' >"$local_dir/Velmora.bmp"
(cd "$own" && sha256sum "${user_files[@]}") >"$B/installer-test-user-files.sha256"
install "$own_win"
printf 'data\r\n' >"$own/57183.thumb"
printf 'data\r\n' >"$own/VelmoraSettings.dat.bak"
wine64 "$own/Uninstall.exe" /S /REMOVEDATA
wait_uninstalled "$own"
check_removed "$own"
(cd "$own" && sha256sum --quiet -c "$B/installer-test-user-files.sha256") ||
  fail "the uninstall changed or removed the user's files"
for f in 57183.thumb VelmoraSettings.dat.bak; do
  [[ ! -e "$own/$f" ]] || fail "/REMOVEDATA left $f beside the user's files"
done
[[ -f "$local_dir/sunset.bmp" && ! -e "$local_dir/Velmora.bmp" ]] ||
  fail "the local application data folder: $(ls "$local_dir")"
rm -rf "$own" "$local_dir" "$B/installer-test-user-files.sha256"
echo "installer round trip passed"
