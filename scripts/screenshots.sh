#!/usr/bin/env bash
# Pictures of the program for the README: starts velmora.exe under Xvfb and Wine with a small
# collection of generated pictures and saves PNGs of the main window, the Options window, the
# tray menu and the About box into docs/. Run it again whenever the look changes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -z "${VELMORA_SHOTS_DISPLAY:-}" ]]; then
  bash "$ROOT/scripts/deps.sh" test
  bash "$ROOT/scripts/build-win64.sh" --target velmora win_probe
  exec env VELMORA_SHOTS_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$@"
fi

B="$ROOT/build/win64"
W="$ROOT/build/screenshots"
# A prefix of its own, where Wine draws the window frames itself (Xvfb has no window manager).
export WINEPREFIX="$ROOT/build/screenshots-prefix"
source "$ROOT/scripts/wine-env.sh"
wine_prefix_ready
wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
# Wine's own Tahoma and frame-button fonts (Debian's fonts-wine), in this prefix only: installed
# for the whole system they would change the text metrics of every other Wine test.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [[ ! -f "$fonts/tahoma.ttf" ]]; then
  rm -rf "$W-fonts" && mkdir -p "$W-fonts"
  (cd "$W-fonts" && { apt-get download -qq fonts-wine 2>/dev/null ||
    { apt-get update -qq && apt-get download -qq fonts-wine 2>/dev/null; }; } &&
    dpkg-deb -x fonts-wine_*.deb .)
  cp "$W-fonts"/usr/share/wine/fonts/*.ttf "$fonts/"
fi
# The frame buttons' glyphs; without the face Wine draws them as letters.
[[ -f "$fonts/marlett.ttf" || ! -f /usr/share/wine/fonts/marlett.ttf ]] ||
  ln -s /usr/share/wine/fonts/marlett.ttf "$fonts/marlett.ttf"
probe() { wine64 "$B/win_probe.exe" "$@"; }

rm -rf "$W"
# The pictures in a folder as a Windows user has them, so the pictures show no build path.
pictures="$WINEPREFIX/drive_c/users/Public/Pictures/Landscapes"
rm -rf "$pictures"
mkdir -p "$W" "$pictures" "$ROOT/docs"
cp "$B/velmora.exe" "$W/velmora.exe"
# Pictures the program can read, made here so the pictures belong to the project.
names=()
make_picture() {  # name, ImageMagick picture
  convert -size 1600x1000 "$2" -quality 88 "$pictures/$1.jpg"
  names+=("$1.jpg")
}
make_picture "Dawn over the bay" gradient:'#f7b267-#355c7d'
make_picture "Evening ridge" gradient:'#6c5b7b-#0b132b'
make_picture "Forest light" radial-gradient:'#d9ed92-#184e77'
make_picture "Glacier" gradient:'#e0fbfc-#3d5a80'
make_picture "Harbour at noon" radial-gradient:'#ffe8d6-#6b705c'
make_picture "Lavender field" gradient:'#cdb4db-#5a189a'
folder='C:\users\Public\Pictures\Landscapes'
{
  printf '*Landscapes\r\n%s\r\n:enddir\r\n' "$folder"
  for n in "${names[@]}"; do printf '%s\\%s\r\n' "$folder" "$n"; done
  printf ':endcol\r\n*Portraits\r\n:enddir\r\n:endcol\r\n'
} >"$W/VelmoraSettings.dat"
wine64 reg delete 'HKCU\Software\Brightloom\Velmora' /f >/dev/null 2>&1 || true

wine64 "$W/velmora.exe" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
shot() {  # window class, file name in docs/
  probe shot "$1" "$W/$2.bmp"
  convert "$W/$2.bmp" -strip "$ROOT/docs/$2.png"
  echo "docs/$2.png"
}

probe wait VelmoraMain 30000
probe select VelmoraMain 1101  # the first picture, for the preview
sleep 4                        # thumbnails
shot VelmoraMain main-window

probe click VelmoraMain "Options..."
shot VelmoraOptions options-window
probe click VelmoraOptions "Close"

probe click VelmoraMain "About"
shot VelmoraAbout about-box
probe click VelmoraAbout "Close"

probe tray 900 300
shot "#32768" tray-menu
probe close VelmoraMain || true
for _ in $(seq 1 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
trap - EXIT
