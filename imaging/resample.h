// Resampling of BGRA pixels into a rectangle. Separable: per-axis weight tables computed once per
// draw, a vertical pass into one 16-bit row, then a horizontal pass. All arithmetic on pixels is
// integer, so the SSE2 path and the portable one give the same bytes.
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

// The same without SIMD; gives the same bytes (tests compare the two).
void ResampleIntoPortable(ConstPixelView source, PixelView destination, const TRect& rect,
                          TStretchFilter filter);

}  // namespace velmora
