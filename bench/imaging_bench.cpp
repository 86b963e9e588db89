// Hot paths of the picture services: resampling a 24 Mpx picture for a 1920 x 1080 screen and
// saving the result. scripts/bench-imaging.sh runs these beside ImageMagick and libvips.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/error.h"
#include "wallpaper/imaging/bitmap32.h"

namespace velmora {
namespace {

// Smooth content with some noise, like a photograph, so that no path is unusually easy.
TBitmap32 PhotoLike(int width, int height) {
  TBitmap32 b;
  b.SetSize(width, height);
  std::minstd_rand random(1);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = static_cast<std::uint8_t>((x * 255 / width) ^ (random() & 15));
      row[x * 4 + 1] = static_cast<std::uint8_t>((y * 255 / height) ^ (random() & 15));
      row[x * 4 + 2] = static_cast<std::uint8_t>(((x + y) / 16) & 255);
      row[x * 4 + 3] = 255;
    }
  }
  return b;
}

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

// Real files on the local disk, as the program's Win32 file system writes them.
class DiskFiles : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  std::string ReadWholeFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw PlatformError("fopen", 0);
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }
  void WriteWholeFile(const std::string& path, std::string_view bytes) override {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw PlatformError("fopen", 0);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) throw PlatformError("fwrite", 0);
  }
  void MoveOver(const std::string& from, const std::string& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) throw PlatformError("rename", 0);
  }
  bool RemoveFile(const std::string& path) override { return std::remove(path.c_str()) == 0; }
  bool MoveTo(const std::string&, const std::string&) override { return false; }
};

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
