#include "imaging/resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__SSE2__))
#include <immintrin.h>
#define VELMORA_RESAMPLE_X86 1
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
// the weighted sum of `taps` source rows, scaled by 2^kRowFractionBits. The SIMD forms do the
// same integer sums in another order, so every form gives the same bytes.
using VerticalPass = void (*)(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
                              std::size_t bytes, std::int16_t* out);

void VerticalScalar(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
                    std::size_t from, std::size_t bytes, std::int16_t* out) {
  for (std::size_t x = from; x < bytes; ++x) {
    std::int32_t acc = 0;
    for (int k = 0; k < taps; ++k) acc += rows[k][x] * w[k];
    out[x] = static_cast<std::int16_t>((acc + (1 << (kRowFractionBits - 1))) >> kRowFractionBits);
  }
}

void VerticalPortable(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
                      std::size_t bytes, std::int16_t* out) {
  VerticalScalar(rows, w, taps, 0, bytes, out);
}

// Taps go in pairs (the last one with a zero partner): pmaddwd adds two rows' products.
struct TapPairs {
  int count = 0;
  std::uint32_t weights[kMaxSimdTaps / 2];
  const std::uint8_t* rows[kMaxSimdTaps];
  TapPairs(const std::uint8_t* const* r, const std::int16_t* w, int taps) {
    count = (taps + 1) / 2;
    for (int p = 0; p < count; ++p) {
      const int k = 2 * p;
      const bool single = k + 1 == taps;
      weights[p] =
          static_cast<std::uint16_t>(w[k]) |
          (single ? 0u : static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[k + 1])) << 16);
      rows[k] = r[k];
      rows[k + 1] = single ? r[k] : r[k + 1];
    }
  }
};

// One destination row from the intermediate row, whose pixel 0 is source column `rowStart`.
// `broadcast` holds each window's weight pairs four times over, `pairs` per window (see
// BroadcastPairs); the portable form does not use it.
using HorizontalPass = void (*)(const std::int16_t* row, int rowStart, const AxisTable& table,
                                const std::int32_t* broadcast, int pairs, std::uint8_t* out);

void HorizontalPortable(const std::int16_t* row, int rowStart, const AxisTable& table,
                        const std::int32_t*, int, std::uint8_t* out) {
  const int taps = table.taps;
  for (int i = 0; i < table.count; ++i) {
    const std::int16_t* p = row + static_cast<std::size_t>(table.start[i] - rowStart) * 4;
    const std::int16_t* w = &table.weights[static_cast<std::size_t>(i) * taps];
    for (int c = 0; c < 4; ++c) {
      std::int32_t acc = 0;
      for (int k = 0; k < taps; ++k) acc += p[k * 4 + c] * w[k];
      acc = (acc + (1 << (kFinalShift - 1))) >> kFinalShift;
      out[static_cast<std::size_t>(i) * 4 + c] = static_cast<std::uint8_t>(std::clamp(acc, 0, 255));
    }
  }
}

#ifdef VELMORA_RESAMPLE_X86

void VerticalSse2(const std::uint8_t* const* rows, const std::int16_t* w, int taps,
                  std::size_t bytes, std::int16_t* out) {
  if (taps > kMaxSimdTaps) return VerticalScalar(rows, w, taps, 0, bytes, out);
  const TapPairs pairs(rows, w, taps);
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(1 << (kRowFractionBits - 1));
  std::size_t x = 0;
  for (; x + 16 <= bytes; x += 16) {
    __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
    for (int p = 0; p < pairs.count; ++p) {
      const __m128i pair = _mm_set1_epi32(static_cast<int>(pairs.weights[p]));
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs.rows[2 * p] + x));
      const __m128i b =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs.rows[2 * p + 1] + x));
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
  VerticalScalar(rows, w, taps, x, bytes, out);
}

void HorizontalSse2(const std::int16_t* row, int rowStart, const AxisTable& table,
                    const std::int32_t* broadcast, int pairs, std::uint8_t* out) {
  for (int i = 0; i < table.count; ++i) {
    const std::int16_t* p = row + static_cast<std::size_t>(table.start[i] - rowStart) * 4;
    // Pairs of neighbouring pixels against the weight pairs; an odd last tap reads one pixel
    // of padding at weight 0.
    const __m128i* weightPairs =
        reinterpret_cast<const __m128i*>(broadcast) + static_cast<std::size_t>(i) * pairs;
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
  }
}

