#include "base/text_lines.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, EveryLineBreakStyle) {
  struct Case {
    std::string bytes;
    Lines want;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // the text ends at NUL
      {std::string("\0abc", 4), {}},
      {" a \t\r\n", {" a \t"}},  // no trimming
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.bytes), c.want) << "input " << ::testing::PrintToString(c.bytes);
  }
}

TEST(JoinLines, EndsEveryLineWithCrLf) {
  EXPECT_EQ(JoinLines({}), "");
  EXPECT_EQ(JoinLines({""}), "\r\n");
  EXPECT_EQ(JoinLines({"*My Wallpaper Collection", ":enddir", ":endcol"}),
            "*My Wallpaper Collection\r\n:enddir\r\n:endcol\r\n");
  const std::string bytes = "x\xE9\x80\xFF\r\n \r\n";
  EXPECT_EQ(JoinLines(SplitLines(bytes)), bytes);  // bytes of the code page come back as they were
}

}  // namespace
}  // namespace velmora
