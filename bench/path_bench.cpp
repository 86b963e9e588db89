// The path splitter under a single-byte code page (the fast path) and under code page 932,
// whose scan steps over trail bytes: 100,000 file names of a scanned folder, as the list shows
// them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/path.h"
#include "platform/fake/fake_code_page.h"

namespace velmora {
namespace {

std::vector<std::string> Paths(bool japanese) {
  const std::string folder = japanese ? "C:\\Users\\user\\\x83\x73\x83\x4E\x83\x60\x83\x83\\"
                                        "\x97\x5C\x92\xE8\x95\x5C\\"
                                      : "C:\\Users\\user\\Pictures\\Holidays 2024\\";
  std::vector<std::string> paths;
  for (int i = 0; i < 100000; ++i)
    paths.push_back(folder + (japanese ? "\x83\x5C\x83\x74\x83\x67 " : "photo ") +
                    std::to_string(i) + ".jpg");
  return paths;
}

// Arguments: the code page, and 1 for Japanese names (0 for Western ones).
void BM_SplitPath100k(benchmark::State& state) {
  const std::vector<std::string> paths = Paths(state.range(1) != 0);
  const LeadByteTable table = LeadBytesOfCodePage(static_cast<unsigned>(state.range(0)));
  for (auto _ : state)
    for (const std::string& path : paths) benchmark::DoNotOptimize(SplitPath(path, table).name);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
BENCHMARK(BM_SplitPath100k)
    ->Args({1252, 0})
    ->Args({932, 0})
    ->Args({932, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
