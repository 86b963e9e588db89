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
}
