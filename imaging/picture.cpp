/*
 * Loads pictures through the reader their extension selects, draws them, hands them to bitmaps and
 * writes bitmaps as BMP files. A load collects everything in locals and replaces the members last.
 * Whether the file's bytes were kept then decides how Draw works: it either has the reader render
 * them anew or resamples the decoded pixels.
 */
#include "imaging/picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/path.h"

namespace velmora {
namespace {

// Lays straight-alpha pixels over black and makes them opaque.
void FlattenOntoBlack(DecodedPicture& picture) {
  std::uint8_t* p = picture.bgra.data();
  const std::size_t bytes = picture.bgra.size();
  for (std::size_t i = 0; i < bytes; i += 4) {
    const unsigned a = p[i + 3];
    // Opaque pixels stay as they are, which the formula below would also give.
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // Divides by 255 without a division: for a colour of 200 and alpha 128, t is 25728, t >> 8
      // is 100, and 25828 >> 8 gives 100, the rounded value of 100.39.
      const unsigned t = p[i + c] * a + 128;
      p[i + c] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);  // p * a / 255, rounded
    }
    p[i + 3] = 255;
  }
  picture.alphaFromSource = false;
}

// The file of the same name with `extension` beside `path`; empty when there is none or it
// can't be read, which the reader takes as a file without one.
std::string SideFileBeside(FileSystem& files, const std::string& path, const char* extension) {
  const std::size_t dot = SplitPath(path).name.rfind('.');
  // The dot is sought in the name alone, so one in a folder's name doesn't count as the start of
  // an extension.
  if (dot == std::string_view::npos) return {};
  // The last extension is replaced: "logo.cut" with "pal" gives "logo.pal".
  const std::string side =
      path.substr(0, SplitPath(path).folder.size() + dot) + "." + std::string(extension);
  try {
    if (files.IsFile(side)) return files.ReadWholeFile(side);
  } catch (const PlatformError&) {
  }
  return {};
}

// The span owns nothing; the string must outlive it and stay unchanged while it is in use.
std::span<const std::uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

PictureError OutOfMemory(int width, int height) {
  return PictureError("not enough memory for a bitmap of " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels");
}

}  // namespace

void TPicture::LoadFromFile(FileSystem& files, const std::string& path) {
  // Both lookups stand before the try block, so their errors go out without the path in front.
  const PictureFormat& format = PictureFormatForFile(path);
  const PictureReader& reader = ReaderForFamily(format.family);
  int last = -1;
  const ProgressFn report = [&](std::uint8_t percent) {
    // Passes on only rising values up to 100: reports of 0, 40, 30, 40 and 41 reach OnProgress as
    // 0, 40 and 41. Starting at -1 lets the first 0 through.
    if (percent > 100 || static_cast<int>(percent) <= last) return;
    last = percent;
    if (OnProgress) OnProgress(percent);
  };
  report(0);
  DecodedPicture picture;
  std::string bytes;
  try {
    // The inner try turns platform errors into PictureError, so that the outer handler can put the
    // path before them too; handlers of one try block don't catch what their neighbours throw.
    try {
      const std::string side =
          format.needs.sideFile ? SideFileBeside(files, path, format.needs.sideFile) : "";
      PictureInput input{.side = Span(side)};
      std::unique_ptr<ByteSource> source;
      if (format.needs.keepsFile) {
        bytes = files.ReadFileUpTo(path, kMaxPictureFileBytes);
        input.data = Span(bytes);
      } else {
        // The file stays on the disk; a reader that streams reads it as it decodes.
        source = files.OpenForReading(path, kMaxPictureFileBytes);
        input.source = source.get();
      }
      picture = ReadPicture(reader, input, report, DrawSize);
    } catch (const PlatformError& e) {
      throw PictureError(e.what());
    }
    // Draw steps through the pixels by width and height alone, so the buffer must match them
    // exactly. Widening to size_t first keeps the product from wrapping at 32 bits.
    if (picture.width == 0 || picture.height == 0 ||
        picture.bgra.size() != std::size_t{picture.width} * picture.height * 4)
      throw PictureError("reader returned no pixels");
  } catch (const PictureError& e) {
    throw PictureError(path + ": " + e.what());
  } catch (const std::bad_alloc&) {
    throw PictureError(path + ": not enough memory to load the picture");
  } catch (const std::length_error&) {
    throw PictureError(path + ": not enough memory to load the picture");
  }
  // Both conditions must hold: the format asks for its fourth bytes and this file really has 32
  // bits per pixel. Other alpha is flattened.
  const bool keepsFourthBytes = format.needs.keepsFourthBytes && picture.sourceBitsPerPixel == 32;
  if (picture.alphaFromSource && !keepsFourthBytes) FlattenOntoBlack(picture);
  report(100);
  // The last progress call comes before this line, so a callback that throws even at 100 leaves
  // the old picture whole.
  content_ = std::move(picture);
  family_ = format.family;
  reader_ = &reader;
  // Cleared for other formats, because Draw takes a non-empty file_ as the sign to render again.
  file_ = format.needs.keepsFile ? std::move(bytes) : std::string();
}

