// TPicture and TBitmap32 loading files through the platform: reader choice, progress, depth,
// alpha, and failures that leave the picture as it was.
#include "imaging/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>

#include "imaging/bitmap32.h"
#include "platform/fake/fake_platform.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

using namespace fixtures;

// Copies the four bytes out instead of casting the pointer, which avoids alignment and aliasing
// trouble. On a little-endian machine the value reads as alpha, red, green, blue from the top byte
// down. The caller must keep x and y inside the bitmap.
std::uint32_t PixelAt(const TBitmap32& b, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, b.ScanLine(y) + x * 4, 4);
  return v;
}

// Gives each test a fresh file system holding two.bmp, a 2 by 1 picture whose two pixels differ,
// so a check can tell which one it reads.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.Put("C:\\p\\two.bmp", BmpFile({.width = 2,
                                         .height = 1,
                                         .bits = 24,
                                         .pixels = BmpRows(2, 24, {0x102030, 0x405060}, true)}));
  }
  FakeFileSystem files;
};

TEST_F(PictureTest, LoadsByExtensionAndReportsProgressFromZeroToHundred) {
  std::vector<std::uint8_t> grey(16 * 16, 200);
  files.Put("C:\\p\\PHOTO.JPG", JpegFile(16, 16, 1, grey));
  TPicture picture;
  std::vector<int> seen;
  picture.OnProgress = [&](std::uint8_t percent) { seen.push_back(percent); };
  picture.LoadFromFile(files, "C:\\p\\PHOTO.JPG");
  EXPECT_EQ(picture.Family(), PictureFamily::Jpeg);
  EXPECT_EQ(picture.Width(), 16);
  // Needs a first and a last report; it also stops the test before front and back would read an
  // empty list.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  // Allows the same percentage twice in a row, but no step back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// Pixels are held at 32 bits whatever the file had, while SourceBitsPerPixel keeps the file's own
// depth: 1, 8 or 24 here.
TEST_F(PictureTest, BitmapReportsThirtyTwoBitsWhateverThePictureHad) {
  files.Put("C:\\p\\one.bmp", BmpFile({.width = 1,
                                       .height = 1,
                                       .bits = 1,
                                       .palette = {0, 0xFFFFFF},
                                       .pixels = BmpRows(1, 1, {1}, true)}));
  files.Put("C:\\p\\eight.png", PngFile(1, 1, PNG_COLOR_TYPE_GRAY, 8, {9}));
  struct Case {
    const char* path;
    int sourceBits;
  } cases[] = {{"C:\\p\\one.bmp", 1}, {"C:\\p\\eight.png", 8}, {"C:\\p\\two.bmp", 24}};
  for (const auto& c : cases) {
    TBitmap32 bitmap;
    LoadBitmapFile(bitmap, files, c.path);
    EXPECT_EQ(bitmap.BitsPerPixel(), 32) << c.path;
    EXPECT_EQ(bitmap.SourceBitsPerPixel(), c.sourceBits) << c.path;
  }
}

// The bitmap's top byte 0x11 survives as it is. The PNG is blended and made opaque: at alpha 128
// of 255, 200 becomes 100 (0x64), 100 becomes 50 (0x32) and 50 becomes 25 (0x19). The 24-bit
// bitmap has no alpha and gets FF.
TEST_F(PictureTest, OnlyA32BitWindowsBitmapKeepsItsAlpha) {
  files.Put("C:\\p\\alpha.bmp",
            BmpFile({.width = 1, .height = 1, .bits = 32, .pixels = Le(0x11806040, 4)}));
  files.Put("C:\\p\\alpha.png", PngFile(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 128}));
  struct Case {
    const char* path;
    std::uint32_t want;
  } cases[] = {
      {"C:\\p\\alpha.bmp", 0x11806040},
      {"C:\\p\\alpha.png", 0xFF643219},  // laid over black
      {"C:\\p\\two.bmp", 0xFF102030},
  };
  for (const auto& c : cases) {
    TBitmap32 bitmap;
    LoadBitmapFile(bitmap, files, c.path);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), c.want) << c.path;
  }
}

TEST_F(PictureTest, FailuresLeaveThePictureAndTheBitmapAsTheyWere) {
  files.Put("C:\\p\\broken.bmp", "BM\x10\0\0\0");
  files.Put("C:\\p\\locked.png", "");
  // Makes reading this file fail although it exists. The path goes through Fold so that it matches
  // the form in which the fake looks names up.
  files.failRead.insert(FakeFileSystem::Fold("C:\\p\\locked.png"));
  // The file exists, so the error for it must come from its missing extension. photo.jpg2 is never
  // stored, yet it reports its extension too: the name is judged before the file is looked for.
  files.Put("C:\\p\\photo", "");
  struct Case {
    const char* path;
    const char* message;  // exact, where the text is the program's
  } cases[] = {
      {"C:\\p\\photo.jpg2", "Unknown picture file extension (.jpg2)"},
      {"C:\\p\\photo", "Unknown picture file extension (.)"},
      {"C:\\p\\missing.bmp", nullptr},
      {"C:\\p\\locked.png", nullptr},
      {"C:\\p\\broken.bmp", nullptr},
  };
  // Loaded once and then carried through all the failing cases, so damage done by one of them
  // shows in the checks that follow it.
  TPicture picture;
  picture.LoadFromFile(files, "C:\\p\\two.bmp");
  TBitmap32 bitmap;
  LoadBitmapFile(bitmap, files, "C:\\p\\two.bmp");
  for (const auto& c : cases) {
    try {
      picture.LoadFromFile(files, c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const PictureError& e) {
      // For the other cases the type of the error is enough, and its text is left open.
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
    EXPECT_THROW(LoadBitmapFile(bitmap, files, c.path), PictureError) << c.path;
    EXPECT_EQ(picture.Width(), 2) << c.path;
    // Looks at the second pixel as well as the width, since a failed load could keep the size and
    // still spoil the content.
    EXPECT_EQ(Argb(picture.Content())[1], 0xFF405060u) << c.path;
    EXPECT_EQ(bitmap.Width(), 2) << c.path;
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFF405060u) << c.path;
  }

  // An exception from the callback stops the load even at the last report. The new file is 1 pixel
  // wide, so a width of 2 afterwards shows that the old picture is still in place.
  picture.OnProgress = [](std::uint8_t percent) {
    if (percent == 100) throw PictureError("cancelled");
  };
  files.Put("C:\\p\\other.bmp", BmpFile({.width = 1, .height = 1, .bits = 24, .pixels = Le(0, 4)}));
  EXPECT_THROW(picture.LoadFromFile(files, "C:\\p\\other.bmp"), PictureError);
  EXPECT_EQ(picture.Width(), 2);
}

TEST_F(PictureTest, TakingAPictureMovesItsPixels) {
  TPicture picture;
  picture.LoadFromFile(files, "C:\\p\\two.bmp");
  TBitmap32 copy, moved;
  // The copy has to come first, because the move on the next line leaves the picture empty.
  AssignPicture(copy, picture);
  AssignPicture(moved, std::move(picture));
  // Reading the picture after the move is intended: it must be empty and still usable, as it
  // serves as a source again below.
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(PixelAt(copy, 1, 0), PixelAt(moved, 1, 0));
  AssignPicture(moved, picture);  // an empty picture empties the bitmap
  EXPECT_TRUE(moved.Empty());
}

}  // namespace
}  // namespace velmora
