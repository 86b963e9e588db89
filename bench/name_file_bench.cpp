// A collection's start with a thumbnail name file of 20,000 to 200,000 lines, all equal or all
// distinct, through LoadCollection over the fake platform (no image file, so every line is
// dropped again): the case-free index must cost the same for both.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/app_root.h"
#include "base/text_lines.h"
#include "collections/collection_database.h"
#include "collections/thumbnail_cache.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

void BM_NameFileLoad(benchmark::State& state) {
  const bool equal = state.range(0) != 0;
  const int lines = static_cast<int>(state.range(1));
  std::vector<std::string> names;
  for (int i = 0; i < lines; ++i)
    names.push_back(equal ? std::string("C:\\Pictures\\beach.jpg")
                          : "C:\\Pictures\\" + std::to_string(i) + ".jpg");
  const std::string nameFile = JoinLines(names);
  const std::string database =
      JoinLines({"*My Wallpaper Collection", ":enddir", "C:\\Pictures\\SEA.jpg",
                 "C:\\Pictures\\beach.jpg", ":endcol"});
  for (auto _ : state) {
    state.PauseTiming();
    FakePlatform fake;
    AppState app(fake.View());
    MainFormViewSlot view;  // no window
    const CollectionParts collections = CollectionPartsOf(app, view);
    app.AppDir = "C:\\Velmora\\";
    fake.files.Put("C:\\Velmora\\VelmoraSettings.dat", database);
    fake.files.Put(ThumbCachePaths(app.AppDir, "My Wallpaper Collection").names, nameFile);
    LoadCollectionDatabase(collections);
    app.Combo.SetItemIndex(0);
    state.ResumeTiming();
    LocateCollection(collections);
    LoadCollection(collections);
    benchmark::DoNotOptimize(app.PendingThumbs.Count());
  }
  state.SetLabel(equal ? "equal lines" : "distinct lines");
}
BENCHMARK(BM_NameFileLoad)
    ->ArgsProduct({{0, 1}, {20000, 80000, 200000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
