// Showing a 6000 x 4000 (24 Mpx) JPEG in the preview: the selection's load and the fit for a
// 219 x 142 control, as the first paint after the click makes it. Compare with
// BM_ChangeWallpaper24MpxJpegTo1920x1080, the change to the same file.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app_root.h"
#include "bench/disk_files.h"
#include "bench_support.h"
#include "listwindow/preview.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

void BM_PreviewShow24MpxJpeg(benchmark::State& state) {
  const std::string jpeg = BenchPhotoJpeg();
  FakePlatform fake;
  DiskFiles disk;
  AppState app(fake.View());
  WallpaperPreview preview(PreviewParts(app), LoadPreviewPicture(disk), nullptr);
  // Two entries of the same file, clicked in turn: each click loads.
  app.ListView1.Add({"a.jpg", jpeg});
  app.ListView1.Add({"b.jpg", jpeg});
  int next = 0;
  for (auto _ : state) {
    app.ListView1.SetSelected(1 - next, false);
    app.ListView1.SetSelected(next, true);
    benchmark::DoNotOptimize(preview.Fitted({219, 142}).pixels.Bits());
    next = 1 - next;
  }
  if (preview.Picture().width != 6000 || preview.FitsMade() != state.iterations())
    state.SkipWithError("the preview did not load every click");
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_PreviewShow24MpxJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
