# Sourced by the scripts: a private Wine prefix inside the build tree, quiet and without the
# Mono/Gecko prompts. Call wine_prefix_ready once before the first program runs.
export WINEPREFIX="${WINEPREFIX:-$ROOT/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
export PATH="/usr/lib/wine:$PATH"

wine_prefix_ready() {
  if [[ ! -f "$WINEPREFIX/.velmora-ready" ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wine64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.velmora-ready"
  fi
  if [[ ! -f "$WINEPREFIX/.velmora-fonts" ]]; then
    wine_prefix_fonts
    touch "$WINEPREFIX/.velmora-fonts"
  fi
}

# The faces the windows use. Debian's Wine does not load fonts-wine's Tahoma by itself, so the
# prefix's font folder links to it; Verdana and Arial, which no free package has, are replaced by
# Vera's successor DejaVu Sans and by the metric-compatible Liberation Sans.
wine_prefix_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" face
  mkdir -p "$fonts"
  for face in tahoma.ttf tahomabd.ttf; do
    [[ -f /usr/share/wine/fonts/$face ]] && ln -sf "/usr/share/wine/fonts/$face" "$fonts/$face"
  done
  local key='HKCU\Software\Wine\Fonts\Replacements'
  wine64 reg add "$key" /v Verdana /t REG_SZ /d "DejaVu Sans" /f >/dev/null 2>&1 || true
  wine64 reg add "$key" /v Arial /t REG_SZ /d "Liberation Sans" /f >/dev/null 2>&1 || true
  wineserver -w || true
}
