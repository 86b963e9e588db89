/*
 * Builds small Targa files from a header description and ready-made pixel bytes, and checks the
 * ARGB pixels, alpha flag and depth that TargaReader reports. The writer does no encoding: the
 * cases spell out packets, colour map entries and pixel bytes as stored, which lets the rejection
 * test describe files whose header and data disagree. A final test compares the reader with
 * ImageMagick where its convert tool is present.
 */
#include "imaging/tga_reader.h"

#include <gtest/gtest.h>

#include "support/picture_test_support.h"

namespace velmora {
namespace {

using test::Bytes;

// Written as 0xAARRGGBB. Grey is level 16 of 31 in a five-bit channel, which widens to 132, or
// 0x84; the 8-bit grey cases use 132 to reach the same colour.
constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF,
                        K = 0xFF000000, Grey = 0xFF848484;

struct Tga {
  std::uint8_t type = 2;
  std::uint8_t depth = 24;
  std::uint8_t descriptor = 0;  // alpha bits, 0x10 right-to-left, 0x20 top-down
  // Stored form: colours are little-endian, so blue comes first, and for types 9, 10 and 11 the
  // packet bytes are included.
  Bytes pixels{};
  Bytes map{};
  // mapFirst is the index that the first stored entry answers to, and mapLength counts entries,
  // not bytes. With mapFirst 2, pixel value 2 picks the first entry, and value 0, which lies
  // before the map, is expected as opaque black.
  std::uint16_t mapFirst = 0, mapLength = 0;
  std::uint8_t mapBits = 0;
  std::string id{};
  std::uint16_t width = 3, height = 2;

