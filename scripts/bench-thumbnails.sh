#!/usr/bin/env bash
# Thumbnails of 12 Mpx JPEGs (4000 x 3000, quality 90):
# - ours per second on one core beside vipsthumbnail's on one core (VIPS_CONCURRENCY=1, 20 files
#   in one process, best of 3, process start included);
# - 200 of them through the queue on worker threads (a tick every 10 ms, as Timer2 runs it) beside
#   the same 200 files thumbnailed by parallel vipsthumbnail processes, one per worker, each on
#   one thread with its share of the files; five runs of each, alternating, whole processes timed
#   on both sides, medians and their ratio;
# - then the queue's longest tick, Timer2's idle wake-ups and locating and loading 100,000
#   pictures. Prints the machine's load beside.
#   bash scripts/bench-thumbnails.sh      (needs libvips-tools: scripts/deps.sh test)
# With "wine": thumbnails for a folder of 2,000 1-Mpx JPEGs in the Windows build's real, shown
# main window under Wine (from the collection's load to the last thumbnail, and the whole wine
# process) beside as many parallel vipsthumbnail processes natively as the queue has workers,
# on the same files; three runs each, alternating, then one run of the decode alone in Wine.
#   bash scripts/bench-thumbnails.sh wine (needs imagemagick too)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [[ "${1:-}" == wine ]]; then
  W="$ROOT/build/bench-thumbnails/wine1mpx"
  mkdir -p "$W/out"
  if [[ ! -f "$W/photo1_1999.jpg" ]]; then
    convert -size 1155x866 -seed 7 plasma:fractal -blur 0x1 -quality 90 "$W/photo1_0.jpg"
    for i in $(seq 1 1999); do ln -f "$W/photo1_0.jpg" "$W/photo1_$i.jpg"; done
  fi
  bash "$ROOT/scripts/build-win64.sh" -j4 --target velmora_win_tests >/dev/null
  source "$ROOT/scripts/wine-env.sh"
  wine_prefix_ready
  trap 'wineserver -k 2>/dev/null || true' EXIT
  ROOT="$ROOT" W="$W" python3 - <<'PY'
import glob, os, re, statistics, subprocess, time
root, w = os.environ["ROOT"], os.environ["W"]
files = sorted(glob.glob(w + "/photo1_*.jpg"))
workers = max(1, os.cpu_count() - 1) if os.cpu_count() > 2 else 1
def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])
def vips():
    env = dict(os.environ, VIPS_CONCURRENCY="1")
    start = time.perf_counter()
    running = [subprocess.Popen(["vipsthumbnail", *files[i::workers], "--size", "72x54",
                                 "-o", w + "/out/%s.bmp"], env=env, stdout=subprocess.DEVNULL)
               for i in range(workers)]
    if any(p.wait() != 0 for p in running):
        raise SystemExit("vipsthumbnail failed")
    return time.perf_counter() - start
def ours(decode_alone=False):
    env = dict(os.environ, VELMORA_THUMBNAIL_DIR="Z:" + w.replace("/", "\\"))
    if decode_alone:
        env["VELMORA_THUMBNAIL_DECODE_ALONE"] = "1"
    out = w + "/figures.txt"
    start = time.perf_counter()
    with open(out, "w") as f:
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", "wine64",
                        root + "/build/win64/velmora_win_tests.exe", "--gtest_also_run_disabled_tests",
                        "--gtest_filter=ThumbnailFigures.DISABLED_AFolderOfJpegsOnTheDisk"],
                       stdout=f, stderr=subprocess.DEVNULL, env=env, check=True)
    whole = time.perf_counter() - start
    text = open(out).read()
    window = re.search(r"window: (\d+) of (\d+) thumbnails in ([\d.]+) ms", text)
    if not window or window.group(1) != window.group(2):
        raise SystemExit("the Wine run did not make every thumbnail:\n" + text)
    return float(window.group(3)) / 1000, whole, text
print("load average: %s, cores: %d; %d files, %d workers / vipsthumbnail processes"
      % (load(), os.cpu_count(), len(files), workers))
inside, wholes, peers = [], [], []
for run in range(3):
    peers.append(vips())
    i, whole, _ = ours()
    inside.append(i)
    wholes.append(whole)
