// The thumbnail queue: thumbnails of 12 Mpx JPEGs per second on one core, the longest tick
// while 200 of them are made on worker threads, Timer2's wake-ups with nothing queued, and
// locating and loading a collection of 100,000 pictures (with the fake platform's locale; the
// Wine figures come from the disabled figures test in tests/win).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app_root.h"
#include "base/text_lines.h"
#include "bench/bench_support.h"
#include "collections/collection_database.h"
#include "listwindow/thumbnail_queue.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

// BenchDir() + "photo_4000x3000.jpg", and `links` more names for it, written when missing.
std::string Photo12Mpx(int links = 0) {
  const std::string jpeg = BenchDir() + "photo_4000x3000.jpg";
  if (!std::filesystem::exists(jpeg)) WriteJpeg(PhotoLike(4000, 3000), jpeg);
  for (int i = 0; i < links; ++i) {
    const std::string link = BenchDir() + "photo12_" + std::to_string(i) + ".jpg";
    if (!std::filesystem::exists(link)) std::filesystem::create_hard_link(jpeg, link);
  }
  return jpeg;
}

void BM_Thumbnail12MpxJpeg(benchmark::State& s) {
  DiskFiles files;
  const std::string photo = Photo12Mpx();
  TBitmap32 bitmap;
  bitmap.SetSize(72, 54);
  for (auto _ : s) MakeThumbnail(files, photo, bitmap);
  s.SetItemsProcessed(s.iterations());
}
BENCHMARK(BM_Thumbnail12MpxJpeg)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class NullView : public MainFormView {
 public:
  void SetBusyCursor(bool) override {}
  void RepaintWallpaperListNow() override {}
  void SetWallpaperListBrushSolid(bool) override {}
  void SetWallpaperListCaption(const std::string&) override {}
  void SetTimerEnabled(MainTimer t, bool on) override {
    if (t == MainTimer::Timer2) timer2 = on;
  }
  bool TimerEnabled(MainTimer t) const override { return t == MainTimer::Timer2 && timer2; }
  void ShowMainWindow() override {}
  void HideMainWindow() override {}
  void CloseMainWindow() override {}
  void RegisterDropTarget() override {}
  void ReleaseMouseCapture() override {}
  void PostQuit() override {}
  bool timer2 = false;
};

// The fake's other times, with a real steady clock for the tick's budget.
class SteadyClock : public FakeClock {
 public:
  std::uint64_t SteadyMicroseconds() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
};

// 200 pictures through the queue as the program runs it: a tick every 10 ms of wall time while
// worker threads decode ahead.
void BM_QueueOf200x12MpxLongestTick(benchmark::State& s) {
  constexpr int kPictures = 200;
  Photo12Mpx(kPictures);
  DiskFiles files;
  FakePlatform fake;
  SteadyClock clock;
  Platform platform = fake.View();
  platform.clock = &clock;
  double longest = 0, seconds = 0, median = 0;
  for (auto _ : s) {
    AppState state(platform);
    NullView view;
    state.ViewForErrors.Bind(&view);
    ThumbnailListViewSlot list;  // no list window: its look changes nothing here
    TThumbnailQueue queue(ThumbnailQueueParts(state, view, list));
    // Workers yield to the UI thread, as the program's do.
    queue.SetMaker(MakeThreadedThumbnailMaker(files, ThumbnailWorkerCount(), [] {
      (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    }));
    queue.CreateThumbBitmap();
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = BenchDir() + "photo12_" + std::to_string(i) + ".jpg";
      state.ListView1.Add({FileNamePart(path), path, -1, false});
      state.PendingThumbs.Add(path);
    }
    std::vector<double> ticks;
    const auto start = std::chrono::steady_clock::now();
    while (state.ImageList.Count() < kPictures) {
      const auto t0 = std::chrono::steady_clock::now();
      queue.MakeNextThumbnails();
      const auto t1 = std::chrono::steady_clock::now();
      ticks.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      longest = std::max(longest, ticks.back());
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds(10));
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(ticks.begin(), ticks.end());
    median = ticks[ticks.size() / 2];
  }
  s.counters["longest_tick_ms"] = longest;
  s.counters["median_tick_ms"] = median;
  s.counters["thumbnails_per_s"] = kPictures / seconds;
  s.counters["workers"] = ThumbnailWorkerCount();
}
BENCHMARK(BM_QueueOf200x12MpxLongestTick)->Unit(benchmark::kMillisecond)->Iterations(1);

// With nothing queued, how often Timer2 would still fire per second.
void BM_IdleTimer2WakeUps(benchmark::State& s) {
  FakePlatform fake;
  AppState state(fake.View());
  NullView view;
  state.ViewForErrors.Bind(&view);
  ThumbnailListViewSlot list;
  TThumbnailQueue queue(ThumbnailQueueParts(state, view, list));
  queue.CreateThumbBitmap();
  view.timer2 = true;
  int wakeUps = 0;
  for (auto _ : s) {
    wakeUps = 0;
    for (int tick = 0; tick < 100; ++tick)  // one second of 10 ms periods
      if (view.timer2) {
        ++wakeUps;
        queue.MakeNextThumbnails();
      }
  }
  s.counters["wakeups_per_s"] = wakeUps - 1;  // the first tick is the one that finds it empty
}
BENCHMARK(BM_IdleTimer2WakeUps)->Iterations(1);

void BM_LocateAndLoad100kPictures(benchmark::State& s) {
  FakePlatform fake;
  std::vector<std::string> lines{"*My Wallpaper Collection", ":enddir"};
  for (int i = 0; i < 100000; ++i)
    lines.push_back("C:\\Pictures\\Folder " + std::to_string(i / 500) + "\\Picture " +
                    std::to_string(i) + ".jpg");
  lines.push_back(":endcol");
  for (auto _ : s) {
    s.PauseTiming();
    auto state = std::make_unique<AppState>(fake.View());
    state->CollectionList.Assign(lines);
    state->Combo.Add("My Wallpaper Collection");
    state->Combo.SetItemIndex(0);
    s.ResumeTiming();
    MainFormViewSlot view;  // no window
    const CollectionParts collections = CollectionPartsOf(*state, view);
    LocateCollection(collections);
    LoadCollection(collections);
    benchmark::DoNotOptimize(state->PendingThumbs.Count());
    s.PauseTiming();
    state.reset();
    s.ResumeTiming();
  }
}
BENCHMARK(BM_LocateAndLoad100kPictures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
