/*
 * Builds small SGI files in memory from lists of channel values and checks what SgiReader makes of
 * them. The writer lays out the header, then either plain values or offset tables with run-length
 * rows, so each decoding case needs only its values and the ARGB pixels expected. The rejection
 * test starts from two valid files and patches or cuts single places in them, so the position of
 * each field matters. A last test compares the reader with ImageMagick where its convert tool is
 * present.
 */
#include "imaging/sgi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/picture_test_support.h"

namespace velmora {
namespace {

using test::Bytes;

struct Sgi {
  // Storage 0 writes the values verbatim and any other value takes the run-length path; bpc is the
  // number of bytes per value, 1 or 2.
  std::uint8_t storage = 0, bpc = 1;
  // Not derived from planes: a case must keep width times height equal to the length of each
  // plane, or EncodeRow reads outside it.
  std::uint16_t dimension = 3, width = 3, height = 2;
  std::vector<std::vector<unsigned>> planes{};  // per channel, rows from the bottom

  // Packet counts go through here as well as samples, so in a run-length file with bpc 2 the
  // counts and the closing zero take two bytes too.
  void PutValue(Bytes& out, unsigned v) const {
    if (bpc == 2)
      test::Put16BE(out, v);
    else
      out.push_back(static_cast<std::uint8_t>(v));
  }

  // Repeats for runs of two or more, copies otherwise; identical rows share their data.
  Bytes EncodeRow(const unsigned* row) const {
    Bytes out;
    for (unsigned x = 0; x < width;) {
      // The limit of 127 keeps the count within seven bits, because bit 0x80 marks a copy packet.
      unsigned n = 1;
      while (x + n < width && row[x + n] == row[x] && n < 127) ++n;
      // The row 5 5 5 becomes 03 05 00, while 1 2 3 becomes three copies of one value each, 81 01
      // 81 02 81 03 00.
      if (n >= 2) {
        PutValue(out, n);
        PutValue(out, row[x]);
      } else {
        PutValue(out, 0x81);
        PutValue(out, row[x]);
      }
      x += n;
    }
    PutValue(out, 0);
    return out;
  }

