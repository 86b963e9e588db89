// A TIFF drawn at half its size or less is copied from the codec band by band and shrunk as the
// rows come; its pixels are those of the whole frame shrunk afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/codec_readers.h"
#include "imaging/resample.h"

namespace velmora {
namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  std::memcpy(&b[at], &v, 2);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  std::memcpy(&b[at], &v, 4);
}

// An uncompressed 8-bit RGB or RGBA (unassociated alpha) TIFF in strips of 16 rows, with a
// pattern that differs in every channel of neighbouring pixels.
std::vector<std::uint8_t> StripedTiff(std::uint32_t w, std::uint32_t h, std::uint16_t samples) {
  constexpr std::uint32_t kRowsPerStrip = 16;
  const std::uint32_t strips = (h + kRowsPerStrip - 1) / kRowsPerStrip;
  const std::uint16_t entries = samples == 4 ? 11 : 10;
  const std::size_t ifd = 8, bits = ifd + 2 + entries * 12 + 4, offsets = bits + 8,
                    counts = offsets + strips * 4, pixels = counts + strips * 4;
  const std::size_t rowBytes = std::size_t{w} * samples;
  std::vector<std::uint8_t> b(pixels + rowBytes * h);
  b[0] = b[1] = 'I';
  Put16(b, 2, 42);
  Put32(b, 4, static_cast<std::uint32_t>(ifd));
  Put16(b, ifd, entries);
  std::size_t e = ifd + 2;
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t v) {
    Put16(b, e, tag);
    Put16(b, e + 2, type);
    Put32(b, e + 4, count);
    if (type == 3 && count == 1)
      Put16(b, e + 8, static_cast<std::uint16_t>(v));
    else
      Put32(b, e + 8, v);
    e += 12;
  };
  entry(256, 4, 1, w);
  entry(257, 4, 1, h);
  entry(258, 3, samples, static_cast<std::uint32_t>(bits));
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, strips,
        strips == 1 ? static_cast<std::uint32_t>(pixels) : static_cast<std::uint32_t>(offsets));
  entry(277, 3, 1, samples);
  entry(278, 4, 1, kRowsPerStrip);
  entry(
      279, 4, strips,
      strips == 1 ? static_cast<std::uint32_t>(rowBytes * h) : static_cast<std::uint32_t>(counts));
  entry(284, 3, 1, 1);
  if (samples == 4) entry(338, 3, 1, 2);
  for (int s = 0; s < samples; ++s) Put16(b, bits + s * 2, 8);
  for (std::uint32_t s = 0; s < strips; ++s) {
    const std::uint32_t rows = std::min(kRowsPerStrip, h - s * kRowsPerStrip);
    Put32(b, offsets + s * 4, static_cast<std::uint32_t>(pixels + rowBytes * s * kRowsPerStrip));
    Put32(b, counts + s * 4, static_cast<std::uint32_t>(rowBytes * rows));
  }
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < samples; ++c)
        b[pixels + y * rowBytes + x * samples + c] =
            static_cast<std::uint8_t>((x * (7 + c * 2) + y * (13 - c) + (x * y) % 251) & 0xFF);
  return b;
}

std::vector<std::uint8_t> ShrinkWhole(const DecodedPicture& whole, int n) {
  BlockShrink shrink(whole.width, n, 4, ResampleSimd::Portable);
  const std::uint32_t ow = shrink.Out(whole.width);
  std::vector<std::uint8_t> out(std::size_t{ow} * shrink.Out(whole.height) * 4);
  std::uint32_t row = 0;
  for (std::uint32_t y = 0; y < whole.height; ++y) {
    shrink.Add(&whole.bgra[std::size_t{y} * whole.width * 4]);
    if (shrink.Full() || y + 1 == whole.height) shrink.Emit(&out[std::size_t{row++} * ow * 4]);
  }
  return out;
}

TEST(WicTiffShrink, BandsGiveTheWholeFrameShrunk) {
  // Odd sides: partial blocks at the right and bottom, a last band of a few rows.
  constexpr std::uint32_t kWidth = 2001, kHeight = 1037;
  for (const std::uint16_t samples : {3, 4}) {
    const std::vector<std::uint8_t> file = StripedTiff(kWidth, kHeight, samples);
    const DecodedPicture whole = TiffReader().Read(file, nullptr);
    ASSERT_EQ(whole.width, kWidth);
    ASSERT_EQ(whole.fullSize.width, 0u);
    for (const int n : {2, 4, 8}) {
      int lastPercent = -1;
      const DecodedPicture shrunk = TiffReader().ReadForSize(
          file, [&](std::uint8_t percent) { lastPercent = percent; },
          [&](PictureSize full) {
            return PictureSize{full.width / n, full.height / n};
          });
      EXPECT_EQ(shrunk.fullSize, (PictureSize{kWidth, kHeight})) << n;
      EXPECT_EQ(shrunk.width, (kWidth + n - 1) / n);
      EXPECT_EQ(shrunk.height, (kHeight + n - 1) / n);
      EXPECT_TRUE(std::ranges::equal(shrunk.bgra, ShrinkWhole(whole, n)))
          << samples << " samples, n " << n;
      EXPECT_EQ(lastPercent, 100);
    }
  }
}

// Drawn at more than half the size, the frame is decoded whole as before.
TEST(WicTiffShrink, LargerDrawsDecodeTheWholeFrame) {
  const std::vector<std::uint8_t> file = StripedTiff(101, 67, 3);
  const DecodedPicture picture = TiffReader().ReadForSize(file, nullptr, [](PictureSize full) {
    return PictureSize{full.width / 2 + 1, full.height};
  });
  EXPECT_EQ(picture.width, 101u);
  EXPECT_EQ(picture.fullSize.width, 0u);
}

}  // namespace
}  // namespace velmora