// The AVX2 forms: twice the width per instruction. Only chosen when the processor has AVX2.
__attribute__((target("avx2"))) void VerticalAvx2(const std::uint8_t* const* rows,
                                                  const std::int16_t* w, int taps,
                                                  std::size_t bytes, std::int16_t* out) {
  if (taps > kMaxSimdTaps) return VerticalScalar(rows, w, taps, 0, bytes, out);
  const TapPairs pairs(rows, w, taps);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi32(1 << (kRowFractionBits - 1));
  std::size_t x = 0;
  for (; x + 32 <= bytes; x += 32) {
    __m256i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
    for (int p = 0; p < pairs.count; ++p) {
      const __m256i pair = _mm256_set1_epi32(static_cast<int>(pairs.weights[p]));
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs.rows[2 * p] + x));
      const __m256i b =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs.rows[2 * p + 1] + x));
      // Unpacking works within each 128-bit half: acc0 holds bytes 0-3 and 16-19, acc1 4-7 and
      // 20-23, acc2 8-11 and 24-27, acc3 12-15 and 28-31.
      const __m256i abLo = _mm256_unpacklo_epi8(a, b), abHi = _mm256_unpackhi_epi8(a, b);
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(abLo, zero), pair));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(abLo, zero), pair));
      acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(abHi, zero), pair));
      acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(abHi, zero), pair));
    }
    acc0 = _mm256_srai_epi32(_mm256_add_epi32(acc0, round), kRowFractionBits);
    acc1 = _mm256_srai_epi32(_mm256_add_epi32(acc1, round), kRowFractionBits);
    acc2 = _mm256_srai_epi32(_mm256_add_epi32(acc2, round), kRowFractionBits);
    acc3 = _mm256_srai_epi32(_mm256_add_epi32(acc3, round), kRowFractionBits);
    const __m256i first = _mm256_packs_epi32(acc0, acc1);   // bytes 0-7 | 16-23
    const __m256i second = _mm256_packs_epi32(acc2, acc3);  // bytes 8-15 | 24-31
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 16),
                        _mm256_permute2x128_si256(first, second, 0x31));
  }
  VerticalScalar(rows, w, taps, x, bytes, out);
}

// Four taps per step: the low half takes pixels k and k + 1, the high half k + 2 and k + 3;
// `pairs` is even here, so each window's weights load as whole 256-bit steps.
__attribute__((target("avx2"))) void HorizontalAvx2(const std::int16_t* row, int rowStart,
                                                    const AxisTable& table,
                                                    const std::int32_t* broadcast, int pairs,
                                                    std::uint8_t* out) {
  const int quads = pairs / 2;
  for (int i = 0; i < table.count; ++i) {
    const std::int16_t* p = row + static_cast<std::size_t>(table.start[i] - rowStart) * 4;
    const __m256i* weights =
        reinterpret_cast<const __m256i*>(broadcast + static_cast<std::size_t>(i) * pairs * 4);
    __m256i acc = _mm256_setzero_si256();
    for (int q = 0; q < quads; ++q) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + q * 16));
      acc =
          _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, _mm256_srli_si256(x, 8)),
                                                  _mm256_loadu_si256(weights + q)));
    }
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kFinalShift - 1))), kFinalShift);
    const __m128i packed = _mm_packs_epi32(sum, sum);
    const std::int32_t bgra = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
    std::memcpy(out + static_cast<std::size_t>(i) * 4, &bgra, 4);
  }
}

bool ProcessorHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

// Each window's weights as pairs (w[k], w[k + 1]), each pair four times over: one 16-byte
// pmaddwd operand per two taps, `pairs` per window (more than the taps need weigh 0).
std::vector<std::int32_t> BroadcastPairs(const AxisTable& table, int pairs) {
  std::vector<std::int32_t> out(static_cast<std::size_t>(table.count) * pairs * 4);
  for (int i = 0; i < table.count; ++i) {
    const std::int16_t* w = &table.weights[static_cast<std::size_t>(i) * table.taps];
    for (int k = 0; k < pairs; ++k) {
      auto at = [&](int tap) {
        return tap < table.taps ? static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[tap]))
                                : 0u;
      };
      const std::uint32_t pair = at(2 * k) | at(2 * k + 1) << 16;
      for (int c = 0; c < 4; ++c)
        out[(static_cast<std::size_t>(i) * pairs + k) * 4 + c] = static_cast<std::int32_t>(pair);
    }
  }
  return out;
}

