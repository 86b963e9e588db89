// WebP with libwebp; HEIF and AVIF have no reader in this build.
#include <webp/decode.h>

#include <string>

#include "imaging/optional_codec_readers.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

class WebpReaderImpl : public AdoptingPictureReader {
 public:
  DecodedPicture DecodeWhole(std::span<const std::uint8_t> data, const ProgressFn& progress,
                             const DrawSizeFn&) const override {
    const PictureSize declared = CheckWebpHeader(data);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
      throw PictureError("WebP: damaged headers");
    if (features.has_animation) throw PictureError("WebP: animations are not read");
    if (static_cast<std::uint32_t>(features.width) != declared.width ||
        static_cast<std::uint32_t>(features.height) != declared.height)
      throw PictureError("WebP: the frame's size differs from the header's");
    ProgressSteps steps(progress);
    DecodedPicture picture;
    picture.width = declared.width;
    picture.height = declared.height;
    picture.sourceBitsPerPixel = features.has_alpha ? 32 : 24;
    picture.alphaFromSource = features.has_alpha != 0;
    AllocatePixels(picture, std::uint64_t{declared.width} * declared.height * 4);
    const int stride = static_cast<int>(declared.width * 4);
    if (!WebPDecodeBGRAInto(data.data(), data.size(), picture.bgra.data(), picture.bgra.size(),
                            stride))
      throw PictureError("WebP: damaged picture data");
    steps.Done();
    return picture;
  }
};

class RefusingReader : public AdoptingPictureReader {
 public:
  explicit RefusingReader(const char* name) : name_(name) {}
  DecodedPicture DecodeWhole(std::span<const std::uint8_t> data, const ProgressFn&,
                             const DrawSizeFn&) const override {
    CheckHeifHeader(data);
    throw PictureError(std::string(name_) + " pictures are read by the Windows decoder only");
  }

 private:
  const char* name_;
};

}  // namespace

const PictureReader& WebpReader() {
  static const WebpReaderImpl reader;
  return reader;
}

const PictureReader& HeifReader() {
  static const RefusingReader reader("HEIF");
  return reader;
}

const PictureReader& AvifReader() {
  static const RefusingReader reader("AVIF");
  return reader;
}

}  // namespace velmora
