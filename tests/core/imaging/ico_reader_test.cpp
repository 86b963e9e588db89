// The icon reader: which image of the file it takes, and files it must refuse.
#include "imaging/ico_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include "support/picture_fixtures.h"

namespace velmora {
namespace {

using namespace fixtures;

// Directory entries claim 1 x 1 at 0 bits: readers must look at the images themselves.
std::string IcoFile(const std::vector<std::string>& images, std::uint16_t type = 1) {
  std::string head = Le(0, 2) + Le(type, 2) + Le(static_cast<std::uint32_t>(images.size()), 2);
  std::string body;
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& image : images) {
    head += Le(0x0101, 2) + Le(0, 2) + Le(1, 2) + Le(0, 2) +
            Le(static_cast<std::uint32_t>(image.size()), 4) + Le(offset, 4);
    offset += static_cast<std::uint32_t>(image.size());
    body += image;
  }
  return head + body;
}

// A square icon DIB of one colour index or 32-bit value, with an all-opaque AND mask.
std::string IconDib(int side, int bits, std::uint32_t value) {
  const std::vector<std::uint32_t> values(side * side, value);
  const std::string mask((side + 31) / 32 * 4 * side, '\0');
  return BmpFile({.width = side,
                  .height = 2 * side,
                  .bits = bits,
                  .palette = bits <= 8 ? std::vector<std::uint32_t>(1u << bits, 0x00FF00)
                                       : std::vector<std::uint32_t>{},
                  .pixels = BmpRows(side, bits, values, true) + mask,
                  .fileHeader = false});
}

DecodedPicture Read(const std::string& file) {
  const auto bytes = Bytes(file);
  return IcoReader().Read(bytes, nullptr);
}

TEST(IcoReader, TakesTheLargestThenDeepestImage) {
  const DecodedPicture deepest = Read(IcoFile(
      {IconDib(2, 4, 0), IconDib(4, 8, 0), IconDib(4, 32, 0x80112233), IconDib(4, 24, 0x445566)}));
  EXPECT_EQ(deepest.width, 4u);
  EXPECT_EQ(deepest.sourceBitsPerPixel, 32);
  EXPECT_EQ(Argb(deepest)[5], 0x80112233u);

  // A larger PNG image wins over the DIBs and keeps its alpha.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 128, 0, 0, 255, 0, 0, 255, 0, 255, 9, 9, 9, 9};
  const DecodedPicture png =
      Read(IcoFile({IconDib(1, 32, 0xFF000000), PngFile(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba)}));
  EXPECT_EQ(Argb(png),
            (std::vector<std::uint32_t>{0x80FF0000, 0x000000FF, 0xFF00FF00, 0x09090909}));
  EXPECT_TRUE(png.alphaFromSource);
}

TEST(IcoReader, ThirtyTwoBitImageWithoutAlphaUsesItsMask) {
  // 1 x 1, fourth byte 0, mask bit set: transparent.
  const std::string dib = BmpFile({.width = 1,
                                   .height = 2,
                                   .bits = 32,
                                   .pixels = Le(0x00ABCDEF, 4) + std::string("\x80\0\0\0", 4),
                                   .fileHeader = false});
  EXPECT_EQ(Argb(Read(IcoFile({dib}))), std::vector<std::uint32_t>{0x00ABCDEF});
}

TEST(IcoReader, RefusesBrokenFiles) {
  std::string outside = IcoFile({IconDib(2, 8, 0)});
  outside[18] = '\x7F';  // offset of the only image
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not an icon", IcoFile({IconDib(2, 8, 0)}, 3)},
      {"no images", IcoFile({})},
      {"directory cut short", IcoFile({IconDib(2, 8, 0)}).substr(0, 12)},
      {"image outside the file", outside},
      {"image cut short", IcoFile({IconDib(4, 24, 0).substr(0, 60)})},
  };
  for (const auto& c : cases) EXPECT_THROW(Read(c.file), PictureError) << c.name;
}

}  // namespace
}  // namespace velmora
