// One whole wallpaper change: a 6000 x 4000 (24 Mpx) JPEG loaded, fitted to a 1920 x 1080 screen
// (1620 x 1080) with the spline and saved as the wallpaper file, through ChangeWallpaper itself.
// scripts/bench-change.sh runs it beside the same work by ImageMagick and libvips.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/change_rig.h"
#include "bench_support.h"
#include "wallpaper/wallpaper_render.h"

namespace velmora {
namespace {

void BM_ChangeWallpaper24MpxJpegTo1920x1080(benchmark::State& state) {
  const std::string dir = BenchDir();
  const std::string jpeg = BenchPhotoJpeg();

  ChangeRig rig(jpeg, dir);

  for (auto _ : state) rig.ChangeWallpaper();
  if (std::filesystem::file_size(dir + kWallpaperFileName) != 54 + 4 * 1620 * 1080)
    state.SkipWithError("the wallpaper file does not have the screen's size");
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_ChangeWallpaper24MpxJpegTo1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
