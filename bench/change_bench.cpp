// One whole wallpaper change: a 6000 x 4000 (24 Mpx) JPEG loaded, fitted to a 1920 x 1080 screen
// (1620 x 1080) with the spline and saved as the wallpaper file, through ChangeWallpaper itself.
// scripts/bench-change.sh runs it beside the same work by ImageMagick and libvips.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "platform/fake/fake_platform.h"
#include "wallpaper/wallpaper_engine.h"

namespace velmora {
namespace {

struct ScaledResizeSettings : WallpaperSettings {
  WallpaperPosition PositionMode() override { return WallpaperPosition::ScaledResize; }
  WallpaperSelection SelectionMode() override { return WallpaperSelection::NextFile; }
  bool ShowProgressWindow() override { return false; }
  std::uint32_t BackgroundColor() override { return 0; }
  ChangeOrderMode ChangeOrder() override { return ChangeOrderMode::TimePeriods; }
  TimePeriodUnit TimeUnit() override { return TimePeriodUnit::Minutes; }
  int PeriodMinutes() override { return 30; }
  int PeriodHours() override { return 1; }
  int PeriodDays() override { return 1; }
};

void BM_ChangeWallpaper24MpxJpegTo1920x1080(benchmark::State& state) {
  const std::string dir = BenchDir();
  const std::string jpeg = BenchPhotoJpeg();

  FakePlatform fake;
  DiskFiles disk;
  Platform platform = fake.View();
  platform.files = &disk;
  AppState app(platform);
  app.WindowsDir = dir;
  app.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
  app.ListView1.Add({"photo_6000x4000.jpg", jpeg});
  ScaledResizeSettings settings;
  WallpaperEngine engine(app, settings, LoadPictureFile(disk));

  for (auto _ : state) engine.ChangeWallpaper();
  if (std::filesystem::file_size(dir + kWallpaperFileName) != 54 + 4 * 1620 * 1080)
    state.SkipWithError("the wallpaper file does not have the screen's size");
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_ChangeWallpaper24MpxJpegTo1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
