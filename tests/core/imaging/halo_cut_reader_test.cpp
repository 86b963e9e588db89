/*
 * Builds Halo CUT pictures and their separate palette files in memory, then compares the decoded
 * pixels with values worked out by hand. Cut and HaloPalette write the bytes. The tests pass them
 * straight to the decoder, or store them in a fake file system and load them through TPicture,
 * which has to find the palette by itself. A palette that is absent, unreadable or of another
 * format must give a grey picture, while damage in the picture data must throw PictureError.
 */
#include "imaging/halo_cut_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/bitmap32.h"
#include "imaging/picture.h"
#include "platform/fake/fake_platform.h"
#include "support/picture_test_support.h"

namespace velmora {
namespace {

using test::Bytes;

// Header, then each line as its byte count and its runs.
Bytes Cut(std::uint16_t width, std::uint16_t height, const std::vector<Bytes>& lines) {
  // The byte count is taken from the line as given and nothing is checked against width or height,
  // so a test can pass runs that overshoot or lines that do not end.
  Bytes out;
  test::Put16LE(out, width);
  test::Put16LE(out, height);
  test::Put16LE(out, 0);
  for (const auto& line : lines) {
    test::Put16LE(out, static_cast<unsigned>(line.size()));
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

// Components are raw palette values from 0 to the `most` given to HaloPalette, not yet scaled to
// 255.
struct Colour {
  unsigned r, g, b;
};

// 40-byte header, then 16-bit triples in 512-byte blocks that no triple straddles.
Bytes HaloPalette(const std::vector<Colour>& colours, unsigned most = 63) {
  Bytes out = {'A', 'H'};
  test::Put16LE(out, 0xE3);
  test::Put16LE(out, 0);
  out.push_back(0x0A);
  out.push_back(0);
  test::Put16LE(out, 0);
  test::Put16LE(out, 0);
  // This is the highest index, not the number of entries, so colours must not be empty or the
  // subtraction wraps.
  test::Put16LE(out, static_cast<unsigned>(colours.size() - 1));
  for (int i = 0; i < 3; ++i) test::Put16LE(out, most);
  const char* signature = "Dr. Halo";
  out.insert(out.end(), signature, signature + 8);
  out.resize(40);
  for (const auto& c : colours) {
    // After the 40-byte header, 78 entries fill the first block up to byte 508. The next six bytes
    // would cross 512, so four bytes of padding put entry 78 at offset 512.
    if (out.size() % 512 + 6 > 512) out.resize(out.size() + 512 - out.size() % 512);
    test::Put16LE(out, c.r);
    test::Put16LE(out, c.g);
    test::Put16LE(out, c.b);
  }
  return out;
}

const Bytes kPicture = Cut(4, 2, {{0x03, 1, 2, 3, 0x81, 4, 0x00}, {0x84, 5, 0x80}});

TEST(HaloCutReader, TakesColoursFromThePaletteFile) {
  // The header states a maximum of 63, so values scale by 255 / 63: entry 5 turns 21, 42, 63 into
  // 85, 170, 255, which is 0xFF55AAFF.
  const Bytes palette =
      HaloPalette({{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 63}, {21, 42, 63}});
  test::ProgressLog progress;
  const DecodedPicture p = DecodeHaloCut(kPicture, palette, progress.Fn());
  EXPECT_EQ(test::ArgbPixels(p),
            (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF55AAFF,
                                        0xFF55AAFF, 0xFF55AAFF, 0xFF55AAFF}));
  EXPECT_EQ(p.sourceBitsPerPixel, 8);
  EXPECT_TRUE(progress.RanFromZeroTo100()) << "have " << progress.Summary();
}

TEST(HaloCutReader, ReadsPaletteEntriesPastTheFirstBlock) {
  // With a maximum of 255 the values pass through unscaled. Entry 77 is the last before the
  // padding, so reading on without skipping it would spoil entry 78 only.
  std::vector<Colour> colours(256, {0, 0, 0});
  colours[77] = {255, 0, 0};
  colours[78] = {0, 255, 0};  // the first entry of the second block
  const DecodedPicture p =
      DecodeHaloCut(Cut(2, 1, {{0x02, 77, 78, 0}}), HaloPalette(colours, 255), {});
  EXPECT_EQ(test::ArgbPixels(p), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00}));
}

TEST(HaloCutReader, LoadingAFileTakesThePaletteBesideIt) {
  const Bytes palette =
      HaloPalette({{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 63}, {21, 42, 63}});
  auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
  struct Case {
    const char* what;
    bool palettePresent, paletteReadable;
    std::uint32_t firstPixel;
  } cases[] = {
      {"palette beside", true, true, 0xFFFF0000},
      {"no palette", false, true, 0xFF333333},
      {"palette locked", true, false, 0xFF333333},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem files;
    // The folder name has a dot too, so a palette name made by cutting the path at its first dot
    // would miss the file.
    files.Put("C:\\p.q\\sun.cut", text(kPicture));
    if (c.palettePresent) files.Put("C:\\p.q\\SUN.PAL", text(palette));
    // The palette still exists here but reading it fails, and that must not stop the picture
    // itself from loading.
    if (!c.paletteReadable) files.failRead.insert(FakeFileSystem::Fold("C:\\p.q\\sun.pal"));
    TPicture picture;
    picture.LoadFromFile(files, "C:\\p.q\\sun.cut");
    TBitmap32 bitmap;
    AssignPicture(bitmap, picture);
    ASSERT_EQ(bitmap.Width(), 4);
    std::uint32_t first;
    std::memcpy(&first, bitmap.ScanLine(0), 4);
    EXPECT_EQ(first, c.firstPixel);
  }
}

TEST(HaloCutReader, ShowsGreyWithoutAUsablePalette) {
  // Grey is stretched so that the highest index used becomes white: with 5 as the highest, each
  // step is 255 / 5 = 51, so index 1 gives 0x33.
  const std::vector<std::uint32_t> grey = {0xFF333333, 0xFF666666, 0xFF999999, 0xFFCCCCCC,
                                           0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(test::ArgbPixels(test::Decode(HaloCutReader(), kPicture)), grey);
  const Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'P', 'A', 'L', ' '};
  EXPECT_EQ(test::ArgbPixels(DecodeHaloCut(kPicture, riff, {})), grey);
  // A line that ends without its end code leaves the rest of the line at index 0.
  EXPECT_EQ(test::ArgbPixels(test::Decode(HaloCutReader(), Cut(3, 1, {{0x81, 7}}))),
            (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFF000000}));
}

TEST(HaloCutReader, RejectsCorruptFiles) {
  // Most cases break one rule of the line data: a run of four in a line of three pixels, a copy of
  // three bytes with two left, or a byte count of three with two bytes remaining. The huge picture
  // claims 2^28 pixels but brings a single line.
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"header cut", {4, 0, 2, 0, 0}},
      {"zero width", Cut(0, 1, {{0}})},
      {"fewer lines than the height", Cut(4, 3, {{0x84, 1, 0}, {0x84, 1, 0}})},
      {"line count past the end", Bytes(kPicture.begin(), kPicture.end() - 1)},
      {"run past the end of the line", Cut(3, 1, {{0x84, 1, 0}})},
      {"copy past the line's bytes", Cut(3, 1, {{0x03, 1, 2}})},
      {"huge picture", Cut(16384, 16384, {{0xFF, 1, 0}})},
  };
  for (const auto& c : cases)
    EXPECT_THROW(HaloCutReader().Read(c.data, {}), PictureError) << c.name;
}

}  // namespace
}  // namespace velmora
