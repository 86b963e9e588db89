/*
 * Checks the name hash against known values and the cache file paths built from it: the hash is
 * appended to the folder, then a suffix.
 */
#include "collections/name_hash.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(NameHashTest, KnownNames) {
  const struct {
    std::string name;
    std::string hash;
  } cases[] = {
      {"", "0"},       {"abc", "10361"}, {"My Wallpaper Collection", "57183"},
      {"\xFF", "122"},  // bytes count unsigned: 255 mod 133
      {"a", "97"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameHash(c.name), c.hash) << "name \"" << c.name << "\"";
}

TEST(NameHashTest, OnlyTheLastFiveBytesAndTheLengthDecide) {
  // Both names are 12 bytes long and end in "Beach"; the added "!" changes the length and the last
  // five bytes.
  EXPECT_EQ(NameHash("Summer Beach"), NameHash("Winter Beach"));
  EXPECT_NE(NameHash("Summer Beach"), NameHash("Summer Beach!"));
}

TEST(NameHashTest, CachePathsAreTheAppFolderAndTheHash) {
  EXPECT_EQ(ThumbCacheNamePath("C:\\Velmora\\", "My Wallpaper Collection"),
            "C:\\Velmora\\57183.thumb");
  EXPECT_EQ(ThumbCacheImagePath("C:\\Velmora\\", "My Wallpaper Collection"),
            "C:\\Velmora\\57183.thumbmp");
}

}  // namespace
}  // namespace velmora
