// The folder scan at scale: n picture files (1,000 per folder, in n / 1,000 subfolders of one
// folder) scanned by TSearch::ScanFolder into an empty wallpaper list, and again into the list
// that holds them all (every file a duplicate). The listing is served from memory, so the figures
// are the scan's own cost: the extension test, the duplicate check and the appends.
// scripts/bench-scan.sh prints the medians and the machine's load.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "app/app_root.h"
#include "platform/fake/fake_platform.h"
#include "search/search_form.h"

namespace velmora {
namespace {

class MemoryTree : public FolderListing {
 public:
  explicit MemoryTree(int files) {
    std::vector<FoundFile>& top = folders_["C:\\Pictures\\"];
    for (int f = 0; f * 1000 < files; ++f) {
      const std::string name = "Set " + std::to_string(f);
      top.push_back({name, kAttrDirectory, 0});
      std::vector<FoundFile>& inner = folders_["C:\\Pictures\\" + name + "\\"];
      for (int i = 0; i < 1000 && f * 1000 + i < files; ++i)
        inner.push_back({"IMG_" + std::to_string(100000 + i) + ".jpg", kAttrArchive, 0});
    }
  }
  std::vector<FoundFile> List(const std::string& pattern, std::uint32_t attributes) override {
    const auto found = folders_.find(pattern.substr(0, pattern.size() - 3));  // without "*.*"
    std::vector<FoundFile> out;
    if (found == folders_.end()) return out;
    for (const FoundFile& f : found->second)
      if (AttributesRequested(f.attributes, attributes)) out.push_back(f);
    return out;
  }
  std::optional<FolderIdentity> IdentityOf(const std::string&) override { return std::nullopt; }

 private:
  std::map<std::string, std::vector<FoundFile>> folders_;
};

void Scan(benchmark::State& state, bool again) {
  const int files = static_cast<int>(state.range(0));
  FakePlatform fake;
  MemoryTree tree(files);
  Platform platform = fake.View();
  platform.folders = &tree;
  AppState app(platform);
  TSearch search(SearchParts(app));
  if (again) search.ScanFolder("C:\\Pictures");
  for (auto _ : state) {
    if (!again) {
      state.PauseTiming();
      app.ListView1.Clear();
      state.ResumeTiming();
    }
    search.ScanFolder("C:\\Pictures");
  }
  if (app.ListView1.Count() != files) state.SkipWithError("the scan lost or doubled files");
  state.counters["files"] = files;
}

void BM_ScanIntoEmptyList(benchmark::State& state) { Scan(state, false); }
void BM_ScanAgainAllDuplicates(benchmark::State& state) { Scan(state, true); }

BENCHMARK(BM_ScanIntoEmptyList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAgainAllDuplicates)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
