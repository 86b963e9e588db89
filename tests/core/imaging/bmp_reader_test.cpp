// The Windows bitmap reader on one small file per layout, and on files it must refuse.
#include "imaging/bmp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/picture_fixtures.h"

namespace velmora {
namespace {

using namespace fixtures;

const std::vector<std::uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
constexpr std::uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00,
                        kBlue = 0xFF0000FF, kGrey = 0xFF808080, kWhite = 0xFFFFFFFF;
// A 3 x 2 picture of palette indices, top row first.
const std::vector<std::uint32_t> kIndices = {1, 2, 3, 0, 3, 1};
const std::vector<std::uint32_t> kIndexed = {kRed, kGreen, kBlue, kBlack, kBlue, kRed};

DecodedPicture Read(const std::string& file) {
  const auto bytes = Bytes(file);
  return BmpReader().Read(bytes, nullptr);
}

TEST(BmpReader, ReadsEveryLayout) {
  std::vector<std::uint32_t> palette16 = kPalette;
  palette16.resize(16, 0xFFFFFF);
  struct Case {
    const char* name;
    BmpSpec spec;
    std::vector<std::uint32_t> want;
    int bits;
    bool alpha;
  } cases[] = {
      {"1 bit, bytes by hand",
       {.width = 3,
        .height = 2,
        .bits = 1,
        .palette = {0x000000, 0xFFFFFF},
        .pixels = std::string("\x60\0\0\0\xA0\0\0\0", 8)},
       {kWhite, kBlack, kWhite, kBlack, kWhite, kWhite},
       1,
       false},
      {"2 bits",
       {.width = 3,
        .height = 2,
        .bits = 2,
        .palette = {kPalette.begin(), kPalette.begin() + 4},
        .pixels = BmpRows(3, 2, kIndices, true)},
       kIndexed,
       2,
       false},
      {"4 bits",
       {.width = 3,
        .height = 2,
        .bits = 4,
        .palette = palette16,
        .pixels = BmpRows(3, 4, kIndices, true)},
       kIndexed,
       4,
       false},
      {"8 bits, index past a short palette is black",
       {.width = 3,
        .height = 2,
        .bits = 8,
        .palette = {0x000000, 0xFF0000},
        .pixels = BmpRows(3, 8, {1, 2, 3, 0, 1, 1}, true)},
       {kRed, kBlack, kBlack, kBlack, kRed, kRed},
       8,
       false},
      {"8 bits top-down",
       {.width = 3,
        .height = -2,
        .bits = 8,
        .palette = kPalette,
        .pixels = BmpRows(3, 8, kIndices, false)},
       kIndexed,
       8,
       false},
      {"OS/2 1.x, 3-byte palette shorter than 256",
       {.headerSize = 12,
        .width = 3,
        .height = 2,
        .bits = 8,
        .palette = kPalette,
        .pixels = BmpRows(3, 8, kIndices, true)},
       kIndexed,
       8,
       false},
      {"24 bits, padded rows",
       {.width = 3,
        .height = 2,
        .bits = 24,
        .pixels = BmpRows(3, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0, 0xFFFFFF}, true)},
       {kRed, kGreen, kBlue, kGrey, kBlack, kWhite},
       24,
       false},
      {"V4 header, 24 bits",
       {.headerSize = 108,
        .width = 1,
        .height = 1,
        .bits = 24,
        .pixels = BmpRows(1, 24, {0x808080}, true)},
       {kGrey},
       24,
       false},
      {"packed DIB",
       {.width = 1,
        .height = 1,
        .bits = 24,
        .pixels = BmpRows(1, 24, {0xFF0000}, true),
        .fileHeader = false},
       {kRed},
       24,
       false},
      {"16 bits 5-5-5",
       {.width = 3,
        .height = 2,
        .bits = 16,
        .pixels = BmpRows(3, 16, {0x7C00, 0x03E0, 0x001F, 0x4210, 0, 0x7FFF}, true)},
       {kRed, kGreen, kBlue, 0xFF848484, kBlack, kWhite},
       16,
       false},
      {"16 bits 5-6-5 bit fields",
       {.width = 2,
        .height = 1,
        .bits = 16,
        .compression = 3,
        .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = BmpRows(2, 16, {0x8410, 0x07E0}, true)},
       {0xFF848284, kGreen},
       16,
       false},
      {"32 bits keep their fourth bytes",
       {.width = 2,
        .height = 1,
        .bits = 32,
        .pixels = BmpRows(2, 32, {0x11223344, 0x00FFFFFF}, true)},
       {0x11223344, 0x00FFFFFF},
       32,
       true},
      {"V5 bit fields with alpha",
       {.headerSize = 124,
        .width = 1,
        .height = 1,
        .bits = 32,
        .compression = 3,
        .masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
        .pixels = BmpRows(1, 32, {0xAABBCCDD}, true)},
       {0xDDCCBBAA},
       32,
       true},
      {"RLE8 with absolute run, delta and skipped pixels",
       {.width = 4,
        .height = 3,
        .bits = 8,
        .compression = 1,
        .palette = kPalette,
        .pixels = std::string("\x03\x01\x01\x02\0\0"      // bottom row: 1 1 1 2
                              "\0\x03\x03\x02\x01\0\0\0"  // 3 2 1, pixel 3 left out
                              "\0\x02\x02\0\x02\x04\0\x01",
                              22)},  // skip 2, then 4 4; end
       {0, 0, kGrey, kGrey, kBlue, kGreen, kRed, 0, kRed, kRed, kRed, kGreen},
       8,
       true},
      {"RLE4",
       {.width = 6,
        .height = 1,
        .bits = 4,
        .compression = 2,
        .palette = palette16,
        .pixels = std::string("\x03\x12\0\x03\x34\x10\0\x01", 8)},  // run, absolute run
       {kRed, kGreen, kRed, kBlue, kGrey, kRed},
       4,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedPicture picture;
    ASSERT_NO_THROW(picture = Read(BmpFile(c.spec)));
    EXPECT_EQ(picture.width, static_cast<std::uint32_t>(c.spec.width));
    EXPECT_EQ(Argb(picture), c.want);
    EXPECT_EQ(picture.sourceBitsPerPixel, c.bits);
    EXPECT_EQ(picture.alphaFromSource, c.alpha);

    // Band by band from a source, one row a band: the rows Read gives.
    const auto bytes = Bytes(BmpFile(c.spec));
    MemoryByteSource source(bytes);
    const std::size_t stride = std::size_t{picture.width} * 4;
    std::vector<std::uint8_t> banded(picture.bgra.size(), 0xEE);
    ReadBmpBands(
        source, 1,
        [](std::uint32_t, std::uint32_t height) { return std::vector<bool>(height, true); },
        [&](std::uint32_t band, const std::uint8_t* bgra) {
          std::copy_n(bgra, stride, banded.begin() + std::ptrdiff_t(band * stride));
        });
    EXPECT_TRUE(std::equal(banded.begin(), banded.end(), picture.bgra.begin()));
  }
}

TEST(BmpReader, BandsAreOnlyTheWantedWholeOnesAndNeverTheWholePicture) {
  // 4 x 5 pixels of 8 bits, each row its own index: bands of 2 rows, the last one partial.
  const std::vector<std::uint32_t> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3,
                                           3, 3, 4, 4, 4, 4, 0, 0, 0, 0};
  for (const bool rle : {false, true}) {
    SCOPED_TRACE(rle ? "RLE8" : "8 bits");
    BmpSpec spec{.width = 4, .height = 5, .bits = 8, .palette = kPalette};
    if (rle) {
      spec.compression = 1;
      spec.pixels = std::string(
          "\004\000\000\000\004\004\000\000\004\003\000\000\004\002\000\000\004\001\000\001", 20);
    } else {
      spec.pixels = BmpRows(4, 8, rows, true);
    }
    const auto bytes = Bytes(BmpFile(spec));
    MemoryByteSource source(bytes);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;  // band, its first pixel
    ReadBmpBands(
        source, 2,
        [](std::uint32_t, std::uint32_t) {
          return std::vector<bool>{false, true, true};
        },
        [&](std::uint32_t band, const std::uint8_t* bgra) {
          std::uint32_t first = 0;
          std::memcpy(&first, bgra + 4 * 4, 4);  // the band's second row
          got.push_back({band, first});
        });
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, kGrey}}));
  }

  // A run-length file declaring 65520 x 4050 pixels (1 GiB decoded): a band of it within a
  // budget far below the whole picture's.
  const std::uint64_t budget = DecodeMemoryBudget();
  SetDecodeMemoryBudget(std::uint64_t{64} << 20);
  BmpSpec huge{.width = 65520, .height = 4050, .bits = 8, .compression = 1, .palette = kPalette};
  huge.pixels = std::string("\020\001\000\001", 4) + std::string(std::size_t{3} << 20, '\0');
  const auto bytes = Bytes(BmpFile(huge));
  MemoryByteSource source(bytes);
  int bands = 0;
  std::uint32_t bottomLeft = 0;
  EXPECT_NO_THROW(ReadBmpBands(
      source, 54,
      [](std::uint32_t, std::uint32_t) {
        std::vector<bool> wanted(75, false);
        wanted[74] = true;
        return wanted;
      },
      [&](std::uint32_t, const std::uint8_t* bgra) {
        ++bands;
        std::memcpy(&bottomLeft, bgra + std::size_t{53} * 65520 * 4, 4);
      }));
  SetDecodeMemoryBudget(budget);
  EXPECT_EQ(bands, 1);
  EXPECT_EQ(bottomLeft, kRed);
}

