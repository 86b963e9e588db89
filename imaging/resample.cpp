#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMORA_RESAMPLE_SSE2 1
#endif

namespace velmora {
namespace {

// Weights are 14-bit fixed point; the intermediate row keeps 7 bits below the byte, so a sum of
// products stays below 2^31 in both passes and fits pmaddwd's signed 16-bit inputs.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kRowFractionBits = 7;
constexpr int kFinalShift = kWeightBits + kRowFractionBits;
// Wider windows (shrinking by more than 60 or so) take the portable vertical pass.
constexpr int kMaxSimdTaps = 256;

double SplineKernel(double x) {
  x = std::fabs(x);
  if (x < 1) return 2.0 / 3.0 - x * x + x * x * x / 2;
  if (x < 2) {
    const double t = 2 - x;
    return t * t * t / 6;
  }
  return 0;
}

double LinearKernel(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

// The weights of one axis for `count` consecutive destination pixels. Every window is `taps`
// source pixels wide, shifted where needed to stay inside the source, so the passes need no
// bounds checks; unused places weigh 0.
struct AxisTable {
  int count = 0;
  int taps = 0;
  std::vector<int> start;
  std::vector<std::int16_t> weights;  // count * taps; each window sums to kWeightOne
};

// Destination pixel d of the rectangle (0 = its first) has its centre at (d + 0.5) * scale in
// source coordinates, where source pixel i covers [i, i + 1).
AxisTable MakeAxisTable(int sourceSize, std::int64_t rectSize, std::int64_t firstOffset, int count,
                        TStretchFilter filter) {
  AxisTable table;
  table.count = count;
  table.start.resize(count);
  const double scale = static_cast<double>(sourceSize) / static_cast<double>(rectSize);

  if (filter == TStretchFilter::Nearest) {
    table.taps = 1;
    table.weights.assign(count, kWeightOne);
    for (int j = 0; j < count; ++j) {
      const double center = (static_cast<double>(firstOffset + j) + 0.5) * scale;
      table.start[j] = std::clamp(static_cast<int>(std::floor(center)), 0, sourceSize - 1);
    }
    return table;
  }

  const bool spline = filter == TStretchFilter::Spline;
  const double widen = std::max(1.0, scale);
  const double radius = (spline ? 2.0 : 1.0) * widen;
  auto window = [&](int j, int& lo, int& hi) {
    const double center = (static_cast<double>(firstOffset + j) + 0.5) * scale;
    lo = static_cast<int>(std::max(0.0, std::floor(center - radius)));
    hi = static_cast<int>(std::min(static_cast<double>(sourceSize), std::ceil(center + radius)));
    if (hi <= lo) hi = std::min(lo + 1, sourceSize), lo = hi - 1;
    return center;
  };
  int taps = 1;
  for (int j = 0; j < count; ++j) {
    int lo, hi;
    window(j, lo, hi);
    taps = std::max(taps, hi - lo);
  }
  table.taps = taps;
  table.weights.assign(static_cast<std::size_t>(count) * taps, 0);
  std::vector<double> w(taps);
  for (int j = 0; j < count; ++j) {
    int lo, hi;
    const double center = window(j, lo, hi);
    double sum = 0;
    for (int i = lo; i < hi; ++i) {
      const double x = (i + 0.5 - center) / widen;
      w[i - lo] = spline ? SplineKernel(x) : LinearKernel(x);
      sum += w[i - lo];
    }
    const int start = std::min(lo, sourceSize - taps);
    table.start[j] = start;
    std::int16_t* out = &table.weights[static_cast<std::size_t>(j) * taps + (lo - start)];
    if (sum <= 0) {  // cannot happen with these kernels; keep the nearest pixel then
      out[std::clamp(static_cast<int>(center) - lo, 0, hi - lo - 1)] = kWeightOne;
      continue;
    }
    // Rounding the running total keeps the sum exact and every weight non-negative.
    double running = 0;
    int given = 0;
    for (int i = 0; i < hi - lo; ++i) {
      running += w[i];
      const int upTo =
          i + 1 == hi - lo ? kWeightOne : static_cast<int>(std::lround(running / sum * kWeightOne));
      out[i] = static_cast<std::int16_t>(upTo - given);
      given = upTo;
    }
  }
  return table;
}

// One row of the intermediate image: source columns [0, bytes / 4) of the window, each channel
// the weighted sum of `taps` source rows, scaled by 2^kRowFractionBits.
template <bool kSimd>
void VerticalPass(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
                  std::size_t bytes, std::int16_t* out) {
  std::size_t x = 0;
#ifdef VELMORA_RESAMPLE_SSE2
  if constexpr (kSimd) {
    // Taps go in pairs (the last one with a zero partner): pmaddwd adds two rows' products.
    const int pairs = (taps + 1) / 2;
    __m128i weightPairs[kMaxSimdTaps / 2];
    const std::uint8_t* pairRows[kMaxSimdTaps];
    for (int p = 0; p < pairs; ++p) {
      const int k = 2 * p;
      const bool single = k + 1 == taps;
      weightPairs[p] = _mm_set1_epi32(static_cast<std::uint16_t>(w[k]) |
                                      (single ? 0u : static_cast<std::uint32_t>(w[k + 1]) << 16));
      pairRows[k] = rows[k];
      pairRows[k + 1] = single ? rows[k] : rows[k + 1];
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kRowFractionBits - 1));
    for (; x + 16 <= bytes; x += 16) {
      __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
      for (int p = 0; p < pairs; ++p) {
        const __m128i pair = weightPairs[p];
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRows[2 * p] + x));
        const __m128i b =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRows[2 * p + 1] + x));
        // Bytes of the two rows interleaved, then widened: 16-bit pairs (a, b) per channel.
        const __m128i abLo = _mm_unpacklo_epi8(a, b), abHi = _mm_unpackhi_epi8(a, b);
        acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(abLo, zero), pair));
        acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(abLo, zero), pair));
        acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(abHi, zero), pair));
        acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(abHi, zero), pair));
      }
      acc0 = _mm_srai_epi32(_mm_add_epi32(acc0, round), kRowFractionBits);
      acc1 = _mm_srai_epi32(_mm_add_epi32(acc1, round), kRowFractionBits);
      acc2 = _mm_srai_epi32(_mm_add_epi32(acc2, round), kRowFractionBits);
      acc3 = _mm_srai_epi32(_mm_add_epi32(acc3, round), kRowFractionBits);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(acc0, acc1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), _mm_packs_epi32(acc2, acc3));
    }
  }
