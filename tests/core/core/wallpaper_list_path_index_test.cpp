// FindItemByPath: the last entry with exactly that path, kept right through inserts and deletes.
#include <gtest/gtest.h>

#include "core/wallpaper_list.h"

namespace velmora {
namespace {

WallpaperEntry Entry(const std::string& path) { return {FileNamePart(path), path, -1, false}; }

TEST(WallpaperListPathIndex, FindsTheLastExactMatchThroughEveryChange) {
  WallpaperList list;
  EXPECT_EQ(list.FindItemByPath("C:\\a.jpg"), -1);
  list.Add(Entry("C:\\a.jpg"));
  list.Add(Entry("C:\\b.jpg"));
  list.Add(Entry("C:\\a.jpg"));
  EXPECT_EQ(list.FindItemByPath("C:\\a.jpg"), 2);
  EXPECT_EQ(list.FindItemByPath("c:\\a.jpg"), -1) << "letter case counts";
  EXPECT_EQ(list.FindItemByPath("C:\\a.jpg "), -1);

  list.Insert(0, Entry("C:\\c.jpg"));  // [c, a, b, a]
  EXPECT_EQ(list.FindItemByPath("C:\\a.jpg"), 3);
  EXPECT_EQ(list.FindItemByPath("C:\\b.jpg"), 2);
  list.Delete(3);  // [c, a, b]
  EXPECT_EQ(list.FindItemByPath("C:\\a.jpg"), 1);
  list.Add(Entry("C:\\d.jpg"));
  EXPECT_EQ(list.FindItemByPath("C:\\d.jpg"), 3);
  list.Delete(1);  // [c, b, d]
  EXPECT_EQ(list.FindItemByPath("C:\\a.jpg"), -1);
  EXPECT_EQ(list.FindItemByPath("C:\\d.jpg"), 2);
  list.Clear();
  EXPECT_EQ(list.FindItemByPath("C:\\c.jpg"), -1);
  list.Add(Entry("C:\\c.jpg"));
  EXPECT_EQ(list.FindItemByPath("C:\\c.jpg"), 0);
}

}  // namespace
}  // namespace velmora
