#!/usr/bin/env bash
# Installs the Debian packages a build needs, when they are missing.
#   deps.sh run    what building and running the program under Wine needs
#   deps.sh test   what building both builds and running every test needs
set -euo pipefail

# The windows' faces under Wine: Tahoma (fonts-wine), and the replacements that scripts/wine-env.sh
# maps Verdana and Arial to (DejaVu Sans, Liberation Sans); Windows has the faces themselves.
want=(cmake make g++ g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine xvfb xauth
      fonts-wine fonts-dejavu-core fonts-liberation)
if [[ "${1:-test}" == test ]]; then
  want+=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
         zlib1g-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev libwebp-dev pkg-config
         imagemagick libvips-tools python3 nsis locales xserver-xephyr)
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Japanese locale of the double-byte code page run (Wine takes code page 932 from it).
if [[ "${1:-test}" == test ]] && ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