v, i, whole = statistics.median(peers), statistics.median(inside), statistics.median(wholes)
print("under Wine, medians of 3 alternating: load to last thumbnail %.1f s, whole wine process "
      "%.1f s; vipsthumbnail natively %.2f s; ours/vips %.1f (whole process %.1f)  (load %s)"
      % (i, whole, v, i / v, whole / v, load()))
_, _, text = ours(decode_alone=True)
print("".join(l + "\n" for l in text.splitlines() if l.startswith(("window:", "decode alone"))), end="")
print("load average: %s" % load())
PY
  exit 0
fi
B="$ROOT/build/native"
W="$ROOT/build/bench-thumbnails"
cmake -S "$ROOT" -B "$B" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$B" -j4 --target velmora_bench >/dev/null
mkdir -p "$W/out"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
VELMORA_BENCH_DIR="$W" "$B/velmora_bench" \
  --benchmark_filter='^BM_(Thumbnail12MpxJpeg|QueueOf200|IdleTimer2|LocateAndLoad100k)' \
  --benchmark_out="$W/ours.json" --benchmark_out_format=json
W="$W" B="$B" python3 - <<'PY'
import glob, json, os, statistics, subprocess, time
w, b = os.environ["W"], os.environ["B"]
ours = {b["name"].split("/")[0]: b for b in json.load(open(w + "/ours.json"))["benchmarks"]}
def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])
def vips(files, processes):
    env = dict(os.environ, VIPS_CONCURRENCY="1")
    shares = [files[i::processes] for i in range(processes)]
    start = time.perf_counter()
    running = [subprocess.Popen(["vipsthumbnail", *share, "--size", "72x54",
                                 "-o", w + "/out/%s.bmp"], env=env, stdout=subprocess.DEVNULL)
               for share in shares if share]
    for p in running:
        if p.wait() != 0:
            raise SystemExit("vipsthumbnail failed")
    return time.perf_counter() - start
one = sorted(glob.glob(w + "/photo12_*.jpg"))[:20]
vips1 = len(one) / min(vips(one, 1) for _ in range(3))
mine = ours["BM_Thumbnail12MpxJpeg"]["items_per_second"]
print()
print("thumbnails/s of 12 Mpx JPEGs, one core: ours %.1f, vipsthumbnail %.1f (ours/vips %.2f)"
      % (mine, vips1, mine / vips1))

q = ours["BM_QueueOf200x12MpxLongestTick"]
workers = int(q["workers"])
files = sorted(glob.glob(w + "/photo12_*.jpg"))[:200]
queue_rates, queue_inside, vips_rates = [], [], []
for run in range(5):
    start = time.perf_counter()
    subprocess.run([b + "/velmora_bench", "--benchmark_filter=^BM_QueueOf200",
                    "--benchmark_format=json", "--benchmark_out=" + w + "/queue.json",
                    "--benchmark_out_format=json"], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, VELMORA_BENCH_DIR=w))
    queue_rates.append(len(files) / (time.perf_counter() - start))
    queue_inside.append(json.load(open(w + "/queue.json"))["benchmarks"][0]["thumbnails_per_s"])
    vips_rates.append(len(files) / vips(files, workers))
qm, vm = statistics.median(queue_rates), statistics.median(vips_rates)
print("200 thumbnails, %d workers / %d vipsthumbnail processes, whole processes, medians of 5 "
      "alternating: ours %.1f/s (%.1f/s inside the process), vipsthumbnail %.1f/s: "
      "ours/vips %.2f (load %s)"
      % (workers, workers, qm, statistics.median(queue_inside), vm, qm / vm, load()))
print("queue of 200: longest tick %.1f ms, median %.3f ms"
      % (q["longest_tick_ms"], q["median_tick_ms"]))
print("idle Timer2 wake-ups per second: %d" % ours["BM_IdleTimer2WakeUps"]["wakeups_per_s"])
print("locate + load 100,000 pictures (fake locale): %.1f ms"
      % ours["BM_LocateAndLoad100kPictures"]["real_time"])
print("load average: %s" % load())
PY
