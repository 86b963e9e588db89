// The wallpaper list's editing at 1,000, 10,000 and 100,000 entries, through the handlers over the
// fake platform, with the caption updated on every insert and deletion as in the program:
// Remove, Move Up and Move Down with every other entry selected; Add of as many chosen files as
// the list holds, appended; Insert of as many, before the middle entry. scripts/bench-list.sh
// prints the medians.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app_root.h"
#include "listwindow/list_editing.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

std::string PathOf(int i) {
  return "C:\\Pictures\\Holiday 2023\\IMG_" + std::to_string(i) + ".jpg";
}

struct ListBench {
  explicit ListBench(int n, int selectEvery)
      : app(fake.View()), editor(ListEditorParts(app, noWindow)) {
    WallpaperList& list = app.ListView1;
    list.BeginUpdate();
    for (int i = 0; i < n; ++i) {
      list.Add({FileNamePart(PathOf(i)), PathOf(i)});
      if (selectEvery > 0 && i % selectEvery == 0) list.SetSelected(i, true);
    }
    list.EndUpdate();
  }
  FakePlatform fake;
  AppState app;
  MainFormViewSlot noWindow;
  WallpaperListEditor editor;
};

template <typename Setup, typename Work>
void Run(benchmark::State& state, Setup setup, Work work) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ListBench bench(n, 0);
    setup(bench, n);
    state.ResumeTiming();
    work(bench);
    state.PauseTiming();
    benchmark::DoNotOptimize(bench.app.ListView1.Count());
    state.ResumeTiming();
  }
  state.counters["entries"] = n;
}

void SelectEveryOther(ListBench& b, int n) {
  for (int i = 0; i < n; i += 2) b.app.ListView1.SetSelected(i, true);
}

void BM_Remove(benchmark::State& state) {
  Run(state, SelectEveryOther, [](ListBench& b) { b.editor.RemoveSelected(); });
}
void BM_MoveUp(benchmark::State& state) {
  Run(state, SelectEveryOther, [](ListBench& b) { b.editor.MoveSelectedUp(); });
}
void BM_MoveDown(benchmark::State& state) {
  Run(state, SelectEveryOther, [](ListBench& b) { b.editor.MoveSelectedDown(); });
}

void ChooseFiles(ListBench& b, int n) {
  std::vector<std::string> chosen;
  for (int i = 0; i < n; ++i) chosen.push_back(PathOf(n + i));
  b.fake.dialogs.pictureAnswers.push_back(std::move(chosen));
}
void BM_Add(benchmark::State& state) {
  Run(state, ChooseFiles, [](ListBench& b) { b.editor.AddChosenPictures(ListSender::Add); });
}
void BM_InsertInTheMiddle(benchmark::State& state) {
  Run(
      state,
      [](ListBench& b, int n) {
        ChooseFiles(b, n);
        b.app.ListView1.SetSelected(n / 2, true);
      },
      [](ListBench& b) { b.editor.AddChosenPictures(ListSender::Insert); });
}

#define LIST_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Remove) LIST_SIZES;
BENCHMARK(BM_MoveUp) LIST_SIZES;
BENCHMARK(BM_MoveDown) LIST_SIZES;
BENCHMARK(BM_Add) LIST_SIZES;
BENCHMARK(BM_InsertInTheMiddle) LIST_SIZES;

}  // namespace
}  // namespace velmora
