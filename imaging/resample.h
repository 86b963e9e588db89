// Resampling of BGRA pixels into a rectangle. Separable: per-axis weight tables computed once per
// draw, a vertical pass into one 16-bit row, then a horizontal pass. All arithmetic on pixels is
// integer, so the portable, SSE2 and AVX2 paths give the same bytes, and so does any split of the
// destination rows over threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

namespace velmora {

// Averages of n x n blocks (n = 2, 4 or 8) of a picture whose rows arrive one at a time, for a
// decode at 1/n as the rows come: Add n rows (fewer for the last), then Emit one output row.
// Blocks at the right and bottom edges may be partial. Rows come as RGB (3 bytes a pixel, alpha
// 255 out) or BGRA (4 bytes, alpha averaged too) and leave as BGRA. Rounded to nearest, halves
// up; every SIMD form gives the portable form's bytes.
class BlockShrink {
 public:
  BlockShrink(std::uint32_t width, int n, int bytesPerPixel,
              ResampleSimd simd = BestResampleSimd());
  std::uint32_t Out(std::uint32_t side) const { return (side + n_ - 1) / n_; }
  void Add(const std::uint8_t* row);
  bool Full() const { return rows_ == n_; }
  bool Empty() const { return rows_ == 0; }
  // Writes the averages of the rows added since the last call: Out(width) BGRA pixels.
  void Emit(std::uint8_t* out);

 private:
  std::uint32_t width_, n_, bytesPerPixel_;
  ResampleSimd simd_;
  unsigned shift_ = 0;
  std::uint32_t rows_ = 0;
  std::vector<std::uint16_t> sums_;  // per byte of a row: the sum down the rows added
};

}  // namespace velmora
