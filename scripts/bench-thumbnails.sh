#!/usr/bin/env bash
# Thumbnails of 12 Mpx JPEGs (4000 x 3000, quality 90): ours per second on one core beside
# vipsthumbnail's on one core (VIPS_CONCURRENCY=1, 20 files in one process, best of 3, process
# start included), then the queue's longest tick while 200 are made on worker threads, Timer2's
# idle wake-ups and locating and loading 100,000 pictures. Prints the machine's load beside.
#   bash scripts/bench-thumbnails.sh      (needs libvips-tools: scripts/deps.sh test)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
B="$ROOT/build/native"
W="$ROOT/build/bench-thumbnails"
cmake -S "$ROOT" -B "$B" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$B" -j8 --target velmora_bench >/dev/null
mkdir -p "$W/out"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
VELMORA_BENCH_DIR="$W" "$B/velmora_bench" \
  --benchmark_filter='^BM_(Thumbnail12MpxJpeg|QueueOf200|IdleTimer2|LocateAndLoad100k)' \
  --benchmark_out="$W/ours.json" --benchmark_out_format=json
W="$W" python3 - <<'PY'
import glob, json, os, subprocess, time
w = os.environ["W"]
ours = {b["name"].split("/")[0]: b for b in json.load(open(w + "/ours.json"))["benchmarks"]}
files = sorted(glob.glob(w + "/photo12_*.jpg"))[:20]
def best(env_extra):
    env = dict(os.environ, **env_extra)
    times = []
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run(["vipsthumbnail", *files, "--size", "72x54", "-o", w + "/out/%s.bmp"],
                       check=True, env=env, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return len(files) / min(times)
mine = ours["BM_Thumbnail12MpxJpeg"]["items_per_second"]
vips1 = best({"VIPS_CONCURRENCY": "1"})
print()
print("thumbnails/s of 12 Mpx JPEGs, one core: ours %.1f, vipsthumbnail %.1f (ours/vips %.2f)"
      % (mine, vips1, mine / vips1))
q = ours["BM_QueueOf200x12MpxLongestTick"]
print("queue of 200: longest tick %.1f ms, median %.3f ms, %.1f thumbnails/s on %d workers"
      % (q["longest_tick_ms"], q["median_tick_ms"], q["thumbnails_per_s"], q["workers"]))
print("idle Timer2 wake-ups per second: %d" % ours["BM_IdleTimer2WakeUps"]["wakeups_per_s"])
print("locate + load 100,000 pictures (fake locale): %.1f ms"
      % ours["BM_LocateAndLoad100kPictures"]["real_time"])
PY
