// Photoshop reader: fixtures written here from the format description, a cross-check against
// ImageMagick's own decode of pictures it writes, and corrupt files.
#include "imaging/psd_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/reader_test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Pixel;
// Photoshop files hold their numbers high byte first, so the writer below uses the big-endian
// helpers throughout. The offsets poked in the corrupt-file test rely on that as well.
constexpr auto Put16 = test::Put16BE;
constexpr auto Put32 = test::Put32BE;

// Packs one row in the PackBits scheme by alternating repeats and literal stretches. A repeat of n
// bytes is stored as 257 - n and the byte, a literal stretch as its length minus one and the
// bytes. For {5, 5, 5, 7} the result is {254, 5, 0, 7}. An empty row gives empty output.
Bytes PackBits(const Bytes& row) {
  Bytes out;
  std::size_t i = 0;
  while (i < row.size()) {
    std::size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    // Pairs stay inside literals and a repeat starts at three. The literal loop below stops on the
    // same condition, so the two must change together.
    if (run >= 3) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // The stretch ends where three equal bytes begin, at 128 bytes or at the end of the row. It is
    // at least one byte long here, since three equal bytes at i would have been taken as a run
    // above; otherwise the length minus one would wrap to 255.
    std::size_t literal = 0;
    while (i + literal < row.size() && literal < 128 &&
           !(i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1] &&
             row[i + literal] == row[i + literal + 2]))
      ++literal;
    out.push_back(static_cast<std::uint8_t>(literal - 1));
    out.insert(out.end(), row.begin() + i, row.begin() + i + literal);
    i += literal;
  }
  return out;
}

// What WritePsd puts into a file. The tests fill it by position, so reordering the fields would
// silently change the fixtures. The palette, when given, is 256 reds, then 256 greens, then 256
// blues.
struct PsdSpec {
  std::uint16_t mode = 3;
  std::uint16_t depth = 8;
  std::uint32_t width = 1, height = 1;
  std::vector<Bytes> channels;  // each: height rows of packed samples, row after row
  bool rle = false;
  bool mergedAlpha = false;
  Bytes palette = {};
};

// Lays the sections out in file order: a 26-byte header, the palette, the resources, the layer
// section, the compression code and the samples. The values are written unchecked, so a spec that
// contradicts itself gives a malformed file.
Bytes WritePsd(const PsdSpec& s) {
  Bytes b = {'8', 'B', 'P', 'S'};
  Put16(b, 1);
  b.insert(b.end(), 6, 0);
  Put16(b, static_cast<unsigned>(s.channels.size()));
  // Height comes before width, at offsets 14 and 18, and RejectsCorruptFiles overwrites them
  // there.
  Put32(b, s.height);
  Put32(b, s.width);
  Put16(b, s.depth);
  Put16(b, s.mode);
  Put32(b, static_cast<std::uint32_t>(s.palette.size()));
  b.insert(b.end(), s.palette.begin(), s.palette.end());
  Put32(b, 0);  // resources
  if (s.mergedAlpha) {
    // The section holds 6 bytes: a 4-byte length of 2 and the 2-byte layer count. Both lengths
    // have to follow if anything is added here.
    Put32(b, 6);
    Put32(b, 2);
    Put16(b, 0xFFFF);  // -1 layers: the merged picture has transparency
  } else {
    Put32(b, 0);
  }
  Put16(b, s.rle ? 1 : 0);
  // Rows are rounded up to whole bytes, which matters for the one-bit mode: 10 pixels take (10 +
  // 7) / 8 = 2 bytes.
  const std::size_t rowBytes = (s.width * s.depth + 7) / 8;
  if (!s.rle) {
    for (const auto& ch : s.channels) b.insert(b.end(), ch.begin(), ch.end());
    return b;
  }
  std::vector<Bytes> packed;
  // Rows are packed one at a time, so no run crosses a row boundary. The order is channel by
  // channel, then top to bottom, and the length table and the data both follow it.
  for (const auto& ch : s.channels)
    for (std::uint32_t y = 0; y < s.height; ++y)
      packed.push_back(PackBits(Bytes(ch.begin() + y * rowBytes, ch.begin() + (y + 1) * rowBytes)));
  // The lengths of all rows of all channels come first, then the packed bytes. Merging the two
  // loops would break the layout.
  for (const auto& row : packed) Put16(b, static_cast<unsigned>(row.size()));
  for (const auto& row : packed) b.insert(b.end(), row.begin(), row.end());
  return b;
}

DecodedPicture Decode(const Bytes& file) { return PsdReader().Read(file, {}); }

