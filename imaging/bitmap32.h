// A 32-bit bitmap: the wallpaper is rendered on one and the preview shows one. Pixels are blue,
// green, red, alpha bytes, rows top-down, no padding. Not thread-safe; the UI thread owns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture_reader.h"
#include "imaging/pixel_memory.h"
#include "imaging/resample.h"

namespace velmora {

class TBitmap32 {
 public:
  TBitmap32() = default;

  // A side below 1 makes the bitmap empty. A new size gives black pixels with alpha 0; the same
  // size keeps the pixels. Throws PictureError when the memory cannot be had, leaving the bitmap
  // as it was.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  TStretchFilter StretchFilter() const { return filter_; }
  void SetStretchFilter(TStretchFilter filter) { filter_ = filter; }

  // The bits per pixel of the bitmap's header: always 32.
  int BitsPerPixel() const { return 32; }
  // The depth of the picture last taken (1, 4, 8, 16, 24, 32, ...); 32 for a bitmap that took none.
  int SourceBitsPerPixel() const { return sourceBitsPerPixel_; }

  // Width() * 4 bytes per row; null when empty.
  std::uint8_t* Bits() { return pixels_.empty() ? nullptr : pixels_.data(); }
  const std::uint8_t* Bits() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  std::uint8_t* ScanLine(int y) { return Bits() + static_cast<std::size_t>(y) * width_ * 4; }
  const std::uint8_t* ScanLine(int y) const {
    return Bits() + static_cast<std::size_t>(y) * width_ * 4;
  }
  ConstPixelView View() const { return {Bits(), width_, height_, std::ptrdiff_t{width_} * 4}; }
  PixelView View() { return {Bits(), width_, height_, std::ptrdiff_t{width_} * 4}; }

  // Resamples the whole bitmap with its stretch filter into `rect` of `destination`; see
  // ResampleInto. Nothing happens when either bitmap is empty.
  void DrawTo(TBitmap32& destination, const TRect& rect) const;

  // Takes a decoded picture's size, pixels and depth (as SourceBitsPerPixel), copying
  // nothing; a picture without pixels empties the bitmap. Picture files go in and out through
  // picture.h.
  void Take(DecodedPicture&& content);

 private:
  int width_ = 0;
  int height_ = 0;
  TStretchFilter filter_ = TStretchFilter::Nearest;
  int sourceBitsPerPixel_ = 32;
  PixelBytes pixels_;
};

}  // namespace velmora
