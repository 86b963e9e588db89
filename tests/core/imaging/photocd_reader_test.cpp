#include "imaging/photocd_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/picture_test_support.h"

namespace velmora {
namespace {

using test::Bytes;

constexpr std::size_t kBase = 0x30000, kRowPair = 768 * 3;

// An image pac whose Base image has luma `y` and chroma (c1, c2) everywhere, but for a white
// 2 x 2 block at the top left.
Bytes ImagePac(unsigned orientation, std::uint8_t y, std::uint8_t c1, std::uint8_t c2) {
  Bytes out(kBase + kRowPair * 256, 0);
  std::memcpy(out.data() + 0x800, "PCD_IPI", 7);
  out[0xE02] = static_cast<std::uint8_t>(orientation);
  for (std::size_t pair = 0; pair < 256; ++pair) {
    std::uint8_t* row = out.data() + kBase + pair * kRowPair;
    std::fill_n(row, 768 * 2, y);
    std::fill_n(row + 1536, 384, c1);
    std::fill_n(row + 1920, 384, c2);
  }
  out[kBase] = out[kBase + 1] = out[kBase + 768] = out[kBase + 769] = 255;
  return out;
}

TEST(PhotoCdReader, ConvertsPhotoYccAndTurnsUpright) {
  // Luma 100 with C2 20 above neutral: R = 1.3584 * 100 + 1.8215 * 20, G = 135.84 - 0.509 * 36.43,
  // B = 135.84, each then scaled by 255 / 346 (127, 86, 100).
  constexpr std::uint32_t kColour = 0xFF7F5664;
  // The corner block: luma 255 with the same chroma; only green stays inside the range.
  constexpr std::uint32_t W = 0xFFFFF2FF;
  struct Case {
    unsigned orientation;
    std::uint32_t width, height;
    std::uint32_t whiteX, whiteY;  // where the stored top-left corner ends up
  } cases[] = {
      {0, 768, 512, 0, 0},
      {1, 512, 768, 0, 767},
      {2, 768, 512, 767, 511},
      {3, 512, 768, 511, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    const DecodedPicture p = test::Decode(PhotoCdReader(), ImagePac(c.orientation, 100, 156, 157));
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    EXPECT_EQ(p.sourceBitsPerPixel, 24);
    EXPECT_EQ(test::Argb(p, c.whiteX, c.whiteY), W);
    EXPECT_EQ(test::Argb(p, c.width / 2, c.height / 2), kColour);
    EXPECT_EQ(test::Argb(p, c.width - 1 - c.whiteX, c.height - 1 - c.whiteY), kColour);
  }
}

// The conversion written plainly, pixel by pixel, each channel rounded with lround: the
// reader's must give the same bytes for any Base image and turn.
std::uint8_t PlainChannel(float v) {
  const float s = v * (255.0f / 346.0f);
  if (!(s > 0.0f)) return 0;
  if (s >= 254.5f) return 255;
  return static_cast<std::uint8_t>(std::lround(s));
}

// BGRA bytes.
Bytes PlainConversion(const Bytes& pac, unsigned turns) {
  constexpr std::uint32_t W = 768, H = 512;
  const std::uint8_t* base = pac.data() + kBase;
  const auto chroma = [&](std::size_t plane, std::uint32_t cx, std::uint32_t cy) {
    return unsigned{base[cy * kRowPair + 1536 + plane * 384 + cx]};
  };
  const std::uint32_t width = turns % 2 ? H : W;
  Bytes out(W * H * 4);
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      const std::uint32_t cx0 = x / 2, cx1 = std::min(cx0 + x % 2, W / 2 - 1);
      const std::uint32_t cy0 = y / 2, cy1 = std::min(cy0 + y % 2, H / 2 - 1);
      unsigned sum[2];
      for (std::size_t plane = 0; plane < 2; ++plane)
        sum[plane] = chroma(plane, cx0, cy0) + chroma(plane, cx1, cy0) + chroma(plane, cx0, cy1) +
                     chroma(plane, cx1, cy1);
      const float l = 1.3584f * static_cast<float>(base[(y / 2) * kRowPair + (y % 2) * W + x]);
      const float c1 = 2.2179f * (static_cast<float>(sum[0]) / 4.0f - 156.0f);
      const float c2 = 1.8215f * (static_cast<float>(sum[1]) / 4.0f - 137.0f);
      const float g1 = 0.194f * c1, g2 = 0.509f * c2;
      const std::uint32_t to[4][2] = {
          {x, y}, {y, W - 1 - x}, {W - 1 - x, H - 1 - y}, {H - 1 - y, x}};
      std::uint8_t* px = out.data() + (std::size_t{to[turns][1]} * width + to[turns][0]) * 4;
      px[0] = PlainChannel(l + c1);
      px[1] = PlainChannel(l - g1 - g2);
      px[2] = PlainChannel(l + c2);
      px[3] = 255;
    }
  }
  return out;
}

TEST(PhotoCdReader, ConversionMatchesThePlainFormula) {
  std::mt19937 random(7);
  constexpr std::uint8_t kEnds[] = {0, 1, 2, 127, 128, 253, 254, 255};
  // Uniform bytes, bytes mostly at the ends of the range (the clamps and the largest chroma
  // sums), and smooth ramps.
  for (int kind = 0; kind < 3; ++kind) {
    Bytes pac = ImagePac(0, 0, 0, 0);
    for (std::size_t i = kBase; i < pac.size(); ++i) {
      const std::uint32_t r = random();
      pac[i] = kind == 0   ? static_cast<std::uint8_t>(r)
               : kind == 1 ? (r % 4 ? kEnds[r / 4 % 8] : static_cast<std::uint8_t>(r >> 8))
                           : static_cast<std::uint8_t>(i / 7 + i % 768 / 3);
    }
    for (unsigned turns = 0; turns < 4; ++turns) {
      SCOPED_TRACE("pac " + std::to_string(kind) + ", turns " + std::to_string(turns));
      pac[0xE02] = static_cast<std::uint8_t>(turns | 0x80);  // the other bits are not the turn
      const DecodedPicture p = test::Decode(PhotoCdReader(), pac);
      const Bytes plain = PlainConversion(pac, turns);
      ASSERT_EQ(p.bgra.size(), plain.size());
      const auto [a, b] = std::mismatch(p.bgra.begin(), p.bgra.end(), plain.begin());
      ASSERT_TRUE(a == p.bgra.end())
          << "byte " << (a - p.bgra.begin()) << ": " << int{*a} << " for " << int{*b};
    }
  }
}

TEST(PhotoCdReader, RejectsCorruptFiles) {
  const Bytes good = ImagePac(0, 1, 2, 3);
  Bytes unsigned_ = good;
  unsigned_[0x800] = 'X';
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"no signature", unsigned_},
      {"before the Base image", Bytes(good.begin(), good.begin() + kBase)},
      {"Base image cut", Bytes(good.begin(), good.end() - 1)},
  };
  for (const auto& c : cases)
    EXPECT_THROW(PhotoCdReader().Read(c.data, {}), PictureError) << c.name;
}

