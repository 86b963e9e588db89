// Hot paths of the picture services: decoding a 24 Mpx JPEG, resampling it for a 1920 x 1080
// screen and saving the result. scripts/bench-imaging.sh runs these beside ImageMagick and
// libvips on the same file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <string>

#include "bench_support.h"
#include "imaging/bitmap32.h"
#include "imaging/codec_readers.h"
#include "imaging/photocd_reader.h"
#include "imaging/picture.h"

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
  DiskClock clock;
  const std::string path = BenchDir() + "imaging_bench_save.bmp";
  for (auto _ : state) SaveBitmapFile(screen, files, clock, path);
  files.RemoveFile(path);
}
BENCHMARK(BM_BmpSave1920x1080)->Unit(benchmark::kMillisecond);

void BM_JpegDecode24Mpx(benchmark::State& state) {
  DiskFiles files;
  const std::string bytes = files.ReadWholeFile(BenchPhotoJpeg());
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  for (auto _ : state) benchmark::DoNotOptimize(JpegReader().Read(data, nullptr));
}
BENCHMARK(BM_JpegDecode24Mpx)->Unit(benchmark::kMillisecond);

// The picture services' part of a wallpaper change: read and decode the file, fit it to the
// screen with the spline (one pixel over on each side, as the renderer draws), write the BMP.
void BM_DecodeFitSave24MpxJpeg(benchmark::State& state) {
  DiskFiles files;
  DiskClock clock;
  const std::string jpeg = BenchPhotoJpeg();
  const std::string out = BenchDir() + "imaging_bench_wallpaper.bmp";
  for (auto _ : state) {
    TBitmap32 source;
    // The one place to pass the destination size (1921 x 1081) once the picture load takes it.
    LoadBitmapFile(source, files, jpeg);
    source.SetStretchFilter(TStretchFilter::Spline);
    TBitmap32 screen;
    screen.SetSize(1920, 1080);
    source.DrawTo(screen, {0, 0, 1921, 1081});
    SaveBitmapFile(screen, files, clock, out);
  }
  files.RemoveFile(out);
}
BENCHMARK(BM_DecodeFitSave24MpxJpeg)->Unit(benchmark::kMillisecond);

// A Photo CD image pac's Base image (768 x 512) to BGRA, upright as stored (0) and turned a
// quarter (1); the planes come from a photograph-like picture.
void BM_PhotoCdDecode(benchmark::State& state) {
  const TBitmap32 photo = PhotoLike(768, 512);
  std::vector<std::uint8_t> pac(0x30000 + 768 * 3 * 256);
  std::memcpy(pac.data() + 0x800, "PCD_IPI", 7);
  pac[0xE02] = static_cast<std::uint8_t>(state.range(0));
  for (int pair = 0; pair < 256; ++pair) {
    std::uint8_t* row = pac.data() + 0x30000 + pair * 768 * 3;
    for (int x = 0; x < 768; ++x) {
      row[x] = photo.ScanLine(2 * pair)[x * 4 + 1];
      row[768 + x] = photo.ScanLine(2 * pair + 1)[x * 4 + 1];
    }
    for (int x = 0; x < 384; ++x) {
      row[1536 + x] = photo.ScanLine(2 * pair)[x * 8];
      row[1920 + x] = photo.ScanLine(2 * pair)[x * 8 + 2];
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(PhotoCdReader().Read(pac, nullptr));
  state.SetItemsProcessed(state.iterations() * 768 * 512);
}
BENCHMARK(BM_PhotoCdDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
