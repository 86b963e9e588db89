#!/usr/bin/env bash
# One whole wallpaper change, process against process: Velmora's ChangeWallpaper (1920 x 1080
# screen, "Scaled resize", B-spline, 32-bit BMP flushed to disk) beside ImageMagick with its JPEG
# size hint and libvips with shrink-on-load, each making the same 1620 x 1080 (or 1440 x 1080) BMP,
# on photograph-like pictures: 24 and 12 Mpx JPEG (quality 90), 12 Mpx PNG, 24 Mpx TIFF. Prints
# medians of RUNS runs (default 7) with the load average, each process's peak memory and threads,
# the floor (libjpeg's scaled decode + resampling + write) and, when the Windows build and Wine
# are there, the change with the Windows codecs under Wine with that process's peak private
# bytes and working set. libvips writes BMP through ImageMagick
# and with three bands (its smaller file is in the table); a row with its own .v format shows what
# that writer costs it.
#   bash scripts/bench-change.sh      (needs imagemagick and libvips-tools: scripts/deps.sh test)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
B="$ROOT/build/native"
W="$ROOT/build/bench-change"
cmake -S "$ROOT" -B "$B" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$B" -j4 --target velmora_change_once >/dev/null
mkdir -p "$W/out"
[[ -f "$W/photo_6000x4000.tif" ]] || "$B/velmora_change_once" make-inputs "$W"
WINE_EXE=""
if [[ -f "$ROOT/build/win64/velmora_change_once.exe" ]]; then
  source "$ROOT/scripts/wine-env.sh"
  if command -v wine64 >/dev/null; then
    wine_prefix_ready
    WINE_EXE="$ROOT/build/win64/velmora_change_once.exe"
    trap 'wineserver -k 2>/dev/null || true' EXIT
  fi
fi
ROOT="$ROOT" W="$W" TOOL="$B/velmora_change_once" WINE_EXE="$WINE_EXE" RUNS="${RUNS:-7}" python3 - <<'PY'
import os, statistics, subprocess, threading, time

W, TOOL, RUNS = os.environ["W"], os.environ["TOOL"], int(os.environ["RUNS"])
OUT = os.path.join(W, "out")
CONVERT = "/usr/bin/convert"


def load():
    return open("/proc/loadavg").read().split()[0]


def run_once(cmd, output, env=None):
    """Wall ms (process plus an fsync of its output), peak RSS MiB, peak threads."""
    if os.path.exists(output):
        os.remove(output)
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    peak = [1]
    done = threading.Event()

    def watch():
        while not done.is_set():
            try:
                peak[0] = max(peak[0], len(os.listdir("/proc/%d/task" % p.pid)))
            except OSError:
                pass
            time.sleep(0.0005)

    t = threading.Thread(target=watch)
    t.start()
    _, status, usage = os.wait4(p.pid, 0)
    done.set()
    p.returncode = os.waitstatus_to_exitcode(status)
    fd = os.open(output, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)
    ms = (time.perf_counter() - start) * 1000
    t.join()
    if p.returncode != 0:
        raise SystemExit("failed: %s\n%s" % (" ".join(cmd), p.stderr.read().decode()))
    return ms, usage.ru_maxrss / 1024, peak[0]


def measure(cmd, output, one_thread=False):
    env = dict(os.environ)
    if one_thread:
        env.update(MAGICK_THREAD_LIMIT="1", VIPS_CONCURRENCY="1", OMP_NUM_THREADS="1")
    run_once(cmd, output, env)  # warms the file cache
    runs = [run_once(cmd, output, env) for _ in range(RUNS)]
    return (statistics.median(r[0] for r in runs), max(r[1] for r in runs), max(r[2] for r in runs),
            load(), os.path.getsize(output))