// PhotoYCC's range of 0 to 346 is mapped linearly onto 0 to 255, as ImageMagick does.
TEST(PhotoCdReader, MatchesImageMagick) {
  if (!test::HaveConvert()) GTEST_SKIP() << "no " << test::kConvert;
  const test::MagickDir dir;
  for (const char* turn : {"", "-rotate 90"}) {
    SCOPED_TRACE(turn);
    const auto file = dir / "picture.pcd";
    ASSERT_TRUE(dir.Convert(std::string("rose: -resize 768x512! -blur 0x2 ") + turn + " '" +
                            file.string() + "'"));
    Bytes data = test::ReadFileBytes(file);
    const DecodedPicture ours = test::Decode(PhotoCdReader(), data);
    const Bytes theirs = dir.Rgba(file);
    test::ExpectSameAsMagick(ours, theirs, 3, false, turn);
    ASSERT_EQ(theirs.size(), ours.bgra.size());
    double sum = 0;
    for (std::size_t i = 0; i < theirs.size(); i += 4)
      for (int c = 0; c < 3; ++c) sum += std::abs(ours.bgra[i + 2 - c] - theirs[i + c]);
    EXPECT_LT(sum / (theirs.size() / 4 * 3), 4.0);
  }
}

}  // namespace
}  // namespace velmora