TEST(PsdReader, DecodesEachModeAndDepth) {
  Bytes palette(768, 0);
  palette[5] = 0x11;        // red of index 5
  palette[256 + 5] = 0x22;  // green
  palette[512 + 5] = 0x33;  // blue
  // The expected values show the sample conventions. A set bit in bitmap mode is black. CMYK
  // stores 255 for no ink, so cyan 0 with black 128 gives red 0 and green and blue 0x80. In Lab,
  // 128 is the neutral value of the two colour axes. The 16-bit samples come down to 8 bits,
  // 0x1234 giving 0x12.
  struct Case {
    const char* name;
    PsdSpec spec;
    int bits;
    std::vector<std::string> want;  // pixels in reading order, RRGGBBAA
  } cases[] = {
      {"rgb8",
       {3, 8, 2, 1, {{0xFF, 0x10}, {0x80, 0x20}, {0x00, 0x30}}},
       24,
       {"ff8000ff", "102030ff"}},
      {"rgb8 alpha",
       {3, 8, 2, 1, {{1, 2}, {3, 4}, {5, 6}, {0x7F, 0}}, false, true},
       32,
       {"0103057f", "02040600"}},
      {"rgb8 extra channel kept opaque", {3, 8, 1, 1, {{1}, {2}, {3}, {0}}}, 24, {"010203ff"}},
      {"rgb16", {3, 16, 1, 1, {{0xFF, 0xFF}, {0x80, 0x00}, {0x00, 0x80}}}, 48, {"ff8000ff"}},
      {"grey8", {1, 8, 3, 1, {{0, 0x7F, 0xFF}}}, 8, {"000000ff", "7f7f7fff", "ffffffff"}},
      {"grey16", {1, 16, 1, 1, {{0x12, 0x34}}}, 16, {"121212ff"}},
      {"duotone as grey", {8, 8, 1, 1, {{0x40}}}, 8, {"404040ff"}},
      {"bitmap",
       {0, 1, 10, 1, {{0b10100000, 0b01000000}}},
       1,
       {"000000ff", "ffffffff", "000000ff", "ffffffff", "ffffffff", "ffffffff", "ffffffff",
        "ffffffff", "ffffffff", "000000ff"}},
      {"indexed", {2, 8, 2, 1, {{5, 0}}, false, false, palette}, 8, {"112233ff", "000000ff"}},
      {"cmyk",
       {4, 8, 2, 1, {{255, 0}, {255, 255}, {255, 255}, {255, 128}}},
       32,
       {"ffffffff", "008080ff"}},
      {"lab", {9, 8, 2, 1, {{255, 0}, {128, 128}, {128, 128}}}, 24, {"ffffffff", "000000ff"}},
  };
  for (auto& c : cases) {
    // The same picture goes through both storage forms and has to decode to the same pixels, so
    // each case covers the raw and the packed path.
    for (bool rle : {false, true}) {
      c.spec.rle = rle;
      const DecodedPicture p = Decode(WritePsd(c.spec));
      SCOPED_TRACE(std::string(c.name) + (rle ? " rle" : " raw"));
      ASSERT_EQ(p.width, c.spec.width);
      ASSERT_EQ(p.height, 1u);
      EXPECT_EQ(p.sourceBitsPerPixel, c.bits);
      // Transparency is expected to follow the layer count of -1 and not the number of channels.
      // The extra channel case has a fourth channel holding 0 and must still come out opaque at 24
      // bits.
      EXPECT_EQ(p.alphaFromSource, c.spec.mergedAlpha);
      for (std::uint32_t x = 0; x < c.spec.width; ++x)
        EXPECT_EQ(Pixel(p, x, 0), c.want[x]) << "pixel " << x;
    }
  }
}

TEST(PsdReader, ReadsRowsTopDownAndReportsProgress) {
  // 300 pixels exceed the limit of 128 per packet. The even row packs as repeats of 128, 128 and
  // 44, the ramp below it as literal stretches of the same lengths, so the decoder must join
  // packets within a row.
  PsdSpec s{1, 8, 300, 2, {Bytes(600, 9)}, true};
  // The ramp wraps at 256, which is why pixel 255 of the lower row is white and pixel 256 is
  // black.
  for (std::size_t x = 0; x < 300; ++x) s.channels[0][300 + x] = static_cast<std::uint8_t>(x);
  test::ProgressLog log;
  const DecodedPicture p = PsdReader().Read(WritePsd(s), log.Fn());
  EXPECT_EQ(Pixel(p, 299, 0), "090909ff");
  EXPECT_EQ(Pixel(p, 255, 1), "ffffffff");
  EXPECT_EQ(Pixel(p, 256, 1), "000000ff");
  EXPECT_TRUE(log.RanFromZeroTo100()) << log.Summary();
}