// Destination rows [0, rows.count) are independent, so threads take blocks of them in any
// order; each thread has its own intermediate row.
constexpr int kRowsPerBlock = 8;
// Below this many multiply-adds per thread a thread costs more than it saves.
constexpr double kWorkPerThread = 4e6;

struct SeparableDraw {
  const AxisTable& columns;
  const AxisTable& rows;
  VerticalPass vertical;
  HorizontalPass horizontal;
  std::vector<std::int32_t> broadcast;
  int pairs = 0;
  int firstColumn = 0;
  std::size_t bytes = 0;
  ConstPixelView source;
  std::uint8_t* firstDestinationPixel = nullptr;  // destination row 0 of the tables
  std::ptrdiff_t destinationStride = 0;

  void Rows(int first, int last, std::int16_t* intermediate, const std::uint8_t** tapRows) const {
    for (int j = first; j < last; ++j) {
      for (int k = 0; k < rows.taps; ++k)
        tapRows[k] = source.pixels +
                     static_cast<std::ptrdiff_t>(rows.start[j] + k) * source.stride +
                     static_cast<std::size_t>(firstColumn) * 4;
      const std::int16_t* weights = &rows.weights[static_cast<std::size_t>(j) * rows.taps];
      vertical(tapRows, weights, rows.taps, bytes, intermediate);
      horizontal(intermediate, firstColumn, columns, broadcast.data(), pairs,
                 firstDestinationPixel + static_cast<std::ptrdiff_t>(j) * destinationStride);
    }
  }
};

void Resample(ConstPixelView source, PixelView destination, const TRect& rect,
              TStretchFilter filter, ResampleOptions options) {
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

  ResampleSimd simd = options.simd;
#ifdef VELMORA_RESAMPLE_X86
  if (simd == ResampleSimd::Avx2 && !ProcessorHasAvx2()) simd = ResampleSimd::Sse2;
#else
  simd = ResampleSimd::Portable;
#endif
  const int firstColumn = columns.start.front();
  const int columnCount = columns.start.back() + columns.taps - firstColumn;
  SeparableDraw draw{columns,
                     rows,
                     VerticalPortable,
                     HorizontalPortable,
                     {},
                     0,
                     firstColumn,
                     static_cast<std::size_t>(columnCount) * 4,
                     source,
                     destinationRow(0),
                     destination.stride};
#ifdef VELMORA_RESAMPLE_X86
  if (simd == ResampleSimd::Sse2) {
    draw.vertical = VerticalSse2;
    draw.horizontal = HorizontalSse2;
    draw.pairs = (columns.taps + 1) / 2;
  } else if (simd == ResampleSimd::Avx2) {
    draw.vertical = VerticalAvx2;
    draw.horizontal = HorizontalAvx2;
    draw.pairs = (columns.taps + 3) / 4 * 2;
  }
  if (draw.pairs > 0) draw.broadcast = BroadcastPairs(columns, draw.pairs);
#endif

  const double work = static_cast<double>(rows.count) *
                      (static_cast<double>(rows.taps) * static_cast<double>(draw.bytes) +
                       static_cast<double>(columns.count) * columns.taps * 4);
  const int blocks = (rows.count + kRowsPerBlock - 1) / kRowsPerBlock;
  const int threads = std::clamp(std::min(static_cast<int>(work / kWorkPerThread), blocks), 1,
                                 std::max(options.threads, 1));

  // Every thread's rows are made here, so the threads themselves allocate nothing. The SIMD
  // horizontal passes read up to three pixels past a window, at weight 0.
  std::vector<std::vector<std::int16_t>> intermediate(threads,
                                                      std::vector<std::int16_t>(draw.bytes + 16));
  std::vector<std::vector<const std::uint8_t*>> tapRows(
      threads, std::vector<const std::uint8_t*>(rows.taps));
  std::atomic<int> nextBlock{0};
  auto takeBlocks = [&](int t) {
    for (int b; (b = nextBlock.fetch_add(1)) < blocks;)
      draw.Rows(b * kRowsPerBlock, std::min((b + 1) * kRowsPerBlock, rows.count),
                intermediate[t].data(), tapRows[t].data());
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  struct Join {
    std::vector<std::thread>& threads;
    ~Join() {
      for (std::thread& t : threads) t.join();
    }
  } join{helpers};
  for (int t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(takeBlocks, t);
    } catch (const std::exception&) {
      break;  // no more threads to be had: the others take the rows
    }
  }
  takeBlocks(0);
}

}  // namespace

