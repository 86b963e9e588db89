#include "imaging/photocd_convert.h"

#include <algorithm>

namespace velmora {
namespace {

// PhotoYCC holds colours brighter than reference white, up to about 346 on the 0..255 scale;
// the whole range is mapped onto 0..255 rather than clipped, as viewers show it.
constexpr float kExtendedRange = 346.0f;

// lround(v * 255 / 346) clamped to 0..255; s + 0.5 is exact in double, so flooring it rounds
// halves away from zero as lround does.
std::uint8_t Clamp8(float v) {
  const float s = v * (255.0f / kExtendedRange);
  if (!(s > 0.0f)) return 0;
  if (s >= 254.5f) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(s) + 0.5));
}

// The conversion's terms for each luma value and each sum of four chroma samples, so that a
// pixel costs three look-ups and three roundings.
struct YccTerms {
  float luma[256];
  float chroma1[1021], chroma2[1021], green1[1021], green2[1021];
  YccTerms() {
    for (int v = 0; v < 256; ++v) luma[v] = 1.3584f * static_cast<float>(v);
    for (int sum = 0; sum < 1021; ++sum) {
      const float c = static_cast<float>(sum) / 4.0f;
      chroma1[sum] = 2.2179f * (c - 156.0f);
      chroma2[sum] = 1.8215f * (c - 137.0f);
      green1[sum] = 0.194f * chroma1[sum];
      green2[sum] = 0.509f * chroma2[sum];
    }
  }
};

}  // namespace

void ConvertPhotoCdRows(const std::uint8_t* base, unsigned turns, std::uint8_t* out,
                        std::uint32_t outWidth, std::uint32_t firstRow, std::uint32_t endRow) {
  static const YccTerms terms;
  constexpr std::uint32_t W = kPhotoCdBaseWidth, H = kPhotoCdBaseHeight;
  // Where stored pixel (x, y) lands: origin + x * across + y * down, in pixels.
  const std::ptrdiff_t width = outWidth;
  std::ptrdiff_t origin = 0, across = 1, down = width;
  switch (turns & 3) {
    case 1:  // (y, W - 1 - x)
      origin = std::ptrdiff_t{W - 1} * width, across = -width, down = 1;
      break;
    case 2:  // (W - 1 - x, H - 1 - y)
      origin = std::ptrdiff_t{H - 1} * width + (W - 1), across = -1, down = -width;
      break;
    case 3:  // (H - 1 - y, x)
      origin = H - 1, across = width, down = -1;
      break;
  }
  for (std::uint32_t y = firstRow; y < endRow; ++y) {
    const std::uint8_t* luma = base + (y / 2) * kPhotoCdRowPairBytes + (y % 2) * W;
    // Chroma sits at every other pixel of every other row; odd rows and columns average the
    // neighbours.
    const std::uint32_t cy0 = y / 2, cy1 = std::min(cy0 + (y % 2), H / 2 - 1);
    const std::uint8_t* c1a = base + cy0 * kPhotoCdRowPairBytes + 2 * W;
    const std::uint8_t* c1b = base + cy1 * kPhotoCdRowPairBytes + 2 * W;
    const std::uint8_t* c2a = c1a + W / 2;
    const std::uint8_t* c2b = c1b + W / 2;
    std::ptrdiff_t at = origin + std::ptrdiff_t{y} * down;
    for (std::uint32_t x = 0; x < W; ++x, at += across) {
      const std::uint32_t cx0 = x / 2, cx1 = std::min(cx0 + (x % 2), W / 2 - 1);
      const unsigned s1 = c1a[cx0] + c1a[cx1] + c1b[cx0] + c1b[cx1];
      const unsigned s2 = c2a[cx0] + c2a[cx1] + c2b[cx0] + c2b[cx1];
      const float l = terms.luma[luma[x]];
      std::uint8_t* px = out + at * 4;
      px[0] = Clamp8(l + terms.chroma1[s1]);
      px[1] = Clamp8(l - terms.green1[s1] - terms.green2[s2]);
      px[2] = Clamp8(l + terms.chroma2[s2]);
      px[3] = 255;
    }
  }
}

}  // namespace velmora
