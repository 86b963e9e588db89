/*
 * Writes small PCX files from a description of header, scan lines and palettes, and checks that
 * the reader returns the expected ARGB pixels and source depth. Pcx holds the decoded line bytes
 * and Write encodes them, so a case states its picture plainly and both directions are exercised.
 * Planar and the ramp helpers supply bit planes and palettes whose expected colours can be
 * computed. Damaged or contradictory headers must throw PictureError, and where ImageMagick is
 * installed its files serve as a second opinion.
 */
#include "imaging/pcx_reader.h"

#include <gtest/gtest.h>

#include "support/picture_test_support.h"

namespace velmora {
namespace {

using test::Bytes;

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF,
                        K = 0xFF000000;

// The defaults describe a 4 x 2 picture of 8 bits in one plane, which needs eight bytes of lines.
// Cases override fields with designated initializers, so these must be named in the order declared
// here. Write does not check that the fields agree, which lets the corrupt cases use it too.
struct Pcx {
  std::uint8_t version = 5, encoding = 1, bits = 8, planes = 1;
  std::uint16_t xMin = 0, width = 4, height = 2, bytesPerLine = 4;
  Bytes headerPalette{};  // up to 16 RGB triples
  Bytes lines{};          // the decoded scan lines, planes one after the other
  Bytes trailingPalette{};

