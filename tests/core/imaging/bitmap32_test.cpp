// TBitmap32: sizes, drawing and the BMP file it writes.
#include "imaging/bitmap32.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "imaging/picture.h"
#include "imaging/picture_reader.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

void SetPixel(TBitmap32& b, int x, int y, std::uint32_t bgra) {
  std::uint8_t* p = b.ScanLine(y) + x * 4;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(bgra >> (8 * i));
}

TEST(Bitmap32, SizesAndDefaults) {
  TBitmap32 b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.StretchFilter(), TStretchFilter::Nearest);
  EXPECT_EQ(b.BitsPerPixel(), 32);
  b.SetSize(3, 2);
  EXPECT_FALSE(b.Empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Bits()), 24), std::string(24, '\0'));
  struct Case {
    int w, h;
  } empties[] = {{0, 5}, {5, 0}, {-1, 4}, {4, INT_MIN}};
  for (const auto& c : empties) {
    b.SetSize(3, 2);
    b.SetSize(c.w, c.h);
    EXPECT_TRUE(b.Empty()) << c.w << " x " << c.h;
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
  }
}

TEST(Bitmap32, SizeThatCannotBeAllocatedThrowsAndKeepsTheBitmap) {
  TBitmap32 b;
  b.SetSize(2, 2);
  SetPixel(b, 1, 1, 0x11223344);
  EXPECT_THROW(b.SetSize(INT_MAX, INT_MAX), PictureError);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.ScanLine(1)[4], 0x44);
}

TEST(Bitmap32, DrawToWritesOpaquelyAndOnlyInsideTheDestination) {
  TBitmap32 source, destination;
  source.SetSize(1, 1);
  SetPixel(source, 0, 0, 0x00806040);  // alpha 0 is copied, not blended
  destination.SetSize(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) SetPixel(destination, x, y, 0xFFFFFFFF);
  source.SetStretchFilter(TStretchFilter::Spline);
  source.DrawTo(destination, {1, 0, 3, 3});
  const std::uint8_t* row0 = destination.ScanLine(0);
  EXPECT_EQ(row0[0], 0xFF);
  EXPECT_EQ(row0[4], 0x40);
  EXPECT_EQ(row0[7], 0x00);

  TBitmap32 empty;
  empty.DrawTo(destination, {0, 0, 2, 2});  // nothing happens either way
  source.DrawTo(empty, {0, 0, 2, 2});
  EXPECT_EQ(destination.ScanLine(1)[0], 0xFF);
}

TEST(Bitmap32, SavesTheBmpLayoutByteForByte) {
  TBitmap32 b;
  b.SetSize(2, 2);
  SetPixel(b, 0, 0, 0x04030201);
  SetPixel(b, 1, 0, 0x08070605);
  SetPixel(b, 0, 1, 0x0C0B0A09);
  SetPixel(b, 1, 1, 0x100F0E0D);
  FakeFileSystem files;
  FakeClock clock;
  SaveBitmapFile(b, files, clock, "C:\\Windows\\Velmora.bmp");
  const std::string want(
      "BM"
      "\x46\0\0\0"                        // file size 70
      "\0\0\0\0"                          // reserved
      "\x36\0\0\0"                        // pixels at 54
      "\x28\0\0\0"                        // header size 40
      "\x02\0\0\0"                        // width 2
      "\x02\0\0\0"                        // height 2, bottom-up
      "\x01\0\x20\0"                      // 1 plane, 32 bits
      "\0\0\0\0"                          // uncompressed
      "\x10\0\0\0"                        // image size 16
      "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"  // resolutions, colours
      "\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"  // bottom row first
      "\x01\x02\x03\x04\x05\x06\x07\x08",
      70);
  EXPECT_EQ(files.Get("C:\\Windows\\Velmora.bmp"), want);
  EXPECT_EQ(files.Paths().size(), 1u);
}

TEST(Bitmap32, FailedSaveLeavesTheExistingFile) {
  TBitmap32 b;
  b.SetSize(4, 4);
  FakeFileSystem files;
  files.Put("C:\\Windows\\Velmora.bmp", "previous");
  FakeClock clock;
  files.failWriteMidway.insert(FakeFileSystem::Fold("C:\\Windows\\Velmora.bmp.tmp"));
  EXPECT_THROW(SaveBitmapFile(b, files, clock, "C:\\Windows\\Velmora.bmp"), Error);
  EXPECT_EQ(files.Get("C:\\Windows\\Velmora.bmp"), "previous");
  EXPECT_EQ(files.Paths().size(), 1u);
}

}  // namespace
}  // namespace velmora
