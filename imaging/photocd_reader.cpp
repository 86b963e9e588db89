/*
 * Finds the Base image in a Photo CD image pac and has it converted to opaque BGRA in bands.
 * Inspect does the checking and hands the quarter turns to Decode in the layout's plan, so Decode
 * must get the layout that Inspect made for the same input.
 */
#include "imaging/photocd_reader.h"

#include <cstring>

#include "imaging/photocd_convert.h"
#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::size_t kSignatureOffset = 0x800;
constexpr std::size_t kOrientationOffset = 0xE02;
constexpr std::size_t kBaseOffset = 0x30000;

struct PhotoCdPlan {
  unsigned turns = 0;  // quarter turns counter-clockwise that make the picture upright
};

class PhotoCdReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    ByteCursor bytes(input.data, "Photo CD picture");
    bytes.Seek(kSignatureOffset);
    if (bytes.Left() < 7 || std::memcmp(bytes.Bytes(7).data(), "PCD_IPI", 7) != 0)
      bytes.Fail("not a Photo CD image pac");
    bytes.Seek(kOrientationOffset);
    // The low two bits give 0 to 3 quarter turns; an odd number swaps the sides to 512 x 768.
    const unsigned turns = bytes.U8() & 3;
    bytes.Seek(kBaseOffset);
    // Decode takes these same 589,824 bytes with an unchecked subspan, so their presence is
    // settled here.
    bytes.Bytes(kPhotoCdBaseBytes);
    const bool sideways = turns % 2 == 1;
    constexpr std::uint32_t W = kPhotoCdBaseWidth, H = kPhotoCdBaseHeight;
    PictureLayout layout;
    layout.size = sideways ? PictureSize{H, W} : PictureSize{W, H};
    layout.sourceBitsPerPixel = 24;
    layout.blankAlpha = 0;  // every pixel is written
    layout.plan = PhotoCdPlan{turns};
    return layout;
  }

  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const unsigned turns = std::any_cast<const PhotoCdPlan&>(layout.plan).turns;
    const auto base = input.data.subspan(kBaseOffset).first<kPhotoCdBaseBytes>();
    // Upright or sideways, the picture has 393,216 pixels, so one fixed extent fits both layouts.
    const std::span<std::uint8_t, kPhotoCdBasePixels * 4> out(canvas.Pixels(),
                                                              kPhotoCdBasePixels * 4);
    constexpr std::uint32_t H = kPhotoCdBaseHeight;
    // A multiple of the converter's group of 8 rows, so no group is cut short at a band's end.
    constexpr std::uint32_t kBand = 64;
    for (std::uint32_t y = 0; y < H; y += kBand) {
      ConvertPhotoCdRows(base, turns, out, y, y + kBand);
      steps.Step(y + kBand, H);
    }
  }
};

}  // namespace

const PictureReader& PhotoCdReader() {
  static const PhotoCdReaderImpl reader;
  return reader;
}

}  // namespace velmora
