#include "imaging/bitmap32.h"

#include <cstring>
#include <new>
#include <utility>

#include "imaging/picture.h"

namespace velmora {
namespace {

void PutLE(PixelBytes& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

PixelBytes EncodeBmp32(const TBitmap32& bitmap) {
  constexpr std::size_t kHeaderBytes = 54;
  const std::size_t w = bitmap.Width(), h = bitmap.Height();
  const std::size_t rowBytes = w * 4;
  const std::size_t imageBytes = rowBytes * h;
  if (kHeaderBytes + imageBytes > 0xFFFFFFFFu)
    throw PictureError("bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels is too large for a BMP file");
  PixelBytes out(kHeaderBytes + imageBytes);
  out[0] = 'B';
  out[1] = 'M';
  PutLE(out, 2, static_cast<std::uint32_t>(out.size()), 4);
  PutLE(out, 10, kHeaderBytes, 4);
  PutLE(out, 14, 40, 4);
  PutLE(out, 18, static_cast<std::uint32_t>(w), 4);
  PutLE(out, 22, static_cast<std::uint32_t>(h), 4);
  PutLE(out, 26, 1, 2);
  PutLE(out, 28, 32, 2);
  PutLE(out, 34, static_cast<std::uint32_t>(imageBytes), 4);
  for (std::size_t y = 0; y < h; ++y)
    std::memcpy(&out[kHeaderBytes + (h - 1 - y) * rowBytes], bitmap.ScanLine(static_cast<int>(y)),
                rowBytes);
  return out;
}

}  // namespace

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
  pixels_.swap(pixels);
  width_ = width;
  height_ = height;
}

void TBitmap32::DrawTo(TBitmap32& destination, const TRect& rect) const {
  if (Empty() || destination.Empty()) return;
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

void TBitmap32::Assign(const TPicture& picture) {
  DecodedPicture copy;
  try {
    copy = picture.Content();
  } catch (const std::bad_alloc&) {
    throw PictureError("not enough memory for a bitmap of " + std::to_string(picture.Width()) +
                       " x " + std::to_string(picture.Height()) + " pixels");
  }
  Take(std::move(copy));
}

void TBitmap32::Assign(TPicture&& picture) { Take(picture.TakeContent()); }

void TBitmap32::LoadFromFile(FileSystem& files, const std::string& path) {
  TPicture picture;
  picture.LoadFromFile(files, path);
  Assign(std::move(picture));
}

void TBitmap32::SaveToFile(FileSystem& files, Clock& clock, const std::string& path) const {
  const PixelBytes bytes = EncodeBmp32(*this);
  WriteFileReplacing(files, clock, path,
                     {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace velmora
