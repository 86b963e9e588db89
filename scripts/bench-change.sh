#!/usr/bin/env bash
# One whole wallpaper change: a 24 Mpx JPEG (6000 x 4000) decoded, fitted to a 1920 x 1080 screen
# (1620 x 1080) with a cubic filter and written as a 32-bit file, by Velmora's ChangeWallpaper and
# by ImageMagick and libvips on the same JPEG. Prints milliseconds, best of five runs each.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build/native" -j"$(nproc)" --target velmora_bench >/dev/null

export VELMORA_BENCH_DIR="$(mktemp -d)"
trap 'rm -rf "$VELMORA_BENCH_DIR"' EXIT
jpeg="$VELMORA_BENCH_DIR/photo_6000x4000.jpg"

velmora_ms="$("$ROOT/build/native/velmora_bench" --benchmark_filter=ChangeWallpaper \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=false --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"BM_ChangeWallpaper[^"]*"/ && $1 !~ /_(mean|median|stddev|cv)"/ { t = $3 + 0;
    if (best == "" || t < best) best = t } END { printf "%.0f", best }')"

# Best wall-clock time of five runs of a command, in milliseconds.
best_ms() {
  local best="" start end ms
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [[ -z "$best" || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

out="$VELMORA_BENCH_DIR/out"
im_ms=$(best_ms /usr/bin/convert "$jpeg" -filter Spline -resize 1920x1080 -alpha on -define bmp:format=bmp4 \
  "BMP:$out.bmp")
vips_ms=$(best_ms vips resize "$jpeg" "$out.v" 0.27 --kernel cubic)
thumb_ms=$(best_ms vipsthumbnail "$jpeg" --size 1920x1080 -o "$out-thumb.v")

printf '%-62s %8s\n' "one wallpaper change, 6000x4000 JPEG -> 1620x1080" "ms"
printf '%-62s %8s\n' "Velmora ChangeWallpaper (load, B-spline fit, 32-bit BMP)" "$velmora_ms"
printf '%-62s %8s\n' "ImageMagick convert -filter Spline -resize, 32-bit BMP" "$im_ms"
printf '%-62s %8s\n' "libvips vips resize --kernel cubic, .v file (3 bands)" "$vips_ms"
printf '%-62s %8s\n' "libvips vipsthumbnail (shrinks while decoding), .v (3 bands)" "$thumb_ms"
