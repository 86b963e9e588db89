// Resampling of BGRA pixels into a rectangle. Separable: per-axis weight tables computed once per
// draw, a vertical pass into one 16-bit row, then a horizontal pass. All arithmetic on pixels is
// integer, so the portable, SSE2 and AVX2 paths give the same bytes, and so does any split of the
// destination rows over threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

enum class TStretchFilter { Nearest, Linear, Spline };

// Right and Bottom are exclusive.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// BGRA pixels, rows top-down, `stride` bytes from one row to the next. Non-owning.
struct ConstPixelView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
};

struct PixelView {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
};

// Resamples the whole source into `rect`, which may reach beyond the destination; only the part
// inside the destination is written, all four bytes of each pixel replaced. Nothing happens when
// the source, the destination or the rectangle is empty. Spline is the cubic B-spline, linear the
// triangle; both are widened by the reduction factor when shrinking. The two views must not
// overlap.
void ResampleInto(ConstPixelView source, PixelView destination, const TRect& rect,
                  TStretchFilter filter);

enum class ResampleSimd { Portable, Sse2, Avx2 };

// The widest instructions this processor has (AVX2 is checked at run time).
ResampleSimd BestResampleSimd();

// Threads that the default draw may use, the calling one included: the cores less one, so that
// one is left for the user, and at most kMaxResampleThreads. Small draws use fewer.
inline constexpr int kMaxResampleThreads = 8;
int DefaultResampleThreads();

// How a draw runs; a path the processor lacks falls back to SSE2. The helper threads are made
// for the one draw and joined before it returns; they inherit the process's priority.
struct ResampleOptions {
  ResampleSimd simd = ResampleSimd::Sse2;
  int threads = 1;
};

// ResampleInto with BestResampleSimd() and DefaultResampleThreads() is the first form.
void ResampleInto(ConstPixelView source, PixelView destination, const TRect& rect,
                  TStretchFilter filter, ResampleOptions options);

// The same without SIMD, on the calling thread; gives the same bytes (tests compare the paths).
void ResampleIntoPortable(ConstPixelView source, PixelView destination, const TRect& rect,
                          TStretchFilter filter);

}  // namespace velmora
