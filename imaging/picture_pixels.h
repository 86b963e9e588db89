// Writing a decoded picture's pixels: the rows of a codec's own picture and the channel scalings
// that the readers share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/picture_reader.h"

namespace velmora {

// A picture whose rows arrive in file order, for a codec that decodes into pixels of its own:
// the buffer holds only the rows reached so far (see PixelClaim), so a truncated file fails
// before it claims the whole picture.
class GrowingPicture {
 public:
  // `picture` has its size, depth and alpha set (after CheckPictureSize). New pixels are black
  // with alpha `alpha`.
  GrowingPicture(DecodedPicture& picture, bool bottomUp, std::uint8_t alpha = 255)
      : canvas_(picture, Layout(picture, bottomUp, alpha)) {}

  // The bytes of the row that comes `fileRow`th in the file.
  std::uint8_t* Row(std::uint32_t fileRow) { return canvas_.Row(fileRow); }
  // Gives every row and puts them top-down.
  void Finish() { canvas_.Finish(); }

 private:
  static PictureLayout Layout(const DecodedPicture& picture, bool bottomUp, std::uint8_t alpha) {
    PictureLayout layout;
    layout.size = {picture.width, picture.height};
    layout.fullSize = picture.fullSize;
    layout.sourceBitsPerPixel = picture.sourceBitsPerPixel;
    layout.alphaFromSource = picture.alphaFromSource;
    layout.claim = bottomUp ? PixelClaim::RowsBottomUp : PixelClaim::RowsTopDown;
    layout.blankAlpha = alpha;
    return layout;
  }

  PictureCanvas canvas_;
};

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
