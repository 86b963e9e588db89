// The collection database through a whole run: read, the first collection shown, written back at
// Exit. No line but a marker may be lost, the lines outside the shown record come out as they
// were, and what was written reads and writes back byte for byte. A third run switches to the
// last collection in the box before Exit and must keep every line too.
#include <algorithm>
#include <cstdint>

#include "collections/collection_management.h"
#include "fuzz/program_run.h"

namespace velmora::fuzz {
namespace {

bool IsMarker(const std::string& line) { return line == kEndDirMarker || line == kEndColMarker; }

std::vector<std::string> SortedNonMarkers(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (!IsMarker(line)) out.push_back(line);
  std::sort(out.begin(), out.end());
  return out;
}

// The database one run writes from `bytes`; `run` is left after its Exit.
std::string WrittenBack(ProgramRun& run, const std::string& bytes, bool switchToLast) {
  run.fake.files.Put(ProgramRun::kDatabase, bytes);
  run.Start();
  if (switchToLast && run.state.Combo.Count() > 1) {
    run.state.Combo.SetItemIndex(run.state.Combo.Count() - 1);
    ShowSelectedCollection(run.collections);
  }
  run.Exit();
  return run.Database();
}

}  // namespace
}  // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora;
  using namespace velmora::fuzz;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> read = SplitLines(input);
  const bool anyHeader = std::any_of(
      read.begin(), read.end(), [](const std::string& l) { return !l.empty() && l[0] == '*'; });

  ProgramRun first;
  first.fake.files.Put(ProgramRun::kDatabase, input);
  first.Start();
  const int header = first.state.CurCollectionLine;
  const int recordEnd = first.state.RecordEndLine;
  Require(header >= 0 && recordEnd > header, "the first collection in the box is located");
  first.Exit();
  const std::string saved = first.Database();
  const std::vector<std::string> lines = SplitLines(saved);
  Require(JoinLines(lines) == saved, "the database is written as lines");

  std::vector<std::string> want = read;
  if (!anyHeader) want.push_back(std::string("*") + kDefaultCollectionName);
  Require(SortedNonMarkers(lines) == SortedNonMarkers(want), "every line but markers is kept");
  Require(std::equal(read.begin(), read.begin() + std::min<int>(header + 1, int(read.size())),
                     lines.begin()),
          "the lines up to the shown header are unchanged");
  if (anyHeader) {
    const std::size_t after = read.size() - static_cast<std::size_t>(recordEnd);
    Require(lines.size() >= after && std::equal(read.begin() + recordEnd, read.end(),
                                                lines.end() - static_cast<std::ptrdiff_t>(after)),
            "the lines after the shown record are unchanged");
  }
  const std::size_t nul = input.find('\0');
  if (nul != std::string::npos && input.find_first_not_of('\0', nul) != std::string::npos) {
    const std::string backup = std::string(ProgramRun::kDatabase) + kDatabaseBackupSuffix;
    Require(first.fake.files.Has(backup) && first.fake.files.Get(backup) == input,
            "a file cut at a NUL is kept as it was");
  }

  ProgramRun second;
  Require(WrittenBack(second, saved, false) == saved, "what was written writes back the same");
  ProgramRun third;
  Require(SortedNonMarkers(SplitLines(WrittenBack(third, saved, true))) == SortedNonMarkers(lines),
          "a switch of collections keeps every line but markers");
  return 0;
}
