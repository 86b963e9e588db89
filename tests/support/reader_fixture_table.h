// One table of small picture files (tests/data/readers) that both builds' readers must decode
// alike: the Linux codecs natively, the Windows Imaging Component under Wine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/codec_readers.h"
#include "imaging/optional_codec_readers.h"
#include "imaging/picture_formats.h"

namespace velmora::fixtures {

struct ReaderFixture {
  const char* file;
  const PictureReader& (*reader)();
  std::uint32_t width, height;
  struct Probe {
    std::uint32_t x, y;
    std::uint32_t argb;  // straight alpha, as the reader gives it
  };
  std::vector<Probe> probes;
  int tolerance;  // per channel, for the lossy files
};

inline constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                               kWhite = 0xFFFFFFFF;
// Probes at the middles of a picture's four quadrants.
inline std::vector<ReaderFixture::Probe> Quadrants(std::uint32_t w, std::uint32_t h,
                                                   std::uint32_t topLeft, std::uint32_t topRight,
                                                   std::uint32_t bottomLeft,
                                                   std::uint32_t bottomRight) {
  return {{w / 4, h / 4, topLeft},
          {w * 3 / 4, h / 4, topRight},
          {w / 4, h * 3 / 4, bottomLeft},
          {w * 3 / 4, h * 3 / 4, bottomRight}};
}

inline const std::vector<ReaderFixture>& ReaderFixtures() {
  static const std::vector<ReaderFixture> table = {
      {"baseline.jpg", JpegReader, 16, 8, {{2, 4, 0xFFFF0000}, {13, 4, 0xFF0000FF}}, 6},
      {"progressive.jpg", JpegReader, 16, 8, {{2, 4, 0xFFFF0000}, {13, 4, 0xFF0000FF}}, 6},
      {"grey.jpg", JpegReader, 16, 16, {{8, 8, 0xFF7F7F7F}}, 3},
      {"rgba.png", PngReader, 2, 2, {{0, 0, 0x8000FF00}, {1, 1, 0x8000FF00}}, 1},
      {"palette.png", PngReader, 3, 2, {{0, 0, 0xFFFFA500}, {2, 1, 0xFFFFA500}}, 0},
      {"tiny.gif", GifReader, 1, 1, {{0, 0, 0xFFFF0000}}, 0},
      // A 65535 x 65535 screen around a 1 x 1 frame: the screen is dropped, the frame stays.
      {"huge_screen.gif", GifReader, 1, 1, {{0, 0, 0xFFFF0000}}, 0},
      {"rgb.tif", TiffReader, 4, 4, {{0, 0, 0xFF336699}, {3, 3, 0xFF336699}}, 0},
      {"grey.tif", TiffReader, 5, 3, {{4, 2, 0xFF4D4D4D}}, 1},
      // Stored 32 x 16 as red, green over blue, white, with an Exif orientation of 1..8: shown
      // upright, its quadrants go where the orientation says (make_oriented.py).
      {"oriented_1.jpg", JpegReader, 32, 16, Quadrants(32, 16, kRed, kGreen, kBlue, kWhite), 6},
      {"oriented_2.jpg", JpegReader, 32, 16, Quadrants(32, 16, kGreen, kRed, kWhite, kBlue), 6},
      {"oriented_3.jpg", JpegReader, 32, 16, Quadrants(32, 16, kWhite, kBlue, kGreen, kRed), 6},
      {"oriented_4.jpg", JpegReader, 32, 16, Quadrants(32, 16, kBlue, kWhite, kRed, kGreen), 6},
      {"oriented_5.jpg", JpegReader, 16, 32, Quadrants(16, 32, kRed, kBlue, kGreen, kWhite), 6},
      {"oriented_6.jpg", JpegReader, 16, 32, Quadrants(16, 32, kBlue, kRed, kWhite, kGreen), 6},
      {"oriented_7.jpg", JpegReader, 16, 32, Quadrants(16, 32, kWhite, kGreen, kBlue, kRed), 6},
      {"oriented_8.jpg", JpegReader, 16, 32, Quadrants(16, 32, kGreen, kWhite, kRed, kBlue), 6},
      {"oriented_6.tif", TiffReader, 16, 32, Quadrants(16, 32, kBlue, kRed, kWhite, kGreen), 0},
      {"oriented_3_grey.tif", TiffReader, 32, 16,
       Quadrants(32, 16, 0xFFFFFFFF, 0xFF191919, 0xFF999999, 0xFF4C4C4C), 0},
      {"lossless.webp", WebpReader, 4, 2, {{0, 0, 0xFFFF0000}, {3, 1, 0x8000FF00}}, 1},
      {"lossy.webp", WebpReader, 16, 8, {{2, 4, 0xFFFF0000}, {13, 4, 0xFF0000FF}}, 8},
  };
  return table;
}

inline std::vector<std::uint8_t> ReadFixtureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes every file of the table from `folder` and checks its size and probes. Given the
// system's decoder extensions, a file of a format they lack must be refused instead.
inline void CheckReaderFixtures(const std::string& folder,
                                const std::vector<std::string>* systemDecoders = nullptr) {
  for (const auto& f : ReaderFixtures()) {
    SCOPED_TRACE(f.file);
    const auto bytes = ReadFixtureFile(folder + "/" + f.file);
    ASSERT_FALSE(bytes.empty());
    DecodedPicture picture;
    if (systemDecoders && DecoderMissing(f.file, *systemDecoders)) {
      EXPECT_THROW(f.reader().Read(bytes, nullptr), PictureError) << "no decoder, yet it read";
      continue;
    }
    try {
      picture = f.reader().Read(bytes, nullptr);
    } catch (const PictureError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    ASSERT_EQ(picture.width, f.width);
    ASSERT_EQ(picture.height, f.height);
    for (const auto& p : f.probes) {
      const std::uint8_t* px = picture.bgra.data() + (std::size_t{p.y} * f.width + p.x) * 4;
      const std::uint32_t have = std::uint32_t{px[3]} << 24 | std::uint32_t{px[2]} << 16 |
                                 std::uint32_t{px[1]} << 8 | px[0];
      for (int shift = 0; shift < 32; shift += 8)
        EXPECT_LE(std::abs(static_cast<int>((have >> shift) & 0xFF) -
                           static_cast<int>((p.argb >> shift) & 0xFF)),
                  f.tolerance)
            << "at " << p.x << "," << p.y << std::hex << " have " << have << " want " << p.argb;
    }
  }
}

}  // namespace velmora::fixtures
