/*
 * Decodes small portable bitmap, graymap and pixmap files built in memory and compares their
 * pixels and source depth with values worked out by hand. A second table holds damaged or
 * oversized files, which must all raise PictureError. The last test sets the reader against
 * ImageMagick and is skipped where that tool is not installed. The first two tables build their
 * files through one helper that joins a text header to raw bytes.
 */
#include "imaging/pnm_reader.h"

#include <gtest/gtest.h>

#include "support/picture_test_support.h"

namespace velmora {
namespace {

using test::Bytes;

// Opaque colours with alpha in the top byte, the form in which test::ArgbPixels returns the
// pixels.
constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF,
                        K = 0xFF000000;

// Raw bytes are passed apart from the header so that they may include zeros, which would end a
// string literal. The header must bring its own closing white space; a case below leaves it out on
// purpose.
Bytes Text(const std::string& header, const Bytes& raw = {}) {
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), raw.begin(), raw.end());
  return out;
}

// In bitmaps a 1 is black. P4 pads its rows to whole bytes: 0x5F starts with 010, giving white,
// black, white, and its other five bits are ignored although set. Samples are scaled to 255 and
// rounded: 7 of 15 gives 119 (0x77), and 500 of 1000 gives 127.5, which becomes 0x80. Samples of
// two bytes have the high byte first, so 0x03E8 is 1000.
TEST(PnmReader, DecodesEveryVariant) {
  struct Case {
    const char* name;
    Bytes file;
    std::vector<std::uint32_t> want;
    // Follows the kind of file and whether its maximum needs two bytes: a maximum of 15 still
    // counts as 8 bits, while 1000 in a colour file gives 3 * 16 = 48.
    int depth;
  } cases[] = {
      {"P1 with a comment and bits run together",
       Text("P1\n# made by hand\n3 2\n0 1 0\n101"),
       {W, K, W, K, W, K},
       1},
      {"P4 with padding bits", Text("P4 3 2\n", {0x5F, 0xA0}), {W, K, W, K, W, K}, 1},
      {"P2 with maximum 15 and comments between numbers",
       Text("P2\n3 2 # size\n15\n0 15 7\n1 2#x\n 3"),
       {K, W, 0xFF777777, 0xFF111111, 0xFF222222, 0xFF333333},
       8},
      {"P3", Text("P3 2 1 255 255 0 0\n0 0 255\n"), {R, B}, 24},
      {"P3 samples above the maximum count as the maximum", Text("P3 1 1 255 300 0 0"), {R}, 24},
      {"P5", Text("P5 3 1 255\n", {0, 128, 255}), {K, 0xFF808080, W}, 8},
      {"P5 with 16-bit samples",
       Text("P5 3 1 65535\n", {0, 0, 0x80, 0x80, 0xFF, 0xFF}),
       {K, 0xFF808080, W},
       16},
      {"P6, a second picture after it is ignored",
       Text("P6\n2 1\n255\n", {255, 0, 0, 0, 255, 0, 'P', '6'}),
       {R, G},
       24},
      {"P6 with maximum 1000",
       Text("P6 2 1 1000\n", {0x03, 0xE8, 0, 0, 0, 0, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4}),
       {R, 0xFF808080},
       48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = test::Decode(PnmReader(), c.file);
    EXPECT_EQ(test::ArgbPixels(p), c.want);
    EXPECT_EQ(p.sourceBitsPerPixel, c.depth);
  }
}

// The cut files miss their end by a single byte or sample: P6 at 2 by 1 needs 6 bytes and has 5,
// the 16-bit P5 needs 4 and has 3. The huge ones declare 16384 by 16384 pixels with next to no
// data behind them.
TEST(PnmReader, RejectsCorruptFiles) {
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"P7", Text("P7 1 1 255\n", {0})},
      {"not a number", Text("P2 a 1 255 0")},
      {"no height", Text("P2 1")},
      {"zero width", Text("P5 0 1 255\n")},
      {"maximum 0", Text("P5 1 1 0\n", {0})},
      {"maximum over 65535", Text("P5 1 1 65536\n", {0, 0})},
      {"width over the limit", Text("P5 99999999999 1 255\n", {0})},
      {"no white space before raw pixels", Text("P5 1 1 255")},
      {"raw pixels cut", Text("P6 2 1 255\n", {1, 2, 3, 4, 5})},
      {"16-bit pixels cut", Text("P5 2 1 65535\n", {1, 2, 3})},
      {"bad bit", Text("P1 2 1 0 2")},
      {"plain samples cut", Text("P2 2 1 255 7")},
      {"huge raw picture", Text("P5 16384 16384 255\n", Bytes(100))},
      {"huge plain picture", Text("P1 16384 16384 0 1 0 1")},
  };
  // Checks the type of the error alone, so a case may fail at any stage of reading.
  for (const auto& c : cases) EXPECT_THROW(PnmReader().Read(c.data, {}), PictureError) << c.name;
}

// The option -compress None makes ImageMagick write the plain text forms, and without it the raw
// ones, so the list covers both kinds for all three extensions.
TEST(PnmReader, MatchesImageMagick) {
  if (!test::HaveConvert()) GTEST_SKIP() << "no " << test::kConvert;
  // ImageMagick truncates 16-bit grey to 8 bits where we round: one step apart.
  test::ExpectDecodesLikeMagick(PnmReader(), {{"", "pbm"},
                                              {"-compress None", "pbm"},
                                              {"", "pgm"},
                                              {"-compress None", "pgm"},
                                              {"-depth 16", "pgm", 1},
                                              {"", "ppm"},
                                              {"-compress None", "ppm"},
                                              {"-depth 16", "ppm"},
                                              {"-depth 16 -compress None", "ppm"}});
}

}  // namespace
}  // namespace velmora
