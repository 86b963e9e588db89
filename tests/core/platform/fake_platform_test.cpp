// The fake platform must behave like the real one where the logic relies on it.
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FakeTextCompare, FoldsWindows1252Letters) {
  FakeTextCompare text;
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Holiday", "HOLIDAY", true}, {"\xE9t\xE9", "\xC9T\xC9", true},  // e acute
      {"\xFF", "\x9F", true},                                          // y diaeresis
      {"\xF7", "\xD7", false},  // division and multiplication signs are not letters
      {"a ", "a", false},           {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text.CompareNoCase(c.a, c.b) == 0, c.equal) << "have " << c.a << " vs " << c.b;
    EXPECT_EQ(text.SortKeyNoCase(c.a) == text.SortKeyNoCase(c.b), c.equal);
  }
  EXPECT_LT(text.Compare("a", "A"), 0);
  EXPECT_LT(text.Compare("A", "b"), 0);
}

TEST(FakeFileSystem, ReplaceAndRenameFollowWindowsRules) {
  FakeFileSystem files;
  files.Put("C:\\a.txt", "new");
  files.Put("C:\\b.txt", "old");
  EXPECT_FALSE(files.MoveTo("C:\\a.txt", "C:\\B.TXT"));  // never replaces
  files.MoveOver("C:\\a.txt", "C:\\b.txt");
  EXPECT_FALSE(files.Has("C:\\a.txt"));
  EXPECT_EQ(files.Get("c:\\B.txt"), "new");
}

}  // namespace
}  // namespace velmora
