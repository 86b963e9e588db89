#include "wallpaper/imaging/autodesk_reader.h"

#include <algorithm>
#include <array>

#include "wallpaper/imaging/picture_bytes.h"

namespace velmora {
namespace {

constexpr std::uint16_t kAnimatorId = 0x9119;
constexpr std::uint16_t kAnimatorProId = 0x9500;
constexpr std::size_t kPaletteBytes = 768;

struct Rgb {
  std::uint8_t r, g, b;
};
using Palette = std::array<Rgb, 256>;

DecodedPicture Paint(const PictureBytes& bytes, std::uint32_t width, std::uint32_t height,
                     std::span<const std::uint8_t> pixels, const Palette& palette,
                     ProgressSteps& steps) {
  const std::uint64_t count = CheckPictureSize(width, height);
  if (pixels.size() < count) bytes.Fail("pixel data too short for " + std::to_string(width) + " x " + std::to_string(height));
  DecodedPicture picture = NewPicture(width, height, 8);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t row = std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgb c = palette[pixels[row + x]];
      PutPixel(picture, row + x, c.r, c.g, c.b);
    }
    steps.Step(y + 1, height);
  }
  steps.Done();
  return picture;
}

// 32-byte header, 256 RGB entries of 0..63, then one byte a pixel.
DecodedPicture DecodeAnimator(const PictureBytes& bytes, ProgressSteps& steps) {
  const std::uint32_t width = bytes.U16LE(2), height = bytes.U16LE(4);
  if (bytes.U8(10) != 8) bytes.Fail("unsupported bits per pixel " + std::to_string(bytes.U8(10)));
  if (bytes.U8(11) != 0) bytes.Fail("unsupported compression " + std::to_string(bytes.U8(11)));
  const auto map = bytes.Bytes(32, kPaletteBytes);
  Palette palette{};
  for (std::size_t i = 0; i < 256; ++i)
    palette[i] = {Scale6To8(std::min(map[i * 3], std::uint8_t{63})), Scale6To8(std::min(map[i * 3 + 1], std::uint8_t{63})),
                  Scale6To8(std::min(map[i * 3 + 2], std::uint8_t{63}))};
  return Paint(bytes, width, height, bytes.From(32 + kPaletteBytes), palette, steps);
}

// 64-byte header, then chunks (size, type): 0 palette of 0..255 entries, 1 pixels.
DecodedPicture DecodeAnimatorPro(const PictureBytes& bytes, ProgressSteps& steps) {
  const std::uint32_t width = bytes.U16LE(6), height = bytes.U16LE(8);
  if (bytes.U8(18) != 8) bytes.Fail("unsupported bits per pixel " + std::to_string(bytes.U8(18)));
  Palette palette{};
  for (std::size_t i = 0; i < 256; ++i) palette[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  std::span<const std::uint8_t> pixels;
  bool havePixels = false;
  std::uint64_t at = 64;
  while (at + 6 <= bytes.size()) {
    const std::uint32_t size = bytes.U32LE(at);
    const std::uint16_t type = bytes.U16LE(at + 4);
    if (size < 6) bytes.Fail("chunk of " + std::to_string(size) + " bytes");
    const auto body = bytes.Bytes(at + 6, size - 6);
    if (type == 0) {
      if (body.size() < 2 + kPaletteBytes) bytes.Fail("palette chunk too short");
      for (std::size_t i = 0; i < 256; ++i) palette[i] = {body[2 + i * 3], body[3 + i * 3], body[4 + i * 3]};
    } else if (type == 1 && !havePixels) {
      pixels = body;
      havePixels = true;
    }
    at += size;
  }
  if (!havePixels) bytes.Fail("no pixel chunk");
  return Paint(bytes, width, height, pixels, palette, steps);
}

class AutodeskPictureReader final : public PictureReader {
 public:
  DecodedPicture Read(std::span<const std::uint8_t> data,
                      const ProgressFn& progress) const override {
    const PictureBytes bytes(data, "Autodesk picture");
    ProgressSteps steps(progress);
    if (bytes.size() >= 32 && bytes.U16LE(0) == kAnimatorId) return DecodeAnimator(bytes, steps);
    if (bytes.size() >= 64 && bytes.U16LE(4) == kAnimatorProId) return DecodeAnimatorPro(bytes, steps);
    bytes.Fail("not an Autodesk Animator picture");
  }
};

}  // namespace

const PictureReader& AutodeskReader() {
  static const AutodeskPictureReader reader;
  return reader;
}

}  // namespace velmora