  Bytes Write() const {
    Bytes out{0x0A, version, encoding, bits};
    test::Put16LE(out, xMin);
    test::Put16LE(out, 0);
    // The edges are inclusive: a left edge of 10 and a width of 4 store 13 as the right edge.
    test::Put16LE(out, xMin + width - 1);
    test::Put16LE(out, height - 1);
    test::Put16LE(out, 72);
    test::Put16LE(out, 72);
    Bytes palette = headerPalette;
    // The palette field is always 16 triples, so shorter palettes are padded with black. It runs
    // from byte 16 to 63, which places planes at 65 and bytesPerLine at 66.
    palette.resize(48);
    out.insert(out.end(), palette.begin(), palette.end());
    out.push_back(0);
    out.push_back(planes);
    test::Put16LE(out, bytesPerLine);
    test::Put16LE(out, 1);
    out.resize(128);
    // Values other than 0 take the run coding below, so the case with encoding 2 has sound data
    // and only its encoding byte is unknown.
    if (encoding == 0) {
      out.insert(out.end(), lines.begin(), lines.end());
    } else {
      // Runs of up to 63 over the whole stream, so some run on into the next line.
      for (std::size_t i = 0; i < lines.size();) {
        std::size_t n = 1;
        while (i + n < lines.size() && lines[i + n] == lines[i] && n < 63) ++n;
        // A byte with both top bits set would be read as a run count, so even a single one needs a
        // count in front: 255 alone becomes C1 FF, while 7 alone stays 07. The count has six bits,
        // hence the limit of 63.
        if (n > 1 || lines[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | n));
        out.push_back(lines[i]);
        i += n;
      }
    }
    if (!trailingPalette.empty()) {
      // This marker byte comes directly before the 768 palette bytes at the end of the file.
      out.push_back(0x0C);
      out.insert(out.end(), trailingPalette.begin(), trailingPalette.end());
    }
    return out;
  }
};

// Planes of 1-bit indices for one line of 4 pixels, bytesPerLine 1.
Bytes Planar(std::initializer_list<unsigned> indices, unsigned planes) {
  // Bit p of an index goes to plane p, with the leftmost pixel in the top bit. Index 5 at x = 1
  // sets 0x40 in planes 0 and 2. One byte per plane holds at most eight pixels.
  Bytes out(planes, 0);
  unsigned x = 0;
  for (unsigned index : indices) {
    for (unsigned p = 0; p < planes; ++p)
      if ((index >> p) & 1) out[p] |= static_cast<std::uint8_t>(0x80 >> x);
    ++x;
  }
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes RampPalette() {  // entry i = (i, 255 - i, i / 2)
  Bytes out;
  for (unsigned i = 0; i < 256; ++i)
    out.insert(out.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
  return out;
}

// The ARGB value expected for entry i of RampPalette. Ramp(200) is 0xFFC83764, with three
// different channels, so swapped channels would show.
std::uint32_t Ramp(unsigned i) { return 0xFF000000 | (i << 16) | ((255 - i) << 8) | (i / 2); }

TEST(PcxReader, DecodesEveryVariant) {
  Bytes egaRamp;  // entry i = (16 i, 255 - 16 i, i)
  for (unsigned i = 0; i < 16; ++i)
    egaRamp.insert(egaRamp.end(),
                   {std::uint8_t(16 * i), std::uint8_t(255 - 16 * i), std::uint8_t(i)});
  // Gives the ARGB value of egaRamp's entry i, so ega(5) is 0xFF50AF05.
  auto ega = [](unsigned i) { return 0xFF000000 | (16 * i << 16) | ((255 - 16 * i) << 8) | i; };
  // Padding holds values that would show if used: in the 1-bit case 0x50 gives K W K W and the
  // 0xFF after it must be skipped, as must the nines in the 24-bit case. In the 2-bit case 0x1B
  // splits into 0, 1, 2, 3. The four 255s of the trailing palette case form one run across the
  // line end. The version 3 case brings a header palette that must be ignored.
  struct Case {
    const char* name;
    Pcx file;
    std::vector<std::uint32_t> want;
    int depth;
  } cases[] = {
      {"1-bit with padded lines",
       {.bits = 1, .bytesPerLine = 2, .lines = {0xA0, 0x00, 0x50, 0xFF}},
       {W, K, W, K, K, W, K, W},
       1},
      {"2-bit with the header palette",
       {.bits = 2,
        .bytesPerLine = 2,
        .headerPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255},
        .lines = {0x1B, 0, 0xE4, 0}},
       {R, G, B, W, W, B, G, R},
       2},
      {"4 planes of 1 bit with the header palette",
       {.bits = 1,
        .planes = 4,
        .bytesPerLine = 1,
        .headerPalette = egaRamp,
        .lines = Concat({Planar({0, 5, 10, 15}, 4), Planar({1, 2, 4, 8}, 4)})},
       {ega(0), ega(5), ega(10), ega(15), ega(1), ega(2), ega(4), ega(8)},
       4},
      {"version 3 planes take the default EGA colours",
       {.version = 3,
        .bits = 1,
        .planes = 4,
        .bytesPerLine = 1,
        .headerPalette = egaRamp,
        .lines = Concat({Planar({0, 9, 12, 15}, 4), Planar({1, 2, 4, 7}, 4)})},
       {K, 0xFF5555FF, 0xFFFF5555, W, 0xFF0000AA, 0xFF00AA00, 0xFFAA0000, 0xFFAAAAAA},
       4},
      {"3 planes of 1 bit, left edge not at 0",
       {.bits = 1,
        .planes = 3,
        .xMin = 10,
        .bytesPerLine = 1,
        .headerPalette = egaRamp,
        .lines = Concat({Planar({0, 3, 5, 7}, 3), Planar({7, 6, 1, 2}, 3)})},
       {ega(0), ega(3), ega(5), ega(7), ega(7), ega(6), ega(1), ega(2)},
       3},
      {"4-bit packed",
       {.bits = 4, .bytesPerLine = 2, .headerPalette = egaRamp, .lines = {0x05, 0xAF, 0x12, 0x48}},
       {ega(0), ega(5), ega(10), ega(15), ega(1), ega(2), ega(4), ega(8)},
       4},
      {"8-bit with the trailing palette",
       {.lines = {0, 1, 200, 255, 255, 255, 255, 7}, .trailingPalette = RampPalette()},
       {Ramp(0), Ramp(1), Ramp(200), Ramp(255), Ramp(255), Ramp(255), Ramp(255), Ramp(7)},
       8},
      {"8-bit without a palette is grey",
       {.lines = {0, 1, 200, 255, 0, 0, 0, 0}},
       {K, 0xFF010101, 0xFFC8C8C8, W, K, K, K, K},
       8},
      {"24-bit in three planes with a padded line",
       {.planes = 3, .width = 3, .bytesPerLine = 4, .lines = {255, 0, 0,   9, 0,   255, 0,  9,
                                                              0,   0, 255, 9, 255, 0,   10, 0,
                                                              255, 0, 20,  0, 255, 0,   30, 0}},
       {R, G, B, W, K, 0xFF0A141E},
       24},
      {"32-bit in four planes, not encoded",
       {.encoding = 0,
        .planes = 4,
        .width = 2,
        .height = 1,
        .bytesPerLine = 2,
        .lines = {255, 0, 0, 255, 0, 0, 0x80, 0xFF}},
       {0x80FF0000, 0xFF00FF00},
       32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = test::Decode(PcxReader(), c.file.Write());
    // Wrong dimensions end the test here, before pixel lists of different shapes are compared.
    ASSERT_EQ(p.width, c.file.width);
    ASSERT_EQ(p.height, c.file.height);
    EXPECT_EQ(test::ArgbPixels(p), c.want);
    EXPECT_EQ(p.sourceBitsPerPixel, c.depth);
  }
}

TEST(PcxReader, RejectsCorruptFiles) {
  // Eight equal bytes encode as one run, C8 01, after the 128-byte header. Dropping the last byte
  // below therefore leaves a count without its value.
  const Bytes good = Pcx{.lines = Bytes(8, 1)}.Write();
  Bytes wrongMaker = good;
  wrongMaker[0] = 0x0B;
  Bytes cut = good;
  cut.resize(cut.size() - 1);
  Bytes inverted = good;
  // Byte 8 is the low byte of the right edge and byte 4 that of the left edge, so the picture
  // would run from 5 to 0.
  inverted[8] = 0;  // xMax below xMin
  inverted[4] = 5;
  // Apart from the cut and patched files, each case has one field at odds with the rest: four
  // 8-bit pixels do not fit in 3 bytes per line, and 8 bits is accepted with one, three or four
  // planes but not two. The huge picture claims 2^28 pixels with only 100 bytes of lines behind
  // them.
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"header cut", Bytes(good.begin(), good.begin() + 100)},
      {"not made by ZSoft", wrongMaker},
      {"data cut", cut},
      {"right edge left of the left edge", inverted},
      {"unknown encoding", Pcx{.encoding = 2, .lines = Bytes(8)}.Write()},
      {"lines too short for the width", Pcx{.bytesPerLine = 3, .lines = Bytes(6)}.Write()},
      {"no bytes per line", Pcx{.bytesPerLine = 0}.Write()},
      {"8 bits in two planes", Pcx{.planes = 2, .lines = Bytes(16)}.Write()},
      {"3 bits", Pcx{.bits = 3, .lines = Bytes(8)}.Write()},
      {"huge picture",
       Pcx{.width = 16384, .height = 16384, .bytesPerLine = 16384, .lines = Bytes(100, 0)}.Write()},
  };
  for (const auto& c : cases) EXPECT_THROW(PcxReader().Read(c.data, {}), PictureError) << c.name;
}

TEST(PcxReader, MatchesImageMagick) {
  if (!test::HaveConvert()) GTEST_SKIP() << "no " << test::kConvert;
  // The options vary the kind of picture, from palette and 16 colours to grey. The last gives an
  // alpha that rises from 0 at the left edge towards opaque at the right.
  test::ExpectDecodesLikeMagick(PcxReader(), {{"", "pcx"},
                                              {"-type Palette", "pcx"},
                                              {"-colors 16", "pcx"},
                                              {"-colorspace Gray", "pcx"},
                                              {"-alpha set -channel A -fx 'i/w' +channel", "pcx"}});
}

}  // namespace
}  // namespace velmora
