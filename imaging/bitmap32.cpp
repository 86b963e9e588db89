/*
 * Manages the pixel storage of a 32-bit bitmap: it is resized, filled from a decoded picture or
 * resampled onto another bitmap. Size and pixel buffer must change together, since rows are
 * addressed from the width alone.
 */
#include "imaging/bitmap32.h"

#include <new>
#include <utility>

namespace velmora {

void TBitmap32::SetSize(int width, int height) {
  if (width < 1 || height < 1) width = height = 0;
  if (width == width_ && height == height_) return;
  PixelBytes pixels;
  const std::uint64_t bytes =
      std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) * 4;
  try {
    if (bytes > pixels.max_size()) throw std::bad_alloc();
    pixels.resize(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
    throw PictureError("not enough memory for a bitmap of " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels");
  }
  // Swapped in after the allocation succeeded, so a throw above leaves the old picture whole.
  pixels_.swap(pixels);
  width_ = width;
  height_ = height;
}

void TBitmap32::DrawTo(TBitmap32& destination, const TRect& rect) const {
  if (Empty() || destination.Empty()) return;
  // Resampling onto itself would read pixels already overwritten, so a copy serves as the source.
  if (&destination == this) {
    const TBitmap32 copy = *this;
    copy.DrawTo(destination, rect);
    return;
  }
  ResampleInto(View(), destination.View(), rect, filter_);
}

void TBitmap32::Take(DecodedPicture&& content) {
  width_ = static_cast<int>(content.width);
  height_ = static_cast<int>(content.height);
  if (content.bgra.empty()) width_ = height_ = 0;
  pixels_ = std::move(content.bgra);
  sourceBitsPerPixel_ = content.sourceBitsPerPixel;
}

}  // namespace velmora
