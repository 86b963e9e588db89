#!/usr/bin/env bash
# Times the picture services against ImageMagick and libvips on the same generated 24 Mpx JPEG
# (6000 x 4000, quality 90, 4:2:0): decode, fit to 1920 x 1080 with a cubic spline and write a
# BMP; and the decode alone. Ours runs in-process (Google Benchmark, one thread); theirs are the
# command-line tools, best of 5, with their own threads and with one.
#   bash scripts/bench-imaging.sh      (needs imagemagick and libvips-tools: scripts/deps.sh test)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
B="$ROOT/build/native"
W="$ROOT/build/bench-imaging"
cmake -S "$ROOT" -B "$B" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$B" -j"$(nproc)" --target velmora_bench >/dev/null
mkdir -p "$W"
CONVERT=/usr/bin/convert
[[ -x "$CONVERT" ]] || CONVERT="$(command -v convert)"
cd "$W"
# Our run writes the photograph (bench/bench_support.h) that the others then read.
VELMORA_BENCH_DIR="$W" "$B/velmora_bench" \
  --benchmark_filter='^BM_(SplineDraw|LinearDraw|BmpSave|JpegDecode|DecodeFitSave)' \
  --benchmark_out=ours.json --benchmark_out_format=json
photo="$W/photo_6000x4000.jpg"
CONVERT="$CONVERT" PHOTO="$photo" python3 - <<'EOF'
import json, os, subprocess, time

photo, convert = os.environ["PHOTO"], os.environ["CONVERT"]
ours = {b["name"]: b["real_time"] for b in json.load(open("ours.json"))["benchmarks"]}


def best_ms(cmd, one_thread=False, runs=5):
    env = dict(os.environ)
    if one_thread:
        env.update(MAGICK_THREAD_LIMIT="1", VIPS_CONCURRENCY="1", OMP_NUM_THREADS="1")
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, check=True, env=env, stdout=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


fit = ["-filter", "spline", "-resize", "1921x1081!"]
scale = ["%.10f" % (1921 / 6000), "--vscale", "%.10f" % (1081 / 4000), "--kernel", "cubic"]
work = [
    ("wallpaper: decode + spline fit + BMP", ours["BM_DecodeFitSave24MpxJpeg"],
     [convert, photo, *fit, "BMP3:im.bmp"], ["vips", "resize", photo, "vips.bmp", *scale]),
    ("decode only", ours["BM_JpegDecode24Mpx"],
     [convert, photo, "null:"], ["vips", "avg", photo]),
]
print()
print("%-52s %9s %9s %9s %9s %10s" % ("24 Mpx JPEG (theirs include process start)", "ours ms",
                                      "IM ms", "vips ms", "ours/IM", "ours/vips"))
for name, mine, im_cmd, vips_cmd in work:
    for threads in ("own threads", "one thread"):
        im = best_ms(im_cmd, threads == "one thread")
        vips = best_ms(vips_cmd, threads == "one thread")
        print("%-52s %9.1f %9.1f %9.1f %9.2f %10.2f" % (
            "%s, %s" % (name, threads), mine, im, vips, mine / im, mine / vips))
print("\nspline draw 6000x4000 -> 1921x1081: %.1f ms, linear: %.1f ms, BMP save 1920x1080: %.1f ms"
      % (ours["BM_SplineDraw6000x4000To1921x1081"], ours["BM_LinearDraw6000x4000To1921x1081"],
         ours["BM_BmpSave1920x1080"]))
EOF