#endif
  for (; x < bytes; ++x) {
    std::int32_t acc = 0;
    for (int k = 0; k < taps; ++k) acc += rows[k][x] * w[k];
    out[x] = static_cast<std::int16_t>((acc + (1 << (kRowFractionBits - 1))) >> kRowFractionBits);
  }
}

// Each window's weights as pairs (w[k], w[k + 1]), each pair four times over: one 16-byte
// pmaddwd operand per two taps.
std::vector<std::int32_t> BroadcastPairs(const AxisTable& table) {
  const int pairs = (table.taps + 1) / 2;
  std::vector<std::int32_t> out(static_cast<std::size_t>(table.count) * pairs * 4);
  for (int i = 0; i < table.count; ++i) {
    const std::int16_t* w = &table.weights[static_cast<std::size_t>(i) * table.taps];
    for (int k = 0; k < pairs; ++k) {
      const std::uint32_t second =
          2 * k + 1 < table.taps ? static_cast<std::uint16_t>(w[2 * k + 1]) : 0;
      const std::uint32_t pair = static_cast<std::uint16_t>(w[2 * k]) | second << 16;
      for (int c = 0; c < 4; ++c)
        out[(static_cast<std::size_t>(i) * pairs + k) * 4 + c] = static_cast<std::int32_t>(pair);
    }
  }
  return out;
}

// One destination row from the intermediate row, whose pixel 0 is source column `rowStart`.
template <bool kSimd>
void HorizontalPass(const std::int16_t* row, int rowStart, const AxisTable& table,
                    const std::vector<std::int32_t>& broadcast, std::uint8_t* out) {
  const int taps = table.taps;
  for (int i = 0; i < table.count; ++i) {
    const std::int16_t* p = row + static_cast<std::size_t>(table.start[i] - rowStart) * 4;
    const std::int16_t* w = &table.weights[static_cast<std::size_t>(i) * taps];
#ifdef VELMORA_RESAMPLE_SSE2
    if constexpr (kSimd) {
      // Pairs of neighbouring pixels against pre-broadcast weight pairs; an odd last tap reads
      // one pixel of padding at weight 0.
      const int pairs = (taps + 1) / 2;
      const __m128i* weightPairs =
          reinterpret_cast<const __m128i*>(broadcast.data()) + static_cast<std::size_t>(i) * pairs;
      __m128i acc = _mm_setzero_si128();
      for (int k = 0; k < pairs; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * 8));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(x, _mm_srli_si128(x, 8)),
                                                _mm_loadu_si128(weightPairs + k)));
      }
      acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(1 << (kFinalShift - 1))), kFinalShift);
      const __m128i packed = _mm_packs_epi32(acc, acc);
      const std::int32_t bgra = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
      std::memcpy(out + static_cast<std::size_t>(i) * 4, &bgra, 4);
      continue;
    }
