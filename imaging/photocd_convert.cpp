#include "imaging/photocd_convert.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are stored as one word");

// PhotoYCC holds colours brighter than reference white, up to about 346 on the 0..255 scale;
// the whole range is mapped onto 0..255 rather than clipped, as viewers show it.
constexpr float kExtendedRange = 346.0f;
constexpr float kScale = 255.0f / kExtendedRange;

// lround(s) clamped to 0..255, for |s| < 2^31. s - t is exact (both are floats within a factor
// of two of each other, or t is 0), so this rounds halves away from zero as lround does; below 0
// it may be off, which the clamp hides. Branch-free, so that the row loop vectorises.
inline std::uint32_t Round8(float s) {
  const int t = static_cast<int>(s);
  const int r = t + (s - static_cast<float>(t) >= 0.5f ? 1 : 0);
  return static_cast<std::uint32_t>(std::clamp(r, 0, 255));
}

// The conversion's terms for each luma value and each sum of four chroma samples.
struct YccTerms {
  float luma[256];
  struct Chroma {
    float toOwn;    // C1's term in blue, C2's in red
    float toGreen;  // its term taken from green
  } c1[1021], c2[1021];
  YccTerms() {
    for (int v = 0; v < 256; ++v) luma[v] = 1.3584f * static_cast<float>(v);
    for (int sum = 0; sum < 1021; ++sum) {
      const float c = static_cast<float>(sum) / 4.0f;
      c1[sum].toOwn = 2.2179f * (c - 156.0f);
      c2[sum].toOwn = 1.8215f * (c - 137.0f);
      c1[sum].toGreen = 0.194f * c1[sum].toOwn;
      c2[sum].toGreen = 0.509f * c2[sum].toOwn;
    }
  }
};

// Chroma sits at every other pixel of every other row, so a pixel takes the sum of the four
// samples around it: each one twice or four times where the pixel sits on a sample's row or
// column, the last row and column repeated.
void ChromaSums(const std::uint8_t* a, const std::uint8_t* b, std::uint16_t* sums) {
  constexpr std::uint32_t half = kPhotoCdBaseWidth / 2;
  unsigned next = a[0] + b[0];
  for (std::uint32_t k = 0; k < half; ++k) {
    const unsigned here = next;
    next = k + 1 < half ? a[k + 1] + b[k + 1] : here;
    sums[2 * k] = static_cast<std::uint16_t>(2 * here);
    sums[2 * k + 1] = static_cast<std::uint16_t>(here + next);
  }
}

// Stored row y as opaque BGRA pixels.
void ConvertRow(const std::uint8_t* base, std::uint32_t y, const YccTerms& terms,
                std::uint32_t* row) {
  constexpr std::uint32_t W = kPhotoCdBaseWidth, H = kPhotoCdBaseHeight;
  const std::uint8_t* luma = base + (y / 2) * kPhotoCdRowPairBytes + (y % 2) * W;
  const std::uint32_t cy0 = y / 2, cy1 = std::min(cy0 + (y % 2), H / 2 - 1);
  const std::uint8_t* c1a = base + cy0 * kPhotoCdRowPairBytes + 2 * W;
  const std::uint8_t* c1b = base + cy1 * kPhotoCdRowPairBytes + 2 * W;
  std::uint16_t s1[W], s2[W];
  ChromaSums(c1a, c1b, s1);
  ChromaSums(c1a + W / 2, c1b + W / 2, s2);
  // The channels before scaling, then scaled and rounded a whole row at a time.
  float blue[W], green[W], red[W];
  for (std::uint32_t x = 0; x < W; ++x) {
    const float l = terms.luma[luma[x]];
    const YccTerms::Chroma c1 = terms.c1[s1[x]], c2 = terms.c2[s2[x]];
    blue[x] = l + c1.toOwn;
    green[x] = l - c1.toGreen - c2.toGreen;
    red[x] = l + c2.toOwn;
  }
  for (std::uint32_t x = 0; x < W; ++x)
    row[x] = Round8(blue[x] * kScale) | Round8(green[x] * kScale) << 8 |
             Round8(red[x] * kScale) << 16 | 0xFF000000u;
}

}  // namespace

void ConvertPhotoCdRows(std::span<const std::uint8_t, kPhotoCdBaseBytes> base, unsigned turns,
                        std::span<std::uint8_t, kPhotoCdBasePixels * 4> out, std::uint32_t firstRow,
                        std::uint32_t endRow) {
  static const YccTerms terms;
  constexpr std::uint32_t W = kPhotoCdBaseWidth, H = kPhotoCdBaseHeight;
  endRow = std::min(endRow, H);
  // Where stored pixel (x, y) lands: origin + x * across + y * down, in pixels.
  const std::ptrdiff_t width = turns % 2 == 1 ? H : W;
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
  // Turned a quarter, a stored row becomes a column: rows go out a few at a time, so that each
  // pass over the picture fills whole runs of its rows.
  constexpr std::uint32_t kGroup = 8;
  std::uint32_t rows[kGroup][W];
  std::uint8_t* const pixels = out.data();
  for (std::uint32_t y0 = firstRow; y0 < endRow; y0 += kGroup) {
    const std::uint32_t n = std::min(kGroup, endRow - y0);
    for (std::uint32_t k = 0; k < n; ++k) ConvertRow(base.data(), y0 + k, terms, rows[k]);
    const std::ptrdiff_t first = origin + std::ptrdiff_t{y0} * down;
    if (across == 1) {
      for (std::uint32_t k = 0; k < n; ++k)
        std::memcpy(pixels + (first + k * down) * 4, rows[k], sizeof rows[k]);
    } else if (across == -1) {
      for (std::uint32_t k = 0; k < n; ++k)
        for (std::uint32_t x = 0; x < W; ++x)
          std::memcpy(pixels + (first + k * down - x) * 4, &rows[k][x], 4);
    } else {
      for (std::uint32_t x = 0; x < W; ++x)
        for (std::uint32_t k = 0; k < n; ++k)
          std::memcpy(pixels + (first + x * across + k * down) * 4, &rows[k][x], 4);
    }
  }
}

}  // namespace velmora
