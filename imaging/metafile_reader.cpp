/*
 * Works out the pixel size of 16-bit and enhanced metafiles and turns away data it cannot size
 * before drawing starts. IsEnhancedMetafile picks the path: MeasureEmf reads fixed header fields,
 * while MeasureWmf relies on WmfWindow, which takes the placeable bounds or walks the records.
 * Inspect settles the size this way and Decode draws into the canvas at that size; RenderMetafile
 * takes the caller's size and allocates its own pixels. Both end in PlayMetafile.
 */
#include "imaging/metafile_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr const char* kFormat = "metafile";
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint16_t kSetWindowOrg = 0x020B;
constexpr std::uint16_t kSetWindowExt = 0x020C;
constexpr double kLongestPlainSide = 2048;

std::uint32_t Rounded(double v) { return static_cast<std::uint32_t>(std::lround(v)); }

// Runs after IsEnhancedMetafile has found at least 88 bytes, which just covers the last field read
// here, at 84.
MetafileSize MeasureEmf(std::span<const std::uint8_t> data) {
  ByteCursor c(data, kFormat);
  c.Seek(8);
  std::int32_t bounds[4], frame[4];
  for (auto& v : bounds) v = static_cast<std::int32_t>(c.U32LE());
  for (auto& v : frame) v = static_cast<std::int32_t>(c.U32LE());
  c.Seek(72);
  const double deviceX = static_cast<std::int32_t>(c.U32LE());
  const double deviceY = static_cast<std::int32_t>(c.U32LE());
  const double mmX = static_cast<std::int32_t>(c.U32LE());
  const double mmY = static_cast<std::int32_t>(c.U32LE());
  // The frame is in hundredths of a millimetre, inclusive.
  const double frameW = static_cast<double>(frame[2]) - frame[0];
  const double frameH = static_cast<double>(frame[3]) - frame[1];
  if (frameW > 0 && frameH > 0) {
    const bool device = deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0;
    // Pixels per hundredth of a millimetre: a device of 1920 pixels over 508 mm gives 1920 /
    // 50800, so a frame 10000 wide becomes 378 pixels. Without usable device sizes, 2540 units
    // make an inch of 96 pixels.
    const double perUnitX = device ? deviceX / (mmX * 100) : 96 / 2540.0;
    const double perUnitY = device ? deviceY / (mmY * 100) : 96 / 2540.0;
    return {std::max(1u, Rounded(frameW * perUnitX)), std::max(1u, Rounded(frameH * perUnitY))};
  }
  // Bounds include both edges, so 0 to 99 is 100 pixels.
  const double boundsW = static_cast<double>(bounds[2]) - bounds[0] + 1;
  const double boundsH = static_cast<double>(bounds[3]) - bounds[1] + 1;
  // The upper limit keeps the casts below within 32 bits; the picture limits are applied later, in
  // MeasureMetafile.
  if (boundsW < 1 || boundsH < 1 || boundsW > 1e9 || boundsH > 1e9)
    c.Fail("enhanced metafile has neither frame nor bounds");
  return {static_cast<std::uint32_t>(boundsW), static_cast<std::uint32_t>(boundsH)};
}

MetafileSize MeasureWmf(std::span<const std::uint8_t> data) {
  const MetafileWindow window = WmfWindow(data);
  const double w = std::abs(static_cast<double>(window.width));
  const double h = std::abs(static_cast<double>(window.height));
  // Bounds 2880 wide at 1440 units per inch are two inches, so 192 pixels. A side that rounds to 0
  // becomes 1.
  if (window.unitsPerInch != 0)
    return {std::max(1u, Rounded(w * 96 / window.unitsPerInch)),
            std::max(1u, Rounded(h * 96 / window.unitsPerInch))};
  // WmfWindow refuses a zero extent, so the divisor is above 0. An extent of 4096 x 1024 is halved
  // to 2048 x 512; one within the limit keeps its units as pixels.
  const double scale = std::min(1.0, kLongestPlainSide / std::max(w, h));
  return {std::max(1u, Rounded(w * scale)), std::max(1u, Rounded(h * scale))};
}

class MetafileReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    const MetafileSize size = MeasureMetafile(input.data);
    if (!IsEnhancedMetafile(input.data)) WmfWindow(input.data);  // rejects what is no metafile
    PictureLayout layout;
    layout.size = {size.width, size.height};
    return layout;
  }
  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps&) const override {
    PlayMetafile(input.data, layout.size.width, layout.size.height, canvas.Pixels());
  }
  DecodedPicture Render(std::span<const std::uint8_t> data, std::uint32_t width,
                        std::uint32_t height) const override {
    return RenderMetafile(data, width, height);
  }
};

}  // namespace

bool IsEnhancedMetafile(std::span<const std::uint8_t> data) {
  ByteCursor c(data, kFormat);
  // The length is tested first, so a short file gives false instead of a failed read.
  if (data.size() < 88 || c.U32LE() != 1) return false;
  c.Seek(40);
  return c.U32LE() == kEmfSignature;
}

MetafileWindow WmfWindow(std::span<const std::uint8_t> data) {
  MetafileWindow window;
  ByteCursor c(data, kFormat);
  if (data.size() >= 22 && c.U32LE() == kPlaceableKey) {
    c.Skip(2);  // handle
    std::int16_t box[4];
    for (auto& v : box) v = static_cast<std::int16_t>(c.U16LE());
    // Right and bottom turn into extents that keep their sign: 100 to 40 gives -60. The metafile's
    // own header follows at byte 22.
    window = {box[0], box[1], int{box[2]} - box[0], int{box[3]} - box[1], c.U16LE(), 22};
    if (window.unitsPerInch == 0) c.Fail("placeable header without units per inch");
    if (window.width == 0 || window.height == 0) c.Fail("placeable header with empty bounds");
  }
  // Without a placeable header this goes back to 0, since the key test may already have read four
  // bytes.
  c.Seek(window.headerAt);
  const std::uint16_t type = c.U16LE();
  const std::uint16_t headerWords = c.U16LE();
  if ((type != 1 && type != 2) || headerWords != 9) c.Fail("no metafile header");
  if (window.unitsPerInch != 0) return window;
  c.Seek(window.headerAt + 18);
  // The window the records set last gives the drawing's size.
  while (c.Left() >= 6) {
    const std::uint32_t words = c.U32LE();
    const std::uint16_t function = c.U16LE();
    // The size and function fields alone take three words; a smaller count would make params wrap
    // round. Function 0 ends the records.
    if (words < 3 || function == 0) break;
    // Sizes count 16-bit words and include the 6 bytes just read: 5 words leave 4 bytes, one y and
    // one x.
    const std::uint64_t params = std::uint64_t{words} * 2 - 6;
    if ((function == kSetWindowExt || function == kSetWindowOrg) && params >= 4) {
      // Parameters are stored last first, so y comes before x.
      const auto y = static_cast<std::int16_t>(c.U16LE());
      const auto x = static_cast<std::int16_t>(c.U16LE());
      if (function == kSetWindowExt) {
        window.width = x;
        window.height = y;
      } else {
        window.left = x;
        window.top = y;
      }
      // Clipped to what is left, so a record that claims too much ends the walk instead of running
      // past the data.
      c.Skip(std::min<std::uint64_t>(params - 4, c.Left()));
    } else {
      c.Skip(std::min<std::uint64_t>(params, c.Left()));
    }
  }
  if (window.width == 0 || window.height == 0)
    c.Fail("metafile tells no size (no placeable header, no window extent)");
  return window;
}

MetafileSize MeasureMetafile(std::span<const std::uint8_t> data) {
  const MetafileSize size = IsEnhancedMetafile(data) ? MeasureEmf(data) : MeasureWmf(data);
  CheckPictureSize(size.width, size.height);
  return size;
}

DecodedPicture RenderMetafile(std::span<const std::uint8_t> data, std::uint32_t width,
                              std::uint32_t height) {
  // Comes before the allocation, which is sized from these numbers.
  CheckPictureSize(width, height);
  if (!IsEnhancedMetafile(data)) WmfWindow(data);  // rejects what is no metafile before GDI
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  AllocatePixels(picture, std::uint64_t{width} * height * 4);
  PlayMetafile(data, width, height, picture.bgra.data());
  return picture;
}

const PictureReader& MetafileReader() {
  static const MetafileReaderImpl reader;
  return reader;
}

}  // namespace velmora