  Bytes Write() const {
    Bytes out;
    test::Put16BE(out, 474);
    out.push_back(storage);
    out.push_back(bpc);
    test::Put16BE(out, dimension);
    test::Put16BE(out, width);
    test::Put16BE(out, height);
    test::Put16BE(out, static_cast<unsigned>(planes.size()));
    // Pads the header with zeros to its fixed 512 bytes, which also leaves the colour map field at
    // offset 104 at zero until a rejection case sets it.
    out.resize(512);
    if (storage == 0) {
      for (const auto& plane : planes)
        for (unsigned v : plane) PutValue(out, v);
      return out;
    }
    const std::size_t rows = std::size_t{height} * planes.size();
    Bytes data;
    std::vector<std::uint32_t> starts, lengths;
    std::vector<std::pair<Bytes, std::uint32_t>> seen;
    // Each row of each channel has a four-byte start and a four-byte length, so one channel of two
    // rows puts its first data at 512 + 16 = 528.
    const std::uint32_t dataStart = static_cast<std::uint32_t>(512 + rows * 8);
    for (const auto& plane : planes)
      for (unsigned y = 0; y < height; ++y) {
        const Bytes row = EncodeRow(plane.data() + std::size_t{y} * width);
        auto it =
            std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == row; });
        if (it == seen.end()) {
          // The offset is taken before the row is appended, so it points at the row's first byte;
          // a later identical row reuses it and adds no data.
          it = seen.insert(it, {row, dataStart + static_cast<std::uint32_t>(data.size())});
          data.insert(data.end(), row.begin(), row.end());
        }
        starts.push_back(it->second);
        lengths.push_back(static_cast<std::uint32_t>(row.size()));
      }
    // All starts come before all lengths, both in the order channel by channel and, within a
    // channel, from the bottom row up.
    for (auto v : starts) test::Put32BE(out, v);
    for (auto v : lengths) test::Put32BE(out, v);
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
};

TEST(SgiReader, DecodesEveryVariant) {
  struct Case {
    const char* name;
    Sgi file;
    std::vector<std::uint32_t> want;  // top row first
    bool alpha;
    // Channels times bits per channel, counting at most four channels: 16-bit grey with alpha
    // gives 32, and so does the file with five 8-bit channels.
    int depth;
  } cases[] = {
      {"RGB, verbatim",
       {.planes = {{255, 0, 0, 9, 8, 7}, {0, 255, 0, 9, 8, 7}, {0, 0, 255, 9, 8, 7}}},
       {0xFF090909, 0xFF080808, 0xFF070707, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
       false,
       24},
      {"RGBA, run-length with shared rows",
       {.storage = 1,
        .planes =
            {{5, 5, 5, 5, 5, 5}, {1, 2, 3, 1, 2, 3}, {0, 0, 0, 0, 0, 0}, {255, 255, 128, 0, 0, 0}}},
       {0x00050100, 0x00050200, 0x00050300, 0xFF050100, 0xFF050200, 0x80050300},
       true,
       32},
      {"16-bit grey, verbatim",
       {.bpc = 2, .dimension = 2, .planes = {{0, 65535, 32896, 257, 514, 771}}},
       {0xFF010101, 0xFF020202, 0xFF030303, 0xFF000000, 0xFFFFFFFF, 0xFF808080},
       false,
       16},
      {"16-bit grey and alpha, run-length",
       {.storage = 1,
        .bpc = 2,
        .planes = {{65535, 65535, 65535, 0, 0, 0}, {65535, 0, 65535, 0, 0, 32896}}},
       {0x00000000, 0x00000000, 0x80000000, 0xFFFFFFFF, 0x00FFFFFF, 0xFFFFFFFF},
       true,
       32},
      {"one row",
       {.dimension = 1, .height = 1, .planes = {{10, 20, 30}}},
       {0xFF0A0A0A, 0xFF141414, 0xFF1E1E1E},
       false,
       8},
      {"a fifth channel is passed over",
       {.planes = {{1, 1, 1, 1, 1, 1},
                   {2, 2, 2, 2, 2, 2},
                   {3, 3, 3, 3, 3, 3},
                   {255, 255, 255, 255, 255, 255},
                   {9, 9, 9, 9, 9, 9}}},
       std::vector<std::uint32_t>(6, 0xFF010203),
       true,
       32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = test::Decode(SgiReader(), c.file.Write());
    ASSERT_EQ(p.width, c.file.width);
    ASSERT_EQ(p.height, c.file.height);
    EXPECT_EQ(test::ArgbPixels(p), c.want);
    EXPECT_EQ(p.alphaFromSource, c.alpha);
    EXPECT_EQ(p.sourceBitsPerPixel, c.depth);
  }
}

TEST(SgiReader, RejectsCorruptFiles) {
  const Sgi grey{.dimension = 2, .planes = {{1, 2, 3, 4, 5, 6}}};
  const Sgi rle{.storage = 1, .dimension = 2, .planes = {{1, 2, 3, 4, 5, 6}}};
  // Takes the file by value, so the valid original stays unchanged for the next case; it
  // overwrites bytes and never changes the length.
  auto with = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  const Bytes good = grey.Write(), goodRle = rle.Write();
  // The tables hold two starts at 512 and 516 and two lengths at 520 and 524, which is why cases
  // patch 512 for an offset and 520 for a length. Each row takes 7 bytes; with its length set to
  // 2, a copy of three values has only one byte left.
  const std::size_t firstRow = 512 + 2 * 8;  // after two starts and two lengths
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"not SGI", with(good, 0, {0x01, 0xDB})},
      {"header cut", Bytes(good.begin(), good.begin() + 511)},
      {"verbatim data cut", Bytes(good.begin(), good.end() - 1)},
      {"unknown storage", with(good, 2, {2})},
      {"3 bytes a channel", with(good, 3, {3})},
      {"dimension 4", with(good, 4, {0, 4})},
      {"no channels", with(good, 4, {0, 3, 0, 3, 0, 2, 0, 0})},
      {"colour map", with(good, 104, {0, 0, 0, 1})},
      {"offset table cut", Bytes(goodRle.begin(), goodRle.begin() + 520)},
      {"row past the end of the file", with(goodRle, 512, {0, 1, 0, 0})},
      {"row length below the width's need", with(goodRle, 520, {0, 0, 0, 1})},
      {"run past the end of a row", with(goodRle, firstRow, {0x05})},
      {"copy past the row's data", with(with(goodRle, 520, {0, 0, 0, 2}), firstRow, {0x83})},
      {"huge verbatim picture", with(good, 6, {0x40, 0, 0x40, 0})},
      {"huge run-length picture", with(goodRle, 6, {0x40, 0, 0x40, 0})},
  };
  for (const auto& c : cases) EXPECT_THROW(SgiReader().Read(c.data, {}), PictureError) << c.name;
}

TEST(SgiReader, MatchesImageMagick) {
  if (!test::HaveConvert()) GTEST_SKIP() << "no " << test::kConvert;
  // The alpha ramps run across with i/w and down with j/h, so mirrored columns or rows would show
  // up as differing alpha.
  test::ExpectDecodesLikeMagick(
      SgiReader(),
      {{"", "sgi"},
       {"-compress None", "sgi"},
       {"-depth 16 -compress None", "sgi"},
       {"-depth 16 -compress RLE", "sgi"},
       {"-colorspace Gray", "sgi"},
       {"-alpha set -channel A -fx 'i/w' +channel", "sgi"},
       {"-colorspace Gray -alpha set -channel A -fx 'j/h' +channel -compress None", "sgi"}});
}

}  // namespace
}  // namespace velmora
