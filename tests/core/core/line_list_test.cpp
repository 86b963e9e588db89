// The line list's search after every kind of change: its index must follow the lines.
#include "core/line_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

TEST(LineList, TheSearchFollowsEveryChange) {
  struct Case {
    const char* what;
    std::function<void(LineList&)> change;
    const char* search;
    int want;
  } cases[] = {
      {"add", [](LineList& l) { l.Add("d"); }, "D", 3},
      {"insert one", [](LineList& l) { l.Insert(0, "x"); }, "C", 3},
      {"insert one, found", [](LineList& l) { l.Insert(1, "x"); }, "X", 1},
      {"insert several",
       [](LineList& l) {
         l.Insert(1, std::vector<std::string>{"x", "y"});
       },
       "c", 4},
      {"set", [](LineList& l) { l.Set(1, "x"); }, "B", -1},
      {"set, found", [](LineList& l) { l.Set(2, "b"); }, "b", 1},
      {"set, the new text", [](LineList& l) { l.Set(0, "z"); }, "Z", 0},
      {"erase", [](LineList& l) { l.Erase(0); }, "c", 1},
      {"erase several", [](LineList& l) { l.Erase(0, 2); }, "B", -1},
      {"assign",
       [](LineList& l) {
         l.Assign(std::vector<std::string>{"q", "c"});
       },
       "C", 1},
      {"clear", [](LineList& l) { l.Clear(); }, "a", -1},
  };
  for (const auto& c : cases) {
    FakeTextCompare text;
    LineList lines(text);
    lines.Assign({"a", "b", "c"});
    ASSERT_EQ(lines.IndexOfNoCase("C"), 2);  // builds the index
    c.change(lines);
    EXPECT_EQ(lines.IndexOfNoCase(c.search), c.want) << c.what;
  }
}

}  // namespace
}  // namespace velmora
