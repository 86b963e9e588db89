// The contract of every picture reader: bytes in, a 32-bit picture out. Readers are hermetic: no
// file I/O, no globals, no clock. Every size is checked against the limits below with
// overflow-safe arithmetic before anything is allocated, and no reader reads past `data`.
// A reader that rejects its input throws PictureError; it never crashes or hangs.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "imaging/pixel_memory.h"

namespace velmora {

class PictureError : public Error {
 public:
  using Error::Error;
};

// Hard limits for every decoded picture.
inline constexpr std::uint32_t kMaxPictureSide = 65535;
inline constexpr std::uint64_t kMaxPicturePixels = 268435456;  // 2^28

// Throws PictureError unless 1 <= width, height <= kMaxPictureSide and width * height <=
// kMaxPicturePixels. Returns the pixel count.
std::uint64_t CheckPictureSize(std::uint64_t width, std::uint64_t height);

// A decoded picture: BGRA bytes, rows top-down, stride = width * 4, no padding. Colours are not
// premultiplied by alpha.
struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelBytes bgra;
  int sourceBitsPerPixel = 32;   // the depth the file stored (1, 4, 8, 16, 24, 32, 48, 64, ...)
  bool alphaFromSource = false;  // the fourth bytes came from the file (else they are 255)
};

// Called with 0..100 while a reader works; may be empty.
using ProgressFn = std::function<void(std::uint8_t percentDone)>;

class PictureReader {
 public:
  virtual ~PictureReader() = default;
  virtual DecodedPicture Read(std::span<const std::uint8_t> data,
                              const ProgressFn& progress) const = 0;
};

}  // namespace velmora
