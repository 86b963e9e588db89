// The n x n block shrink against block averages worked out directly, on every path.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/resample.h"

namespace velmora {
namespace {

enum class Fill { Random, AllWhite, Checker };

std::vector<std::uint8_t> Pixels(std::uint32_t w, std::uint32_t h, int bpp, Fill fill) {
  std::vector<std::uint8_t> bytes(std::size_t{w} * h * bpp);
  std::mt19937 random(w * 131 + h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < bpp; ++c) {
        std::uint8_t v = static_cast<std::uint8_t>(random());
        if (fill == Fill::AllWhite) v = 255;
        // 0 beside 255: every pair of them averages to a half, which rounds up.
        if (fill == Fill::Checker) v = (x + y + c) % 2 ? 255 : 0;
        // The last row and column at the extremes, where partial blocks end.
        if (fill == Fill::Random && (x + 1 == w || y + 1 == h)) v = (x + y) % 2 ? 255 : 0;
        bytes[(std::size_t{y} * w + x) * bpp + c] = v;
      }
  return bytes;
}

// Each block's mean, rounded half up; RGB comes out as BGRA with alpha 255.
std::vector<std::uint8_t> Expected(const std::vector<std::uint8_t>& in, std::uint32_t w,
                                   std::uint32_t h, int n, int bpp) {
  const std::uint32_t ow = (w + n - 1) / n, oh = (h + n - 1) / n;
  std::vector<std::uint8_t> out(std::size_t{ow} * oh * 4);
  for (std::uint32_t oy = 0; oy < oh; ++oy)
    for (std::uint32_t ox = 0; ox < ow; ++ox) {
      std::uint32_t sum[4] = {}, count = 0;
      for (std::uint32_t y = oy * n; y < std::min(h, (oy + 1) * n); ++y)
        for (std::uint32_t x = ox * n; x < std::min(w, (ox + 1) * n); ++x, ++count)
          for (int c = 0; c < bpp; ++c) sum[c] += in[(std::size_t{y} * w + x) * bpp + c];
      std::uint8_t* p = &out[(std::size_t{oy} * ow + ox) * 4];
      for (int c = 0; c < 4; ++c) {
        const int from = bpp == 3 ? (c == 3 ? -1 : 2 - c) : c;
        p[c] = from < 0 ? 255 : static_cast<std::uint8_t>((sum[from] + count / 2) / count);
      }
    }
  return out;
}

std::vector<std::uint8_t> Shrunk(const std::vector<std::uint8_t>& in, std::uint32_t w,
                                 std::uint32_t h, int n, int bpp, ResampleSimd simd) {
  BlockShrink shrink(w, n, bpp, simd);
  const std::uint32_t ow = shrink.Out(w);
  std::vector<std::uint8_t> out(std::size_t{ow} * shrink.Out(h) * 4);
  std::uint32_t row = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    shrink.Add(&in[std::size_t{y} * w * bpp]);
    if (shrink.Full() || y + 1 == h) shrink.Emit(&out[std::size_t{row++} * ow * 4]);
  }
  EXPECT_TRUE(shrink.Empty());
  return out;
}

TEST(BlockShrink, EveryPathGivesTheBlockAveragesAtOddSizes) {
  const ResampleSimd paths[] = {ResampleSimd::Portable, ResampleSimd::Sse2, ResampleSimd::Avx2};
  for (const int bpp : {3, 4})
    for (const int n : {2, 4, 8})
      for (const std::uint32_t w : {1u, 2u, 3u, 7u, 8u, 9u, 17u, 31u, 64u, 101u})
        for (const std::uint32_t h : {1u, 2u, 3u, 5u, 9u, 16u, 17u})
          for (const Fill fill : {Fill::Random, Fill::AllWhite, Fill::Checker}) {
            const auto in = Pixels(w, h, bpp, fill);
            const auto expected = Expected(in, w, h, n, bpp);
            for (const ResampleSimd simd : paths)
              ASSERT_EQ(Shrunk(in, w, h, n, bpp, simd), expected)
                  << bpp << " bytes, n " << n << ", " << w << " x " << h << ", fill "
                  << static_cast<int>(fill) << ", path " << static_cast<int>(simd);
          }
}

}  // namespace
}  // namespace velmora