TEST(BmpReader, RefusesBrokenFiles) {
  const std::string good = BmpFile(
      {.width = 3, .height = 2, .bits = 24, .pixels = BmpRows(3, 24, {1, 2, 3, 4, 5, 6}, true)});
  std::string badOffset = good;
  badOffset[10] = '\x7F';
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"signature only", "BM"},
      {"pixels cut short", good.substr(0, good.size() - 4)},
      {"header cut short", good.substr(0, 30)},
      {"pixels past the end", badOffset},
      {"header size 8", "BM" + Le(30, 4) + Le(0, 4) + Le(22, 4) + Le(8, 4) + Le(1, 4)},
      {"no width", BmpFile({.width = 0, .height = 2, .bits = 24})},
      {"no height", BmpFile({.width = 2, .height = 0, .bits = 24})},
      {"too wide",
       BmpFile({.width = 70000, .height = 1, .bits = 24, .pixels = std::string(210000, '\0')})},
      {"7 bits", BmpFile({.width = 1, .height = 1, .bits = 7, .pixels = "\0\0\0\0"})},
      {"RLE8 at 24 bits",
       BmpFile({.width = 1, .height = 1, .bits = 24, .compression = 1, .pixels = "\0\1"})},
      {"embedded JPEG",
       BmpFile({.width = 1, .height = 1, .bits = 0, .compression = 4, .pixels = "\xFF\xD8"})},
      {"RLE8 ends before the last row", BmpFile({.width = 2,
                                                 .height = 2,
                                                 .bits = 8,
                                                 .compression = 1,
                                                 .palette = kPalette,
                                                 .pixels = std::string("\x02\x01\0\0\x02", 5)})},
      {"RLE8 absolute run cut short", BmpFile({.width = 4,
                                               .height = 1,
                                               .bits = 8,
                                               .compression = 1,
                                               .palette = kPalette,
                                               .pixels = std::string("\0\x04\x01\x02", 4)})},
  };
  for (const auto& c : cases) {
    const auto bytes = Bytes(c.file);
    EXPECT_THROW(BmpReader().Read(bytes, nullptr), PictureError) << c.name;
  }
}

TEST(BmpReader, IconImageTakesItsMaskAsAlpha) {
  // 2 x 2 at 4 bits: header height 4 counts the AND mask; mask rows bottom-up, 1 = transparent.
  std::vector<std::uint32_t> palette16 = kPalette;
  palette16.resize(16);
  const std::string mask = std::string("\x40\0\0\0\x80\0\0\0", 8);  // bottom: .X  top: X.
  const std::string dib = BmpFile({.width = 2,
                                   .height = 4,
                                   .bits = 4,
                                   .palette = palette16,
                                   .pixels = BmpRows(2, 4, {1, 2, 3, 4}, true) + mask,
                                   .fileHeader = false});
  const auto bytes = Bytes(dib);
  const DecodedPicture picture = IconDibReader().Read(bytes, nullptr);
  EXPECT_EQ(picture.height, 2u);
  EXPECT_EQ(Argb(picture), (std::vector<std::uint32_t>{0x00FF0000, kGreen, kBlue, 0x00808080}));
}

}  // namespace
}  // namespace velmora
