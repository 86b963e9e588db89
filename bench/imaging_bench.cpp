// Hot paths of the picture services: resampling a 24 Mpx picture for a 1920 x 1080 screen and
// saving the result. scripts/bench-imaging.sh runs these beside ImageMagick and libvips.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench_support.h"
#include "platform/error.h"
#include "wallpaper/imaging/bitmap32.h"

namespace velmora {
namespace {

void DrawWallpaper(benchmark::State& state, TStretchFilter filter) {
  TBitmap32 source = PhotoLike(6000, 4000);
  source.SetStretchFilter(filter);
  TBitmap32 screen;
  screen.SetSize(1920, 1080);
  for (auto _ : state) {
    source.DrawTo(screen, {0, 0, 1921, 1081});
    benchmark::DoNotOptimize(screen.Bits());
  }
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}

void BM_SplineDraw6000x4000To1921x1081(benchmark::State& state) {
  DrawWallpaper(state, TStretchFilter::Spline);
}
BENCHMARK(BM_SplineDraw6000x4000To1921x1081)->Unit(benchmark::kMillisecond);

void BM_LinearDraw6000x4000To1921x1081(benchmark::State& state) {
  DrawWallpaper(state, TStretchFilter::Linear);
}
BENCHMARK(BM_LinearDraw6000x4000To1921x1081)->Unit(benchmark::kMillisecond);

void BM_BmpSave1920x1080(benchmark::State& state) {
  TBitmap32 screen = PhotoLike(1920, 1080);
  DiskFiles files;
  const std::string path = "imaging_bench_save.bmp";
  for (auto _ : state) screen.SaveToFile(files, path);
  files.RemoveFile(path);
}
BENCHMARK(BM_BmpSave1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
