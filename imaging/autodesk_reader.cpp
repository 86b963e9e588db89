/*
 * Reads two kinds of 8-bit palette picture, told apart by an identifier in the header. Inspect has
 * the matching header parser build an AutodeskPlan, checks that enough pixel bytes are there and
 * stores the plan in the layout. Decode takes that plan back and looks up each pixel byte in its
 * palette, so it must get the same input that Inspect saw. The reader object holds no state
 * between calls.
 */
#include "imaging/autodesk_reader.h"

#include <algorithm>
#include <array>

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::uint16_t kAnimatorId = 0x9119;
constexpr std::uint16_t kAnimatorProId = 0x9500;
constexpr std::size_t kPaletteBytes = 768;

struct Rgb {
  std::uint8_t r, g, b;
};
using Palette = std::array<Rgb, 256>;

// What the headers say: the size, the colours and where the pixels lie in the file.
struct AutodeskPlan {
  std::uint32_t width = 0, height = 0;
  Palette palette{};
  // Offset from the start of the whole input, so that Decode can cut the pixels out without
  // parsing again.
  std::size_t pixelsAt = 0, pixelBytes = 0;
};

void CheckFits(const ByteCursor& bytes, const AutodeskPlan& plan) {
  const std::uint64_t count = CheckPictureSize(plan.width, plan.height);
  // Decode indexes the pixels without a check of its own, so a plan must pass here first. Extra
  // bytes are allowed: 320 x 200 needs at least 64000.
  if (plan.pixelBytes < count)
    bytes.Fail("pixel data too short for " + std::to_string(plan.width) + " x " +
               std::to_string(plan.height));
}

// 32-byte header, 256 RGB entries of 0..63, then one byte a pixel.
AutodeskPlan InspectAnimator(ByteCursor& bytes) {
  AutodeskPlan plan;
  bytes.Seek(2);
  plan.width = bytes.U16LE();
  plan.height = bytes.U16LE();
  bytes.Skip(4);  // placement on the screen
  const unsigned bits = bytes.U8(), compression = bytes.U8();
  if (bits != 8) bytes.Fail("unsupported bits per pixel " + std::to_string(bits));
  if (compression != 0) bytes.Fail("unsupported compression " + std::to_string(compression));
  bytes.Seek(32);
  const auto map = bytes.Bytes(kPaletteBytes);
  // Entries above 63 are clamped first, so Scale6To8 gets six-bit values even from a damaged
  // palette.
  for (std::size_t i = 0; i < 256; ++i)
    plan.palette[i] = {Scale6To8(std::min(map[i * 3], std::uint8_t{63})),
                       Scale6To8(std::min(map[i * 3 + 1], std::uint8_t{63})),
                       Scale6To8(std::min(map[i * 3 + 2], std::uint8_t{63}))};
  plan.pixelsAt = bytes.Pos();
  plan.pixelBytes = bytes.Left();
  return plan;
}

// 64-byte header, then chunks (size, type): 0 palette of 0..255 entries, 1 pixels.
AutodeskPlan InspectAnimatorPro(ByteCursor& bytes) {
  AutodeskPlan plan;
  bytes.Seek(6);
  plan.width = bytes.U16LE();
  plan.height = bytes.U16LE();
  bytes.Seek(18);
  const unsigned bits = bytes.U8();
  if (bits != 8) bytes.Fail("unsupported bits per pixel " + std::to_string(bits));
  // A grey ramp stands in until a palette chunk replaces it, so a file without one still decodes.
  for (std::size_t i = 0; i < 256; ++i)
    plan.palette[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  bool havePixels = false;
  bytes.Seek(64);
  // Fewer than six bytes cannot hold a chunk header, so such a tail is ignored.
  while (bytes.Left() >= 6) {
    const std::uint32_t size = bytes.U32LE();
    const std::uint16_t type = bytes.U16LE();
    // The size counts the six header bytes too. A smaller one would make size - 6 below wrap round
    // to a huge length.
    if (size < 6) bytes.Fail("chunk of " + std::to_string(size) + " bytes");
    const std::size_t at = bytes.Pos();
    const auto body = bytes.Bytes(size - 6);
    if (type == 0) {
      // Two bytes precede the entries, so the body needs 770 bytes and the whole chunk 776.
      if (body.size() < 2 + kPaletteBytes) bytes.Fail("palette chunk too short");
      for (std::size_t i = 0; i < 256; ++i)
        plan.palette[i] = {body[2 + i * 3], body[3 + i * 3], body[4 + i * 3]};
    } else if (type == 1 && !havePixels) {
      plan.pixelsAt = at;
      plan.pixelBytes = body.size();
      havePixels = true;
    }
  }
  if (!havePixels) bytes.Fail("no pixel chunk");
  return plan;
}

class AutodeskReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    const auto data = input.data;
    ByteCursor bytes(data, "Autodesk picture");
    auto u16At = [&](std::size_t at) { return data[at] | (data[at + 1] << 8); };
    AutodeskPlan plan;
    // The size tests come first because u16At reads without a bounds check.
    if (data.size() >= 32 && u16At(0) == kAnimatorId)
      plan = InspectAnimator(bytes);
    else if (data.size() >= 64 && u16At(4) == kAnimatorProId)
      plan = InspectAnimatorPro(bytes);
    else
      bytes.Fail("not an Autodesk Animator picture");
    CheckFits(bytes, plan);
    PictureLayout layout;
    layout.size = {plan.width, plan.height};
    layout.sourceBitsPerPixel = 8;
    layout.plan = plan;
    return layout;
  }

  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const auto& plan = std::any_cast<const AutodeskPlan&>(layout.plan);
    const auto pixels = input.data.subspan(plan.pixelsAt, plan.pixelBytes);
    std::uint8_t* out = canvas.Pixels();
    for (std::uint32_t y = 0; y < plan.height; ++y) {
      const std::size_t row = std::size_t{y} * plan.width;
      for (std::uint32_t x = 0; x < plan.width; ++x) {
        // Any byte value is a valid index, as the palette has 256 entries. Rows follow each other
        // without padding.
        const Rgb c = plan.palette[pixels[row + x]];
        PutRgba(out + (row + x) * 4, c.r, c.g, c.b, 255);
      }
      steps.Step(y + 1, plan.height);
    }
  }
};

}  // namespace

const PictureReader& AutodeskReader() {
  static const AutodeskReaderImpl reader;
  return reader;
}

}  // namespace velmora
