// Writing a decoded picture's pixels: the channel scalings that the readers share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/picture_reader.h"

namespace velmora {

inline void PutRgba(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) {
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
