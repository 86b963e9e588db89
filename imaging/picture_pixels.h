// Writing a decoded picture's pixels: the checked allocation and the channel scalings that our
// own readers share.
#pragma once

#include <cstddef>
#include <cstdint>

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
  picture.bgra.resize(static_cast<std::size_t>(pixels * 4));
  for (std::size_t i = 3; i < picture.bgra.size(); i += 4) picture.bgra[i] = 255;
  return picture;
}

inline void PutPixel(DecodedPicture& picture, std::size_t index, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b, std::uint8_t a = 255) {
  std::uint8_t* p = picture.bgra.data() + index * 4;
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

inline std::uint8_t Scale5To8(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
inline std::uint8_t Scale6To8(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// 0..maxValue to 0..255, rounded; values above maxValue count as maxValue.
inline std::uint8_t ScaleTo8(std::uint32_t value, std::uint32_t maxValue) {
  if (value >= maxValue) return 255;
  return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + maxValue / 2) / maxValue);
}

}  // namespace velmora
