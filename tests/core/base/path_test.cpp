#include "base/path.h"

#include <gtest/gtest.h>

#include "base/ascii.h"
#include "base/byte_order.h"
#include "platform/fake/fake_code_page.h"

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

// Shift JIS (932): "\x97\x5C\x92\xE8\x95\x5C" is three characters whose trail bytes are two
// backslashes, "\x83\x5C" another; 0xB1 is a one-byte katakana. Big5 (950): "\xB3\x5C\xA5\x5C"
// are two characters ending in 0x5C.
TEST(BaseTest, SplitPathSkipsTheTrailBytesOfDoubleByteCodePages) {
  struct Case {
    unsigned codePage;
    const char* path;
    const char* folder;
    const char* name;
    bool endsWithBackslash;
  };
  const Case cases[] = {
      {932, "C:\\\x97\x5C\x92\xE8\x95\x5C\\\x83\x5C\x83\x74.jpg", "C:\\\x97\x5C\x92\xE8\x95\x5C\\",
       "\x83\x5C\x83\x74.jpg", false},
      {932, "C:\\Pics\\\x95\x5C", "C:\\Pics\\", "\x95\x5C", false},
      {932, "C:\\\x95\x5C\\", "C:\\\x95\x5C\\", "", true},
      {932, "\x83\x5C", "", "\x83\x5C", false},
      {932, "C:\x83\x5C/a.png", "C:\x83\x5C/", "a.png", false},
      {932, "C:\\\xB1\\x.jpg", "C:\\\xB1\\", "x.jpg", false},
      {932, "C:\\a\x83", "C:\\", "a\x83", false},  // a lead byte cut off at the end
      {950, "D:\\\xB3\x5C\xA5\x5C\\\xC0\xC9.bmp", "D:\\\xB3\x5C\xA5\x5C\\", "\xC0\xC9.bmp", false},
      {950, "D:\\\xA5\x5C", "D:\\", "\xA5\x5C", false},
      {950, "D:\\\xA5\x5C\\", "D:\\\xA5\x5C\\", "", true},
      // The same bytes in a single-byte code page are a backslash each.
      {1252, "C:\\Pics\\\x95\x5C", "C:\\Pics\\\x95\x5C", "", true},
      {65001, "C:\\\xE8\xA1\xA8\\a.jpg", "C:\\\xE8\xA1\xA8\\", "a.jpg", false},
  };
  for (const Case& c : cases) {
    const LeadByteTable table = LeadBytesOfCodePage(c.codePage);
    SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ": " << c.path);
    EXPECT_EQ(SplitPath(c.path, table).folder, c.folder);
    EXPECT_EQ(SplitPath(c.path, table).name, c.name);
    EXPECT_EQ(EndsWithBackslash(c.path, table), c.endsWithBackslash);
    // The process's table, as the platform sets it at start.
    const FakeAnsiCodePage codePage(c.codePage);
    EXPECT_EQ(SplitPath(c.path).name, c.name);
  }
  EXPECT_FALSE(AnsiLeadBytes().any) << "the table the tests started with was not put back";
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
