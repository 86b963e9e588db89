// WebP with libwebp; HEIF and AVIF have no reader in this build.
#include <webp/decode.h>

#include <string>

#include "imaging/optional_codec_readers.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

struct WebpPlan {
  PictureSize size;
  bool alpha = false;
};

// Inspect accepts a file when CheckWebpHeader and libwebp agree on it; Decode is then a single
// library call, so it reports no steps.
class WebpReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    const auto data = input.data;
    const PictureSize declared = CheckWebpHeader(data);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
      throw PictureError("WebP: damaged headers");
    if (features.has_animation) throw PictureError("WebP: animations are not read");
    // Decode takes its buffer size and stride from the declared size, so libwebp has to mean the
    // same one.
    if (static_cast<std::uint32_t>(features.width) != declared.width ||
        static_cast<std::uint32_t>(features.height) != declared.height)
      throw PictureError("WebP: the frame's size differs from the header's");
    PictureLayout layout;
    layout.size = declared;
    layout.sourceBitsPerPixel = features.has_alpha ? 32 : 24;
    layout.alphaFromSource = features.has_alpha != 0;
    layout.blankAlpha = 0;
    return layout;
  }
  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps&) const override {
    const std::size_t bytes = std::size_t{layout.size.width} * layout.size.height * 4;
    // A WebP header gives at most 16777216 pixels across, so four bytes for each still fit an int.
    const int stride = static_cast<int>(layout.size.width * 4);
    if (!WebPDecodeBGRAInto(input.data.data(), input.data.size(), canvas.Pixels(), bytes, stride))
      throw PictureError("WebP: damaged picture data");
  }
};

// Inspect throws on every path, so no layout from this reader reaches Decode, which can stay
// empty.
class RefusingReader final : public PictureReader {
 public:
  explicit RefusingReader(const char* name) : name_(name) {}
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    // Checked first, so a file of another kind is reported as such and not as lacking a decoder.
    CheckHeifHeader(input.data);
    throw PictureError(std::string(name_) + " pictures are read by the Windows decoder only");
  }
  void Decode(const PictureInput&, const PictureLayout&, PictureCanvas&,
              ProgressSteps&) const override {}

 private:
  // Only the pointer is kept, so the text must outlive the reader, as the string literals below
  // do.
  const char* name_;
};

}  // namespace

const PictureReader& WebpReader() {
  static const WebpReaderImpl reader;
  return reader;
}

// This reader and AvifReader differ only in the name they report; both accept the same list of
// brands before refusing.
const PictureReader& HeifReader() {
  static const RefusingReader reader("HEIF");
  return reader;
}

const PictureReader& AvifReader() {
  static const RefusingReader reader("AVIF");
  return reader;
}

}  // namespace velmora