TEST(PsdReader, RejectsCorruptFiles) {
  // Each two-byte row is too short for a repeat and packs to 3 bytes. The file is therefore 40
  // bytes up to the table, 12 bytes of table and 18 of data.
  const Bytes good = WritePsd({3, 8, 2, 2, {Bytes(4, 1), Bytes(4, 2), Bytes(4, 3)}, true});
  ASSERT_NO_THROW(Decode(good));
  // Overwrites bytes in place and keeps the file length, so the other offsets stay valid and each
  // case differs from the good file in one field. The patch must fit inside the file.
  auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // Start of the row length table: the header, three empty sections of 4 bytes each and the
  // compression code, 40 in all. It holds only while the good file has no palette and no merged
  // alpha.
  const std::size_t table = 26 + 4 + 4 + 4 + 2;
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"signature", with(0, {'8', 'B', 'P', 'X'})},
      {"version", with(4, {0, 3})},
      {"no channels", with(12, {0, 0})},
      {"zero height", with(14, {0, 0, 0, 0})},
      {"too wide", with(18, {0, 1, 0, 0})},
      {"32-bit", with(22, {0, 32})},
      {"unknown mode", with(24, {0, 5})},
      {"bitmap at 8 bits", with(24, {0, 0})},
      {"indexed without palette", with(24, {0, 2})},
      {"huge resources", with(30, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"unknown compression", with(table - 2, {0, 9})},
      {"row shorter than any packing", with(table, {0, 1})},
      {"row past the end", with(table, {0x40, 0})},
      {"too few channels", with(12, {0, 2})},
  };
  for (const auto& c : cases) EXPECT_THROW(Decode(c.file), PictureError) << c.name;
  // Every shorter prefix, the empty one included, must be refused, so even the loss of the last
  // data byte may not go unnoticed.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(Decode(Bytes(good.begin(), good.begin() + n)), PictureError) << "cut at " << n;
}

// ImageMagick writes the pictures; its decode and ours must agree.
class PsdAgainstImageMagick : public ::testing::Test {
 protected:
  static constexpr const char* kConvert = "/usr/bin/convert";
  void SetUp() override {
    // A skip here leaves dir_ empty, which TearDown checks before it removes anything.
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("velmora_psd_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Runs convert through the shell and returns the contents of outName from dir_. The arguments
  // must name that same file as output. A failing command is recorded without ending the test, and
  // a file that can't be opened comes back empty.
  Bytes Run(const std::string& args, const std::string& outName) {
    const std::string command = std::string(kConvert) + " " + args + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir_ / outName, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(PsdAgainstImageMagick, AgreesOnGeneratedPictures) {
  struct Case {
    const char* name;
    const char* make;   // the picture, kept losslessly in ImageMagick's own format
    const char* write;  // options for writing it as Photoshop
    int tolerance;
  } cases[] = {
      {"rgb rle", "-seed 7 -size 61x37 plasma:fractal -depth 8", "-compress RLE", 1},
      {"rgb raw", "-size 61x37 gradient:red-blue -depth 8", "-compress None", 1},
      {"rgb 16-bit rle", "-size 40x20 gradient:yellow-navy -depth 16", "-compress RLE", 1},
      {"grey", "-size 33x17 gradient: -colorspace Gray -depth 8", "", 1},
      {"grey 16-bit", "-size 33x17 gradient: -colorspace Gray -depth 16", "-compress None", 1},
      {"indexed", "-seed 3 -size 30x20 plasma:fractal -depth 8 -colors 40 -type Palette", "", 1},
      {"cmyk", "-size 29x19 gradient:orange-teal -colorspace CMYK -depth 8", "", 2},
      {"cmyk 16-bit", "-size 29x19 gradient:orange-teal -colorspace CMYK -depth 16", "", 2},
      {"bitmap", "-size 41x13 pattern:checkerboard -monochrome -depth 1", "-depth 1", 0},
      {"rgb with alpha",
       "-size 30x9 gradient:red-blue -alpha set -channel A -fx i/30 +channel -depth 8", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = (dir_ / "source.miff").string();
    // The generated picture is saved once, and both the Photoshop file and the reference pixels
    // come from that copy, so the two start from the same source.
    Run(std::string(c.make) + " " + source, "source.miff");
    const Bytes file = Run(source + " " + c.write + " " + (dir_ / "in.psd").string(), "in.psd");
    ASSERT_FALSE(file.empty());
    const Bytes want =
        Run(source + " -colorspace sRGB -alpha on -depth 8 rgba:" + (dir_ / "out.rgba").string(),
            "out.rgba");
    const DecodedPicture p = Decode(file);
    ASSERT_EQ(want.size(), std::size_t{p.width} * p.height * 4);
    int worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < std::size_t{p.width} * p.height; ++i)
      for (int ch = 0; ch < 4; ++ch) {
        // Ours is in blue, green, red, alpha order and the reference in red, green, blue, alpha.
        // Channels 0, 1, 2 map to bytes 2, 1, 0 and alpha stays at 3.
        const int have = p.bgra[i * 4 + (ch == 3 ? 3 : 2 - ch)];
        const int diff = std::abs(have - want[i * 4 + ch]);
        // The strict comparison keeps the first pixel with the largest difference, and the failure
        // message turns its index back into x and y.
        if (diff > worst) worst = diff, worstAt = i;
      }
    EXPECT_LE(worst, c.tolerance) << "pixel " << worstAt << " have "
                                  << Pixel(p, worstAt % p.width, worstAt / p.width);
  }
}

}  // namespace
}  // namespace velmora
