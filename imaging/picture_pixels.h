// Writing a decoded picture's pixels: the checked allocation and the channel scalings that our
// own readers share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/picture_reader.h"

namespace velmora {

// A picture of width x height opaque black pixels, after CheckPictureSize.
inline DecodedPicture NewPicture(std::uint32_t width, std::uint32_t height,
                                 int sourceBitsPerPixel) {
  const std::uint64_t pixels = CheckPictureSize(width, height);
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.sourceBitsPerPixel = sourceBitsPerPixel;
  AllocatePixels(picture, pixels * 4);
  for (std::size_t i = 3; i < picture.bgra.size(); i += 4) picture.bgra[i] = 255;
  return picture;
}

// A picture whose rows arrive in file order: the buffer holds only the rows reached so far (it
// doubles as it fills), so a truncated file fails before it claims the whole picture. Rows are
// kept in file order until Finish puts them top-down.
class GrowingPicture {
 public:
  // `picture` has its width and height set (after CheckPictureSize). New pixels are black with
  // alpha `alpha`.
  GrowingPicture(DecodedPicture& picture, bool bottomUp, std::uint8_t alpha = 255)
      : picture_(picture), bottomUp_(bottomUp), alpha_(alpha) {}

  // The bytes of the row that comes `fileRow`th in the file.
  std::uint8_t* Row(std::uint32_t fileRow) {
    if (fileRow >= rows_) Grow(std::max<std::uint64_t>(fileRow + std::uint64_t{1}, rows_ * 2));
    return picture_.bgra.data() + std::size_t{fileRow} * picture_.width * 4;
  }

  // Gives every row and puts them top-down.
  void Finish() {
    Grow(picture_.height);
    if (!bottomUp_) return;
    const std::size_t stride = std::size_t{picture_.width} * 4;
    std::uint8_t* p = picture_.bgra.data();
    for (std::size_t a = 0, b = picture_.height - 1; a < b; ++a, --b)
      std::swap_ranges(p + a * stride, p + a * stride + stride, p + b * stride);
  }

 private:
  void Grow(std::uint64_t rows) {
    rows = std::min<std::uint64_t>(std::max<std::uint64_t>(rows, 16), picture_.height);
    if (rows <= rows_) return;
    const std::uint64_t bytes = rows * picture_.width * 4;
    if (!picture_.memory) picture_.memory = std::make_shared<DecodeMemory>();
    picture_.memory->Hold(bytes);
    const std::size_t old = picture_.bgra.size();
    picture_.bgra.reserve(static_cast<std::size_t>(bytes));
    picture_.bgra.resize(static_cast<std::size_t>(bytes));
    for (std::size_t i = old + 3; i < picture_.bgra.size(); i += 4) picture_.bgra[i] = alpha_;
    rows_ = static_cast<std::uint32_t>(rows);
  }

  DecodedPicture& picture_;
  bool bottomUp_;
  std::uint8_t alpha_;
  std::uint32_t rows_ = 0;
};

inline void PutRgba(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) {
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

inline void PutPixel(DecodedPicture& picture, std::size_t index, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b, std::uint8_t a = 255) {
  PutRgba(picture.bgra.data() + index * 4, r, g, b, a);
}

inline std::uint8_t Scale5To8(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
inline std::uint8_t Scale6To8(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// 0..maxValue to 0..255, rounded; values above maxValue count as maxValue.
inline std::uint8_t ScaleTo8(std::uint32_t value, std::uint32_t maxValue) {
  if (value >= maxValue) return 255;
  return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + maxValue / 2) / maxValue);
}

}  // namespace velmora