ResampleSimd BestResampleSimd() {
#ifdef VELMORA_RESAMPLE_X86
  return ProcessorHasAvx2() ? ResampleSimd::Avx2 : ResampleSimd::Sse2;
#else
  return ResampleSimd::Portable;
#endif
}

int DefaultResampleThreads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, kMaxResampleThreads);
}

void ResampleInto(ConstPixelView source, PixelView destination, const TRect& rect,
                  TStretchFilter filter) {
  Resample(source, destination, rect, filter, {BestResampleSimd(), DefaultResampleThreads()});
}

void ResampleInto(ConstPixelView source, PixelView destination, const TRect& rect,
                  TStretchFilter filter, ResampleOptions options) {
  Resample(source, destination, rect, filter, options);
}

void ResampleIntoPortable(ConstPixelView source, PixelView destination, const TRect& rect,
                          TStretchFilter filter) {
  Resample(source, destination, rect, filter, {ResampleSimd::Portable, 1});
}

}  // namespace velmora

namespace velmora {
namespace {

// One more row into the column sums; the first row of a block sets them.
void AddRowPortable(const std::uint8_t* row, std::size_t from, std::size_t bytes, bool first,
                    std::uint16_t* sums) {
  for (std::size_t i = from; i < bytes; ++i)
    sums[i] = static_cast<std::uint16_t>((first ? 0 : sums[i]) + row[i]);
}

// Output pixels [from, to) from the column sums of `rows` rows.
void EmitPortable(const std::uint16_t* sums, std::uint32_t width, std::uint32_t n,
                  std::uint32_t bytesPerPixel, unsigned shift, std::uint32_t rows,
                  std::uint32_t from, std::uint32_t to, std::uint8_t* out) {
  for (std::uint32_t ox = from; ox < to; ++ox) {
    const std::uint32_t x0 = ox * n, x1 = std::min(x0 + n, width);
    const std::uint32_t count = (x1 - x0) * rows;
    std::uint32_t sum[4] = {};
    for (std::uint32_t x = x0; x < x1; ++x)
      for (std::uint32_t c = 0; c < bytesPerPixel; ++c) sum[c] += sums[x * bytesPerPixel + c];
    auto average = [&](std::uint32_t v) {
      return static_cast<std::uint8_t>(count == n * n ? (v + count / 2) >> shift
                                                      : (v + count / 2) / count);
    };
    std::uint8_t* p = out + std::size_t{ox} * 4;
    if (bytesPerPixel == 3) {
      p[0] = average(sum[2]);
      p[1] = average(sum[1]);
      p[2] = average(sum[0]);
      p[3] = 255;
    } else {
      for (int c = 0; c < 4; ++c) p[c] = average(sum[c]);
    }
  }
}

#ifdef VELMORA_RESAMPLE_X86

void AddRowSse2(const std::uint8_t* row, std::size_t bytes, bool first, std::uint16_t* sums) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    if (!first) {
      lo = _mm_add_epi16(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)));
      hi = _mm_add_epi16(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), hi);
  }
  AddRowPortable(row, i, bytes, first, sums);
}

__attribute__((target("avx2"))) void AddRowAvx2(const std::uint8_t* row, std::size_t bytes,
                                                bool first, std::uint16_t* sums) {
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m256i lo = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
    __m256i hi =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 16)));
    if (!first) {
      lo = _mm256_add_epi16(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i)));
      hi =
          _mm256_add_epi16(hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 16)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i + 16), hi);
  }
  AddRowPortable(row, i, bytes, first, sums);
}

