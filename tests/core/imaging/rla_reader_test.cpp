// Alias/Wavefront reader: fixtures written here from the format description, and corrupt files.
#include "imaging/rla_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/reader_test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Pixel;

// Overwrites two bytes in place, high byte first, unlike Put16, which appends. Both positions must
// already exist in b.
void Set16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
constexpr auto Put16 = test::Put16BE;

// Runs for repeated bytes, literals otherwise.
Bytes Encode(const Bytes& in) {
  // A run of n bytes is stored as n - 1 and the byte, so 128 is the longest that fits. {7, 7, 7,
  // 4} becomes {2, 7, 255, 4}. Bytes without repeats double in size.
  Bytes out;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(run - 1));
      out.push_back(in[i]);
    } else {
      out.push_back(0xFF);  // one literal byte
      out.push_back(in[i]);
    }
    i += run;
  }
  return out;
}

// The number of channels in each row of samples has to equal colourChannels plus matteChannels,
// since the header is written from the counts and the data from samples.
struct RlaSpec {
  unsigned width = 1, height = 1;
  unsigned bits = 8, matteBits = 8;
  unsigned colourChannels = 3, matteChannels = 0;
  bool oldHeader = false;  // no bit counts, as before they were added
  // samples[row from the bottom][channel][x], colour channels first, then mattes
  std::vector<std::vector<std::vector<unsigned>>> samples = {};
};

// Writes a 740-byte header, a table with one 4-byte offset per scan line, and the lines
// themselves. Header bytes not set here stay zero.
Bytes WriteRla(const RlaSpec& s) {
  Bytes b(740, 0);
  Set16(b, 8, 10);  // active window 10.. (any origin)
  // Window edges are inclusive, hence the minus one: a width of 2 gives 10 and 11.
  Set16(b, 10, 10 + s.width - 1);
  Set16(b, 12, 0);
  Set16(b, 14, s.height - 1);
  Set16(b, 0, 10);
  Set16(b, 2, 10 + s.width - 1);
  Set16(b, 6, s.height - 1);
  Set16(b, 18, s.bits > 8 ? 1 : 0);
  Set16(b, 20, s.colourChannels);
  Set16(b, 22, s.matteChannels);
  // With an old header the bit counts also stay zero, and the test expects such a file to be read
  // as 8 bits per channel.
  Set16(b, 26, s.oldHeader ? 0 : 0xFFFE);
  if (!s.oldHeader) {
    Set16(b, 658, s.bits);
    Set16(b, 660, s.matteBits > 8 ? 1 : 0);
    Set16(b, 662, s.matteBits);
  }
  std::vector<Bytes> lines;
  for (const auto& row : s.samples) {
    Bytes line;
    for (std::size_t ch = 0; ch < row.size(); ++ch) {
      // Samples above 8 bits are split into planes: the high bytes of the whole row, then the low
      // bytes, coded as one stream. The 10-bit value 512 is stored as 2 and 0.
      const bool wide = (ch < s.colourChannels ? s.bits : s.matteBits) > 8;
      Bytes plain;
      for (unsigned v : row[ch]) plain.push_back(static_cast<std::uint8_t>(wide ? v >> 8 : v));
      if (wide)
        for (unsigned v : row[ch]) plain.push_back(static_cast<std::uint8_t>(v));
      const Bytes coded = Encode(plain);
      // Each channel is led by its coded length. It has two bytes, so a coded row must stay below
      // 65536 bytes.
      Put16(line, static_cast<unsigned>(coded.size()));
      line.insert(line.end(), coded.begin(), coded.end());
    }
    lines.push_back(line);
  }
  // Offsets count from the start of the file. With two lines the first begins at 740 + 8 = 748,
  // where RejectsCorruptFiles alters a channel length.
  std::size_t at = b.size() + 4 * lines.size();
  for (const auto& line : lines) {
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<std::uint8_t>(at >> shift));
    at += line.size();
  }
  for (const auto& line : lines) b.insert(b.end(), line.begin(), line.end());
  return b;
}

