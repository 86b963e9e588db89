// Helpers the picture-reader tests share: byte writers for fixtures and a readable pixel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/picture_reader.h"

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16BE(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void Put32BE(Bytes& b, std::uint32_t v) {
  Put16BE(b, v >> 16);
  Put16BE(b, v & 0xFFFF);
}
inline void Put16LE(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32LE(Bytes& b, std::uint32_t v) {
  Put16LE(b, v & 0xFFFF);
  Put16LE(b, v >> 16);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The pixel at (x, y) as RRGGBBAA in hex, so that a failure shows the colour.
inline std::string Pixel(const DecodedPicture& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* q = &p.bgra[(std::size_t{y} * p.width + x) * 4];
  char text[16];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", q[2], q[1], q[0], q[3]);
  return text;
}

// Records the percentages a reader reports; a whole run starts at 0 and ends at 100.
struct ProgressLog {
  std::vector<int> seen;
  ProgressFn Fn() {
    return [this](std::uint8_t percent) { seen.push_back(percent); };
  }
  std::string Summary() const {
    return seen.empty() ? "nothing"
                        : std::to_string(seen.front()) + " .. " + std::to_string(seen.back());
  }
  bool RanFromZeroTo100() const { return !seen.empty() && seen.front() == 0 && seen.back() == 100; }
};

}  // namespace velmora::test