// Whole 2 x 2 blocks of BGRA, (sum + 2) >> 2, four output pixels a step; returns how many it
// wrote of the `blocks`.
std::uint32_t Emit2x2BgraSse2(const std::uint16_t* sums, std::uint32_t blocks, std::uint8_t* out) {
  const __m128i two = _mm_set1_epi16(2);
  std::uint32_t ox = 0;
  for (; ox + 4 <= blocks; ox += 4) {
    const auto* s = reinterpret_cast<const __m128i*>(sums + std::size_t{ox} * 8);
    // Each load holds two source pixels; a block's left and right pixels go side by side.
    const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1);
    const __m128i c = _mm_loadu_si128(s + 2), d = _mm_loadu_si128(s + 3);
    __m128i first = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    __m128i second = _mm_add_epi16(_mm_unpacklo_epi64(c, d), _mm_unpackhi_epi64(c, d));
    first = _mm_srli_epi16(_mm_add_epi16(first, two), 2);
    second = _mm_srli_epi16(_mm_add_epi16(second, two), 2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t{ox} * 4),
                     _mm_packus_epi16(first, second));
  }
  return ox;
}

// The same for RGB sums, written as BGRA with alpha 255, two output pixels a step. Reads up to
// 14 sums past a step's first, inside the padding.
std::uint32_t Emit2x2RgbSse2(const std::uint16_t* sums, std::uint32_t blocks, std::uint8_t* out) {
  const __m128i two = _mm_set1_epi16(2);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  std::uint32_t ox = 0;
  for (; ox + 2 <= blocks; ox += 2) {
    const std::uint16_t* s = sums + std::size_t{ox} * 6;
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 6));
    // Lanes 0-2: a block's two source pixels added; lane 3 is left over and becomes alpha.
    const __m128i t0 = _mm_add_epi16(v0, _mm_srli_si128(v0, 6));
    const __m128i t1 = _mm_add_epi16(v1, _mm_srli_si128(v1, 6));
    __m128i t = _mm_unpacklo_epi64(t0, t1);
    t = _mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 0, 1, 2));
    t = _mm_shufflehi_epi16(t, _MM_SHUFFLE(3, 0, 1, 2));
    t = _mm_srli_epi16(_mm_add_epi16(t, two), 2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::size_t{ox} * 4),
                     _mm_or_si128(_mm_packus_epi16(t, t), alpha));
  }
  return ox;
}

#endif

}  // namespace

BlockShrink::BlockShrink(std::uint32_t width, int n, int bytesPerPixel, ResampleSimd simd)
    : width_(width),
      n_(static_cast<std::uint32_t>(std::clamp(n, 1, 8))),
      bytesPerPixel_(bytesPerPixel == 3 ? 3u : 4u),
      simd_(simd),
      // Padding for the SIMD steps that read past the last pixel.
      sums_(std::size_t{width} * bytesPerPixel_ + 16) {
  while ((1u << shift_) < n_ * n_) ++shift_;
#ifdef VELMORA_RESAMPLE_X86
  if (simd_ == ResampleSimd::Avx2 && !ProcessorHasAvx2()) simd_ = ResampleSimd::Sse2;
#else
  simd_ = ResampleSimd::Portable;
#endif
}

void BlockShrink::Add(const std::uint8_t* row) {
  const std::size_t bytes = std::size_t{width_} * bytesPerPixel_;
  const bool first = rows_ == 0;
#ifdef VELMORA_RESAMPLE_X86
  if (simd_ == ResampleSimd::Avx2)
    AddRowAvx2(row, bytes, first, sums_.data());
  else if (simd_ == ResampleSimd::Sse2)
    AddRowSse2(row, bytes, first, sums_.data());
  else
#endif
    AddRowPortable(row, 0, bytes, first, sums_.data());
  ++rows_;
}

void BlockShrink::Emit(std::uint8_t* out) {
  if (rows_ == 0) return;
  std::uint32_t done = 0;
#ifdef VELMORA_RESAMPLE_X86
  if (simd_ != ResampleSimd::Portable && n_ == 2 && rows_ == 2)
    done = bytesPerPixel_ == 4 ? Emit2x2BgraSse2(sums_.data(), width_ / 2, out)
                               : Emit2x2RgbSse2(sums_.data(), width_ / 2, out);
#endif
  EmitPortable(sums_.data(), width_, n_, bytesPerPixel_, shift_, rows_, done, Out(width_), out);
  rows_ = 0;
}

}  // namespace velmora