#endif
    for (int c = 0; c < 4; ++c) {
      std::int32_t acc = 0;
      for (int k = 0; k < taps; ++k) acc += p[k * 4 + c] * w[k];
      acc = (acc + (1 << (kFinalShift - 1))) >> kFinalShift;
      out[static_cast<std::size_t>(i) * 4 + c] = static_cast<std::uint8_t>(std::clamp(acc, 0, 255));
    }
  }
}

template <bool kSimd>
void Resample(ConstPixelView source, PixelView destination, const TRect& rect,
              TStretchFilter filter) {
  if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
    return;
  const std::int64_t rectWidth = static_cast<std::int64_t>(rect.Right) - rect.Left;
  const std::int64_t rectHeight = static_cast<std::int64_t>(rect.Bottom) - rect.Top;
  if (rectWidth <= 0 || rectHeight <= 0) return;
  const int x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, destination.width);
  const int y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, destination.height);
  if (x0 >= x1 || y0 >= y1) return;

  const AxisTable columns = MakeAxisTable(
      source.width, rectWidth, x0 - static_cast<std::int64_t>(rect.Left), x1 - x0, filter);
  const AxisTable rows = MakeAxisTable(source.height, rectHeight,
                                       y0 - static_cast<std::int64_t>(rect.Top), y1 - y0, filter);
  auto sourceRow = [&](int y) {
    return source.pixels + static_cast<std::ptrdiff_t>(y) * source.stride;
  };
  auto destinationRow = [&](int j) {
    return destination.pixels + static_cast<std::ptrdiff_t>(y0 + j) * destination.stride +
           static_cast<std::ptrdiff_t>(x0) * 4;
  };

  if (filter == TStretchFilter::Nearest) {
    for (int j = 0; j < rows.count; ++j) {
      const std::uint8_t* in = sourceRow(rows.start[j]);
      std::uint8_t* out = destinationRow(j);
      for (int i = 0; i < columns.count; ++i)
        std::memcpy(out + static_cast<std::size_t>(i) * 4,
                    in + static_cast<std::size_t>(columns.start[i]) * 4, 4);
    }
    return;
  }

  const int firstColumn = columns.start.front();
  const int columnCount = columns.start.back() + columns.taps - firstColumn;
  const std::size_t bytes = static_cast<std::size_t>(columnCount) * 4;
  std::vector<std::int16_t> intermediate(bytes + 4);  // + one pixel read at weight 0
  std::vector<std::int32_t> broadcast;
  if (kSimd) broadcast = BroadcastPairs(columns);
  std::vector<const std::uint8_t*> tapRows(rows.taps);
  for (int j = 0; j < rows.count; ++j) {
    for (int k = 0; k < rows.taps; ++k)
      tapRows[k] = sourceRow(rows.start[j] + k) + static_cast<std::size_t>(firstColumn) * 4;
    const std::int16_t* weights = &rows.weights[static_cast<std::size_t>(j) * rows.taps];
    if (kSimd && rows.taps <= kMaxSimdTaps)
      VerticalPass<true>(tapRows.data(), weights, rows.taps, bytes, intermediate.data());
    else
      VerticalPass<false>(tapRows.data(), weights, rows.taps, bytes, intermediate.data());
    HorizontalPass<kSimd>(intermediate.data(), firstColumn, columns, broadcast, destinationRow(j));
  }
}

}  // namespace

void ResampleInto(ConstPixelView source, PixelView destination, const TRect& rect,
                  TStretchFilter filter) {
  Resample<true>(source, destination, rect, filter);
}

void ResampleIntoPortable(ConstPixelView source, PixelView destination, const TRect& rect,
                          TStretchFilter filter) {
  Resample<false>(source, destination, rect, filter);
}

}  // namespace velmora
