#include "base/path.h"

#include <gtest/gtest.h>

#include "base/ascii.h"
#include "base/byte_order.h"

namespace velmora {
namespace {

TEST(BaseTest, SplitPathCutsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Pics\\a.jpg", "C:\\Pics\\", "a.jpg"}, {"C:a.jpg", "C:", "a.jpg"},
      {"C:/x/y.png", "C:/x/", "y.png"},           {"plain", "", "plain"},
      {"C:\\Pics\\", "C:\\Pics\\", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitPath(c.path).folder, c.folder) << c.path;
    EXPECT_EQ(SplitPath(c.path).name, c.name) << c.path;
  }
}

TEST(BaseTest, AsciiCaseAndByteOrder) {
  EXPECT_TRUE(EqualNoCaseAscii("JpEg", "jpeg"));
  EXPECT_FALSE(EqualNoCaseAscii("\xC9", "\xE9"));  // only ASCII letters fold
  EXPECT_FALSE(EqualNoCaseAscii("jpg", "jpeg"));
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x84};
  EXPECT_EQ(Le16(bytes), 0x0201u);
  EXPECT_EQ(Le32(bytes), 0x84030201u);
  EXPECT_EQ(Be16(bytes), 0x0102u);
  EXPECT_EQ(Be32(bytes), 0x01020384u);
}

}  // namespace
}  // namespace velmora