TEST(RlaReader, DecodesChannelsDepthsAndMatte) {
  // The bit total counts every stored channel: the auxiliary case gives 5 x 8 = 40 though its
  // fourth colour is not shown. 10-bit samples are scaled to the full range, 512 of 1023 becoming
  // 0x80.
  struct Case {
    const char* name;
    RlaSpec spec;
    int bits;
    bool alpha;
    std::vector<std::string> topRow;  // RRGGBBAA
  } cases[] = {
      {"rgb8",
       {2, 1, 8, 8, 3, 0, false, {{{255, 1}, {128, 2}, {0, 3}}}},
       24,
       false,
       {"ff8000ff", "010203ff"}},
      {"rgb8 matte",
       {2, 1, 8, 8, 3, 1, false, {{{9, 9}, {8, 8}, {7, 7}, {0x80, 0}}}},
       32,
       true,
       {"09080780", "09080700"}},
      {"rgb16 matte16",
       {1, 1, 16, 16, 3, 1, false, {{{0xFFFF}, {0x8080}, {0x0101}, {0x4000}}}},
       64,
       true,
       {"ff800140"}},
      {"10-bit", {1, 1, 10, 8, 3, 0, false, {{{1023}, {512}, {0}}}}, 30, false, {"ff8000ff"}},
      {"grey", {2, 1, 8, 8, 1, 0, false, {{{0x33, 0xCC}}}}, 8, false, {"333333ff", "ccccccff"}},
      {"old header", {1, 1, 0, 0, 3, 1, true, {{{1}, {2}, {3}, {4}}}}, 32, true, {"01020304"}},
      {"auxiliary colour channel skipped",
       {1, 1, 8, 8, 4, 1, false, {{{1}, {2}, {3}, {99}, {5}}}},
       40,
       true,
       {"01020305"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = RlaReader().Read(WriteRla(c.spec), {});
    ASSERT_EQ(p.width, c.spec.width);
    EXPECT_EQ(p.sourceBitsPerPixel, c.bits);
    EXPECT_EQ(p.alphaFromSource, c.alpha);
    for (std::uint32_t x = 0; x < p.width; ++x) EXPECT_EQ(Pixel(p, x, 0), c.topRow[x]);
  }
}

TEST(RlaReader, FirstScanLineIsTheBottomRowAndRunsRepeat) {
  RlaSpec s{200, 2, 8, 8, 1, 0};
  // The 0x11 line is stored first and must appear at y = 1. Its 200 equal bytes exceed one run and
  // are split into 128 and 72.
  s.samples = {{std::vector<unsigned>(200, 0x11)}, {std::vector<unsigned>(200, 0x22)}};
  // The last pixel ends the run early, so a run that is one too long or too short would show at x
  // = 199.
  s.samples[1][0][199] = 0x99;
  test::ProgressLog log;
  const DecodedPicture p = RlaReader().Read(WriteRla(s), log.Fn());
  EXPECT_EQ(Pixel(p, 0, 1), "111111ff");
  EXPECT_EQ(Pixel(p, 0, 0), "222222ff");
  EXPECT_EQ(Pixel(p, 199, 0), "999999ff");
  EXPECT_TRUE(log.RanFromZeroTo100()) << log.Summary();
}

TEST(RlaReader, RejectsCorruptFiles) {
  RlaSpec s{3, 2, 8, 8, 3, 1};
  s.samples.assign(2, std::vector<std::vector<unsigned>>(4, {1, 2, 3}));
  const Bytes good = WriteRla(s);
  ASSERT_NO_THROW(RlaReader().Read(good, {}));
  auto with = [&](std::size_t at, unsigned v) {
    Bytes b = good;
    Set16(b, at, v);
    return b;
  };
  // Copies the first table entry over the second, so both lines start at 748. Each offset is valid
  // alone, and only comparing them reveals the overlap.
  auto sameLineTwice = [&] {
    Bytes b = good;
    std::copy(b.begin() + 740, b.begin() + 744, b.begin() + 744);
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"short header", Bytes(good.begin(), good.begin() + 739)},
      {"inverted window", with(10, 5)},
      {"too wide", with(10, 0x7FFF)},
      {"no colour channels", with(20, 0)},
      {"float channels", with(18, 4)},
      {"32-bit channels", with(658, 32)},
      {"offset outside the file", with(740, 0x7FFF)},
      {"lines sharing bytes", sameLineTwice()},
      {"channel longer than the file", with(748, 0x7000)},
  };
  for (const auto& c : cases) EXPECT_THROW(RlaReader().Read(c.file, {}), PictureError) << c.name;
  // The last stored line runs to the end of the file, so even a cut of one byte damages a channel
  // and must be refused.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(RlaReader().Read(Bytes(good.begin(), good.begin() + n), {}), PictureError)
        << "cut at " << n;
}

}  // namespace
}  // namespace velmora
