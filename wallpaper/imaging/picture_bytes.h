// Shared steps of our own picture readers: bounded reads of the file's bytes, the checked
// allocation of the decoded picture, and progress in whole percents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "wallpaper/imaging/picture_reader.h"

namespace velmora {

// Reads little- and big-endian values at an offset; throws PictureError naming `what` when the
// value lies past the end of the data.
class PictureBytes {
 public:
  PictureBytes(std::span<const std::uint8_t> data, const char* what) : data_(data), what_(what) {}

  std::size_t size() const { return data_.size(); }
  std::span<const std::uint8_t> all() const { return data_; }
  // The `count` bytes at `offset`; throws when they are not all there.
  std::span<const std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t count) const;
  // The bytes from `offset` to the end (empty at or past the end).
  std::span<const std::uint8_t> From(std::uint64_t offset) const;

  std::uint8_t U8(std::uint64_t offset) const { return Bytes(offset, 1)[0]; }
  std::uint16_t U16LE(std::uint64_t offset) const;
  std::uint16_t U16BE(std::uint64_t offset) const;
  std::uint32_t U32LE(std::uint64_t offset) const;
  std::uint32_t U32BE(std::uint64_t offset) const;

  [[noreturn]] void Fail(const std::string& problem) const;

 private:
  std::span<const std::uint8_t> data_;
  const char* what_;
};

// A picture of width x height opaque black pixels, after CheckPictureSize.
DecodedPicture NewPicture(std::uint32_t width, std::uint32_t height, int sourceBitsPerPixel);

// Reports 0 when made, then each new whole percent of Step(done, total), and 100 at Done().
class ProgressSteps {
 public:
  explicit ProgressSteps(const ProgressFn& progress);
  void Step(std::uint64_t done, std::uint64_t total);
  void Done();

 private:
  const ProgressFn& progress_;
  int last_ = 0;
};

inline std::uint8_t Scale5To8(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
inline std::uint8_t Scale6To8(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }
// value 0..maxValue to 0..255, rounded; values above maxValue count as maxValue.
inline std::uint8_t ScaleTo8(std::uint32_t value, std::uint32_t maxValue) {
  if (value >= maxValue) return 255;
  return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + maxValue / 2) / maxValue);
}

inline void PutPixel(DecodedPicture& picture, std::size_t index, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b, std::uint8_t a = 255) {
  std::uint8_t* p = picture.bgra.data() + index * 4;
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

}  // namespace velmora
