// One whole wallpaper change: a 6000 x 4000 (24 Mpx) JPEG loaded, fitted to a 1920 x 1080 screen
// (1620 x 1080) with the spline and saved as the wallpaper file, through ChangeWallpaper itself.
// scripts/bench-change.sh runs it beside the same work by ImageMagick and libvips.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "platform/fake/fake_platform.h"
#include "wallpaper/wallpaper_engine.h"

namespace velmora {
namespace {

struct ScaledResizeSettings : WallpaperSettings {
  int PositionMode() override { return 0; }
  int SelectionMode() override { return 0; }
  bool ShowProgressWindow() override { return false; }
  std::uint32_t BackgroundColor() override { return 0; }
  int ChangeOrder() override { return 0; }
  int TimeUnit() override { return 0; }
  int PeriodMinutes() override { return 30; }
  int PeriodHours() override { return 1; }
  int PeriodDays() override { return 1; }
};

void WriteJpeg(const TBitmap32& picture, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw PlatformError("fopen " + path, 0);
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = static_cast<JDIMENSION>(picture.Width());
  c.image_height = static_cast<JDIMENSION>(picture.Height());
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.Width()) * 3);
  while (c.next_scanline < c.image_height) {
    const std::uint8_t* bgra = picture.ScanLine(static_cast<int>(c.next_scanline));
    for (int x = 0; x < picture.Width(); ++x) {
      row[x * 3 + 0] = bgra[x * 4 + 2];
      row[x * 3 + 1] = bgra[x * 4 + 1];
      row[x * 3 + 2] = bgra[x * 4 + 0];
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(out);
}

// The picture is made once; VELMORA_BENCH_DIR names the folder (the script reads the same file).
std::string BenchDir() {
  const char* dir = std::getenv("VELMORA_BENCH_DIR");
  std::string path = dir && *dir ? dir : (std::filesystem::temp_directory_path() / "velmora_bench").string();
  std::filesystem::create_directories(path);
  return path + "/";
}

void BM_ChangeWallpaper24MpxJpegTo1920x1080(benchmark::State& state) {
  const std::string dir = BenchDir();
  const std::string jpeg = dir + "photo_6000x4000.jpg";
  if (!std::filesystem::exists(jpeg)) WriteJpeg(PhotoLike(6000, 4000), jpeg);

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