DecodedPicture TPicture::TakeContent() {
  DecodedPicture out = std::move(content_);
  // A move need not zero the plain width and height; this reset makes Empty() true. Draw then
  // returns early even if file_ still holds bytes.
  content_ = DecodedPicture();
  return out;
}

void TPicture::Draw(TBitmap32& destination, const TRect& rect, TStretchFilter filter) const {
  Draw(destination, rect, filter, {BestResampleSimd(), DefaultResampleThreads()});
}

void TPicture::Draw(TBitmap32& destination, const TRect& rect, TStretchFilter filter,
                    ResampleOptions options) const {
  if (Empty() || destination.Empty()) return;
  if (!file_.empty()) {
    // Only the part of the rectangle inside the destination is copied, yet the picture is rendered
    // at the full rectangle's size so that clipping doesn't change its scale.
    const int left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const int right = std::min(rect.Right, destination.Width());
    const int bottom = std::min(rect.Bottom, destination.Height());
    if (right <= left || bottom <= top) return;
    const DecodedPicture played =
        reader_->Render(Span(file_), static_cast<std::uint32_t>(rect.Right - rect.Left),
                        static_cast<std::uint32_t>(rect.Bottom - rect.Top));
    const std::size_t stride = std::size_t{played.width} * 4;
    for (int y = top; y < bottom; ++y) {
      // Skips what was clipped at the top and left: with rect.Left at -10, each row's copy starts
      // 10 pixels, or 40 bytes, into the rendered row.
      const std::uint8_t* from = played.bgra.data() + std::size_t(y - rect.Top) * stride +
                                 std::size_t(left - rect.Left) * 4;
      std::copy(from, from + std::size_t(right - left) * 4, destination.ScanLine(y) + left * 4);
    }
    return;
  }
  const int w = static_cast<int>(content_.width), h = static_cast<int>(content_.height);
  ResampleInto({content_.bgra.data(), w, h, std::ptrdiff_t{w} * 4}, destination.View(), rect,
               filter, options);
}

void AssignPicture(TBitmap32& bitmap, const TPicture& picture) {
  DecodedPicture copy;
  try {
    // Copying comes before the bitmap is touched, so running out of memory here can't leave it
    // half changed.
    copy = picture.Content();
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(picture.Width(), picture.Height());
  }
  bitmap.Take(std::move(copy));
}

void AssignPicture(TBitmap32& bitmap, TPicture&& picture) { bitmap.Take(picture.TakeContent()); }

void LoadBitmapFile(TBitmap32& bitmap, FileSystem& files, const std::string& path) {
  TPicture picture;
  picture.LoadFromFile(files, path);
  AssignPicture(bitmap, std::move(picture));
}

namespace {

// Writes the lowest byte first, whatever the machine's byte order: 54 in 4 bytes becomes 36 00 00
// 00 in hex. The caller must have sized `out` to hold at + bytes.
void PutLE(PixelBytes& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

PixelBytes EncodeBmp32(const TBitmap32& bitmap) {
  constexpr std::size_t kHeaderBytes = 54;
  const std::size_t w = bitmap.Width(), h = bitmap.Height();
  const std::size_t rowBytes = w * 4;
  const std::size_t imageBytes = rowBytes * h;
  // The file size field has 32 bits, so header and pixels together must fit in it.
  if (kHeaderBytes + imageBytes > 0xFFFFFFFFu)
    throw PictureError("bitmap of " + std::to_string(w) + " x " + std::to_string(h) +
                       " pixels is too large for a BMP file");
  PixelBytes out(kHeaderBytes + imageBytes);
  out[0] = 'B';
  out[1] = 'M';
  PutLE(out, 2, static_cast<std::uint32_t>(out.size()), 4);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  PutLE(out, 10, kHeaderBytes, 4);
  PutLE(out, 14, 40, 4);
  PutLE(out, 18, static_cast<std::uint32_t>(w), 4);
  // A positive height declares the rows bottom-up, which the copy loop below must match.
  PutLE(out, 22, static_cast<std::uint32_t>(h), 4);
  PutLE(out, 26, 1, 2);
  PutLE(out, 28, 32, 2);
  PutLE(out, 34, static_cast<std::uint32_t>(imageBytes), 4);
  // Row 0 goes last: with three rows it lands at 54 + 2 * rowBytes. Rows of 4-byte pixels already
  // meet BMP's 4-byte row alignment, so no padding is added.
  for (std::size_t y = 0; y < h; ++y)
    std::memcpy(&out[kHeaderBytes + (h - 1 - y) * rowBytes], bitmap.ScanLine(static_cast<int>(y)),
                rowBytes);
  return out;
}

}  // namespace

void SaveBitmapFile(const TBitmap32& bitmap, FileSystem& files, Clock& clock,
                    const std::string& path) {
  // Encoding finishes before any file is written, so a bitmap that is too large fails without
  // touching the disk.
  const PixelBytes bytes = EncodeBmp32(bitmap);
  WriteFileReplacing(files, clock, path,
                     {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace velmora