def fitted(w, h):
    return (1920, 1920 * h // w) if w / h > 1920 / 1080 else (1080 * w // h, 1080)


inputs = [("24 Mpx JPEG", "photo_6000x4000.jpg", 6000, 4000),
          ("12 Mpx JPEG", "photo_4000x3000.jpg", 4000, 3000),
          ("12 Mpx PNG", "photo_4000x3000.png", 4000, 3000),
          ("24 Mpx TIFF", "photo_6000x4000.tif", 6000, 4000)]
print("whole processes, median of %d runs after one warm-up; ms include an fsync of the output" % RUNS)
print("load average (1 min) before: %s, cores: %d" % (load(), os.cpu_count()))
row = "%-13s %-44s %8s %8s %7s %6s %9s"
print(row % ("input", "program", "ms", "MiB", "threads", "load", "bytes"))
for name, file, w, h in inputs:
    src = os.path.join(W, file)
    fw, fh = fitted(w, h)
    jpeg = file.endswith(".jpg")
    bmp = os.path.join(OUT, "Velmora.bmp")
    results = [("Velmora change", measure([TOOL, "change", src, OUT], bmp))]
    hint = ["-define", "jpeg:size=%dx%d" % (fw, fh)] if jpeg else []
    im = [CONVERT, *hint, src, "-filter", "Spline", "-resize", "%dx%d!" % (fw, fh), "-alpha", "on",
          "-define", "bmp:format=bmp4", "BMP:" + os.path.join(OUT, "im.bmp")]
    label = "ImageMagick%s" % (" jpeg:size" if jpeg else "")
    results.append((label + ", own threads", measure(im, os.path.join(OUT, "im.bmp"))))
    results.append((label + ", one thread", measure(im, os.path.join(OUT, "im.bmp"), True)))
    thumb = ["vipsthumbnail", src, "--size", "%dx%d!" % (fw, fh), "-o", os.path.join(OUT, "vt.bmp")]
    results.append(("vipsthumbnail (shrink-on-load), own threads", measure(thumb, os.path.join(OUT, "vt.bmp"))))
    results.append(("vipsthumbnail (shrink-on-load), one thread", measure(thumb, os.path.join(OUT, "vt.bmp"), True)))
    # libvips' own file format: what it costs without ImageMagick's BMP writer (3 bands).
    native = ["vipsthumbnail", src, "--size", "%dx%d!" % (fw, fh), "-o", os.path.join(OUT, "vt.v")]
    results.append(("vipsthumbnail to .v (not BMP), one thread", measure(native, os.path.join(OUT, "vt.v"), True)))
    if jpeg:
        shrunk = "%s[shrink=%d]" % (src, 2 if w // 2 > fw else 1)
        scale = fw / (w // 2 if w // 2 > fw else w)
        resize = ["vips", "resize", shrunk, os.path.join(OUT, "vr.bmp"), "%.6f" % scale, "--kernel", "cubic"]
        results.append(("vips resize [shrink=2] --kernel cubic, one thr.", measure(resize, os.path.join(OUT, "vr.bmp"), True)))
    if jpeg:
        results.append(("floor: libjpeg 1/2 decode + resample + write",
                        measure([TOOL, "floor", src, os.path.join(OUT, "floor.bmp")], os.path.join(OUT, "floor.bmp"))))
    for label, (ms, mib, threads, ld, size) in results:
        print(row % (name, label, "%.0f" % ms, "%.0f" % mib, threads, ld, size))
    ours = results[0][1][0]
    peers = [r[1][0] for r in results[1:] if not r[0].startswith(("floor", "vipsthumbnail to .v"))]
    line = "%-13s ours / best peer writing a BMP %.2f" % (name, ours / min(peers))
    if jpeg:
        line += ", ours / floor %.2f" % (ours / results[-1][1][0])
    print(line)

# The same work inside one process: the first change pays for fresh memory, the next reuse it.
print("\nin one process, %d changes each (ms: first, median of the rest)" % RUNS)
for name, file, _, _ in inputs:
    src = os.path.join(W, file)
    got = subprocess.run([TOOL, "change", src, OUT, "--repeat", str(RUNS)], check=True,
                         capture_output=True, text=True).stdout.split()
    ms = [float(x) for x in got]
    line = "%-13s change %.0f, %.0f" % (name, ms[0], statistics.median(ms[1:]))
    if file.endswith(".jpg"):
        got = subprocess.run([TOOL, "floor", src, os.path.join(OUT, "floor.bmp"), "--repeat", str(RUNS)],
                             check=True, capture_output=True, text=True).stdout.split()
        fl = [float(x) for x in got]
        line += "; floor %.0f, %.0f; change / floor (warm) %.2f" % (fl[0], statistics.median(fl[1:]),
                                                                  statistics.median(ms[1:]) / statistics.median(fl[1:]))
    print(line + "  (load %s)" % load())

exe = os.environ["WINE_EXE"]
if exe:
    env = dict(os.environ)
    print("\nUNDER WINE (Windows codecs through Wine; not a Windows figure), in one process, ms: first, median of the rest")
    for name, file, _, _ in inputs:
        src = "Z:" + os.path.join(W, file).replace("/", "\\")
        done = subprocess.run(["wine64", exe, "change", src, "Z:" + OUT.replace("/", "\\"), "--repeat", str(RUNS)],
                              capture_output=True, text=True, env=env)
        got = done.stdout.split()
        memory = [l for l in done.stderr.splitlines() if l.startswith("peak private")]
        try:
            ms = [float(x) for x in got]
            print("%-13s change %.0f, %.0f; %s  (load %s)" % (name, ms[0], statistics.median(ms[1:]),
                                                            memory[0] if memory else "no memory figure", load()))
        except ValueError:
            print("%-13s did not run under Wine" % name)
PY
