#include "imaging/picture.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/path.h"
#include "imaging/bitmap32.h"
#include "imaging/halo_cut_reader.h"
#include "imaging/metafile_reader.h"

namespace velmora {
namespace {

// Lays straight-alpha pixels over black and makes them opaque.
void FlattenOntoBlack(DecodedPicture& picture) {
  std::uint8_t* p = picture.bgra.data();
  const std::size_t bytes = picture.bgra.size();
  for (std::size_t i = 0; i < bytes; i += 4) {
    const unsigned a = p[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const unsigned t = p[i + c] * a + 128;
      p[i + c] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);  // p * a / 255, rounded
    }
    p[i + 3] = 255;
  }
  picture.alphaFromSource = false;
}

// A Dr. Halo picture keeps its colours in a palette file of the same name beside it; without
// one (or with one that can't be read) it shows in grey.
std::string HaloPaletteBeside(FileSystem& files, const std::string& path) {
  const std::size_t dot = SplitPath(path).name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string palette = path.substr(0, SplitPath(path).folder.size() + dot) + ".pal";
  try {
    if (files.IsFile(palette)) return files.ReadWholeFile(palette);
  } catch (const PlatformError&) {
  }
  return {};
}

}  // namespace

void TPicture::LoadFromFile(FileSystem& files, const std::string& path) {
  const PictureFormat& format = PictureFormatForFile(path);
  const PictureReader& reader = ReaderForFamily(format.family);
  int last = -1;
  auto report = [&](std::uint8_t percent) {
    if (percent > 100 || static_cast<int>(percent) <= last) return;
    last = percent;
    if (OnProgress) OnProgress(percent);
  };
  report(0);
  DecodedPicture picture;
  std::string bytes;
  try {
    try {
      if (format.family == PictureFamily::HaloCut || format.family == PictureFamily::Metafile) {
        bytes = files.ReadFileUpTo(path, kMaxPictureFileBytes);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        if (format.family == PictureFamily::HaloCut) {
          const std::string palette = HaloPaletteBeside(files, path);
          const auto* pal = reinterpret_cast<const std::uint8_t*>(palette.data());
          picture = DecodeHaloCut({data, bytes.size()}, {pal, palette.size()}, report);
        } else {
          picture = reader.ReadForSize({data, bytes.size()}, report, DrawSize);
        }
      } else {
        // The file stays on the disk; a reader that streams reads it as it decodes.
        const std::unique_ptr<ByteSource> source = files.OpenForReading(path, kMaxPictureFileBytes);
        picture = reader.ReadFrom(*source, report, DrawSize);
      }
    } catch (const PlatformError& e) {
      throw PictureError(e.what());
    }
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
  const bool keepsFourthBytes =
      format.family == PictureFamily::Bitmap && picture.sourceBitsPerPixel == 32;
  if (picture.alphaFromSource && !keepsFourthBytes) FlattenOntoBlack(picture);
  report(100);
  content_ = std::move(picture);
  family_ = format.family;
  metafile_ = family_ == PictureFamily::Metafile ? std::move(bytes) : std::string();
}

DecodedPicture TPicture::TakeContent() {
  DecodedPicture out = std::move(content_);
  content_ = DecodedPicture();
  return out;
}

void TPicture::Draw(TBitmap32& destination, const TRect& rect, TStretchFilter filter) const {
  Draw(destination, rect, filter, {BestResampleSimd(), DefaultResampleThreads()});
}

void TPicture::Draw(TBitmap32& destination, const TRect& rect, TStretchFilter filter,
                    ResampleOptions options) const {
  if (Empty() || destination.Empty()) return;
  if (!metafile_.empty()) {
    const int left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const int right = std::min(rect.Right, destination.Width());
    const int bottom = std::min(rect.Bottom, destination.Height());
    if (right <= left || bottom <= top) return;
    const auto* data = reinterpret_cast<const std::uint8_t*>(metafile_.data());
    const DecodedPicture played =
        RenderMetafile({data, metafile_.size()}, static_cast<std::uint32_t>(rect.Right - rect.Left),
                       static_cast<std::uint32_t>(rect.Bottom - rect.Top));
    const std::size_t stride = std::size_t{played.width} * 4;
    for (int y = top; y < bottom; ++y) {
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

}  // namespace velmora
