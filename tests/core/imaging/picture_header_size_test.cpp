// Picture sizes from file headers alone, as the choice by orientation reads them.
#include "imaging/picture_header_size.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

// Stores the bytes under the given name in a fresh file system and asks for their size. The name
// matters as much as the bytes, since its extension picks the format.
std::optional<PictureSize> SizeOf(const std::string& name, const std::string& bytes) {
  FakeFileSystem files;
  files.Put("C:\\p\\" + name, bytes);
  return PictureFileHeaderSize(files, "C:\\p\\" + name);
}

// The sides differ in each case, so a reader that swaps width and height fails. f.bmp stores a
// height of -5, which marks rows running from the top, and must still report 5. g.bmp has the
// short 12-byte header, where the sides sit in 16-bit fields.
TEST(PictureHeaderSize, EachMainstreamFormatGivesTheSizeItsHeaderDeclares) {
  using namespace fixtures;
  // 45 bytes, enough for three channels at 5 by 3 and equally at 3 by 5.
  const std::vector<std::uint8_t> rgb(5 * 3 * 3, 128);
  struct Case {
    const char* name;
    std::string bytes;
    PictureSize want;
  } cases[] = {
      {"a.jpg", JpegFile(5, 3, 3, rgb), {5, 3}},
      {"b.jpeg", JpegFile(3, 5, 3, rgb, true), {3, 5}},  // progressive
      {"c.png", PngFile(5, 3, 2, 8, rgb), {5, 3}},
      {"d.gif",
       GifFile({.screenWidth = 3,
                .screenHeight = 5,
                .width = 3,
                .height = 5,
                .palette = {0, 0xFFFFFF},
                .indices = std::vector<std::uint8_t>(15, 1)}),
       {3, 5}},
      {"e.tif", TiffFile(5, 3, 3, 8, 2, rgb), {5, 3}},
      {"f.bmp",
       BmpFile({.width = 3,
                .height = -5,
                .bits = 24,
                .pixels = BmpRows(3, 24, std::vector<std::uint32_t>(15), false)}),
       {3, 5}},
      {"g.bmp",
       BmpFile({.headerSize = 12,
                .width = 5,
                .height = 3,
                .bits = 24,
                .pixels = BmpRows(5, 24, std::vector<std::uint32_t>(15), true)}),
       {5, 3}},
  };
  for (const Case& c : cases) {
    const auto size = SizeOf(c.name, c.bytes);
    // Stops the test on an empty result, which the next lines would otherwise dereference.
    ASSERT_TRUE(size) << c.name;
    EXPECT_EQ(*size, c.want) << c.name << ": have " << size->width << "x" << size->height;
  }
}

// Failure is an empty result, not an exception, even for an extension that is not registered. A
// sound JPEG named d.bmp gives nothing because the content is not used to correct the extension.
// The binary strings carry explicit lengths, since they would otherwise end at their first zero
// byte.
TEST(PictureHeaderSize, HeadersThatDoNotReadGiveNothing) {
  using namespace fixtures;
  const std::string jpeg = JpegFile(5, 3, 1, std::vector<std::uint8_t>(15, 9));
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", "a.jpg", ""},
      {"JPEG cut before its frame header", "b.jpg", jpeg.substr(0, 20)},
      {"PNG without IHDR", "c.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, 'x')},
      {"a bitmap that is a JPEG", "d.bmp", jpeg},
      {"a format read whole (Targa)", "e.tga", std::string(64, '\0')},
      {"an unknown extension", "f.xyz", jpeg},
      {"zero width", "g.gif", std::string("GIF89a\0\0\5\0", 10)},
  };
  for (const Case& c : cases) EXPECT_FALSE(SizeOf(c.name, c.bytes)) << c.what;
  FakeFileSystem files;
  // A file that cannot be opened is treated like a header that does not read.
  EXPECT_FALSE(PictureFileHeaderSize(files, "C:\\missing.jpg"));
}

}  // namespace
}  // namespace velmora