  // Writes the 18-byte header, then id, colour map and pixels in that order; a reader finds the
  // pixels only by adding the id length and the map size to 18.
  Bytes Write() const {
    // The id length is a single byte, so an id may have at most 255 characters. The map flag
    // follows mapLength alone: leaving that at 0 is how the case of a colour-mapped file without a
    // map is made.
    Bytes out{static_cast<std::uint8_t>(id.size()), std::uint8_t(mapLength ? 1 : 0), type};
    test::Put16LE(out, mapFirst);
    test::Put16LE(out, mapLength);
    out.push_back(mapBits);
    // The two zeros are the image origin, x then y.
    test::Put16LE(out, 0);
    test::Put16LE(out, 0);
    test::Put16LE(out, width);
    test::Put16LE(out, height);
    out.push_back(depth);
    out.push_back(descriptor);
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), map.begin(), map.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// With descriptor 0 the first stored pixel is the lower left one, so the stored order white,
// black, red forms the second row of the result. A packet byte holds the count less one in its low
// seven bits: 0x83 repeats one pixel four times, filling the bottom row and the first pixel of the
// row above, and 0x01 announces two literal pixels.
TEST(TargaReader, DecodesEveryVariant) {
  struct Case {
    const char* name;
    Tga file;
    std::vector<std::uint32_t> want;  // top row first
    // True only for cases whose descriptor declares alpha bits; the 15-bit case has a set top bit
    // and still expects opaque pixels.
    bool alpha = false;
  } cases[] = {
      {"24-bit, rows from the bottom",
       {.pixels = {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}},
       {G, B, W, W, K, R}},
      {"32-bit from the top with alpha",
       {.depth = 32, .descriptor = 0x28, .pixels = {0,   0, 255, 0x80, 0,   255, 0,   255,
                                                    255, 0, 0,   255,  255, 255, 255, 255,
                                                    0,   0, 0,   0,    255, 255, 255, 255}},
       {0x80FF0000, G, B, W, 0x00000000, W},
       true},
      {"16-bit right to left with the attribute bit",
       {.depth = 16,
        .descriptor = 0x11,
        .pixels = {0x10, 0xC2, 0x00, 0x00, 0xFF, 0xFF, 0x1F, 0x80, 0xE0, 0x83, 0x00, 0xFC}},
       {R, G, B, W, 0x00000000, Grey},
       true},
      {"15-bit ignores the top bit",
       {.depth = 15,
        .pixels = {0x00, 0x80, 0xFF, 0x7F, 0x10, 0x42, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}},
       {R, G, B, K, W, Grey}},
      {"run-length 24-bit with a run across rows",
       {.type = 10, .pixels = {0x83, 0, 0, 0, 0x01, 0, 255, 0, 255, 0, 0}},
       {K, G, B, K, K, K}},
      {"colour map of 24-bit entries from index 2",
       {.type = 1,
        .depth = 8,
        .pixels = {2, 3, 0, 4, 3, 2},
        .map = {0, 0, 255, 0, 255, 0, 255, 0, 0},
        .mapFirst = 2,
        .mapLength = 3,
        .mapBits = 24},
       {B, G, R, R, G, K}},
      {"run-length indices into 16-bit entries with the attribute bit",
       {.type = 9,
        .depth = 8,
        .descriptor = 0x01,
        .pixels = {0x82, 1, 0x82, 0},
        .map = {0x00, 0x7C, 0xE0, 0x83},
        .mapLength = 2,
        .mapBits = 16},
       {0x00FF0000, 0x00FF0000, 0x00FF0000, G, G, G},
       true},
      {"colour map of 32-bit entries",
       {.type = 1,
        .depth = 8,
        .descriptor = 0x08,
        .pixels = {0, 0, 0, 1, 1, 1},
        .map = {0, 0, 255, 0x40, 255, 255, 255, 255},
        .mapLength = 2,
        .mapBits = 32},
       {W, W, W, 0x40FF0000, 0x40FF0000, 0x40FF0000},
       true},
      {"8-bit grey",
       {.type = 3, .depth = 8, .pixels = {0, 132, 255, 10, 20, 30}},
       {0xFF0A0A0A, 0xFF141414, 0xFF1E1E1E, K, Grey, W}},
      {"run-length grey",
       {.type = 11, .depth = 8, .pixels = {0x85, 0x40}},
       {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040}},
      {"16-bit grey with alpha",
       {.type = 3,
        .depth = 16,
        .descriptor = 0x28,
        .pixels = {0, 255, 132, 0, 255, 255, 0, 0, 0, 0, 0, 0}},
       {K, 0x00848484, W, 0x00000000, 0x00000000, 0x00000000},
       true},
      {"an id and a colour map before true-colour pixels are skipped",
       {.pixels = {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255},
        .map = {1, 2, 3, 4, 5, 6},
        .mapLength = 2,
        .mapBits = 24,
        .id = "abcd"},
       {G, B, W, W, K, R}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = test::Decode(TargaReader(), c.file.Write());
    // The cases all keep the default size of 3 by 2, so the expected lists always hold six pixels.
    ASSERT_EQ(p.width, 3u);
    ASSERT_EQ(p.height, 2u);
    EXPECT_EQ(test::ArgbPixels(p), c.want);
    EXPECT_EQ(p.alphaFromSource, c.alpha);
    // For colour-mapped files this is the size of the index, 8, not that of the map's entries.
    EXPECT_EQ(p.sourceBitsPerPixel, c.file.depth);
  }
}

TEST(TargaReader, RejectsCorruptFiles) {
  // Three by two pixels of three bytes make exactly 18, so dropping a single byte is enough to
  // leave the data short.
  const Bytes good = Tga{.pixels = Bytes(18, 7)}.Write();
  Bytes shortByOne = good;
  shortByOne.pop_back();
  // The run-length cases miss the six pixels in different ways: 0x83 supplies only four, 0x86 asks
  // for seven, and 0x05 announces six literal pixels but brings the bytes of one. The huge
  // pictures declare 16384 by 16384 pixels, about 805 million bytes at 24 bits, against 64 bytes
  // of data or two packets of 128 pixels.
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"header cut", Bytes(good.begin(), good.begin() + 17)},
      {"pixels one byte short", shortByOne},
      {"no image type", Tga{.type = 0, .pixels = Bytes(18)}.Write()},
      {"compressed types 32 and 33", Tga{.type = 32, .pixels = Bytes(18)}.Write()},
      {"12-bit true colour", Tga{.depth = 12, .pixels = Bytes(18)}.Write()},
      {"colour-mapped without a map", Tga{.type = 1, .depth = 8, .pixels = Bytes(6)}.Write()},
      {"map entries of 20 bits", Tga{.type = 1,
                                     .depth = 8,
                                     .pixels = Bytes(6),
                                     .map = Bytes(6),
                                     .mapLength = 2,
                                     .mapBits = 20}
                                     .Write()},
      {"map longer than the file",
       Tga{.type = 1, .depth = 8, .map = Bytes(6), .mapLength = 200, .mapBits = 24}.Write()},
      {"run-length data ends early", Tga{.type = 10, .pixels = {0x83, 0, 0, 0}}.Write()},
      {"run past the last pixel", Tga{.type = 10, .pixels = {0x86, 0, 0, 0}}.Write()},
      {"raw packet cut", Tga{.type = 10, .pixels = {0x05, 0, 0, 0}}.Write()},
      {"zero width", Tga{.pixels = Bytes(18), .width = 0}.Write()},
      {"huge raw picture", Tga{.pixels = Bytes(64), .width = 16384, .height = 16384}.Write()},
      {"huge run-length picture",
       Tga{.type = 10, .pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0}, .width = 16384, .height = 16384}
           .Write()},
  };
  for (const auto& c : cases) EXPECT_THROW(TargaReader().Read(c.data, {}), PictureError) << c.name;
}

TEST(TargaReader, MatchesImageMagick) {
  // Without the external tool the test counts as skipped, not as failed.
  if (!test::HaveConvert()) GTEST_SKIP() << "no " << test::kConvert;
  // ImageMagick keeps the stored row order and only notes the origin; -auto-orient applies it.
  test::ExpectDecodesLikeMagick(TargaReader(),
                                {{"", "tga"},
                                 {"-compress RLE", "tga"},
                                 {"-type Palette", "tga"},
                                 {"-type Palette -compress RLE", "tga"},
                                 {"-colorspace Gray", "tga"},
                                 {"-type Grayscale -compress RLE", "tga"},
                                 {"-alpha set -channel A -fx 'i/w' +channel", "tga"},
                                 {"-alpha set -channel A -fx 'j/h' +channel -compress RLE", "tga"},
                                 {"-define tga:image-origin=TopLeft", "tga"}},
                                "-auto-orient");
}

}  // namespace
}  // namespace velmora
