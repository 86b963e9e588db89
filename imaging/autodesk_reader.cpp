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

DecodedPicture Paint(const ByteCursor& bytes, std::uint32_t width, std::uint32_t height,
                     std::span<const std::uint8_t> pixels, const Palette& palette,
                     ProgressSteps& steps) {
  const std::uint64_t count = CheckPictureSize(width, height);
  if (pixels.size() < count)
    bytes.Fail("pixel data too short for " + std::to_string(width) + " x " +
               std::to_string(height));
  DecodedPicture picture = NewPicture(width, height, 8);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t row = std::size_t{y} * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgb c = palette[pixels[row + x]];
      PutPixel(picture, row + x, c.r, c.g, c.b);
    }
    steps.Step(y + 1, height);
  }
  return picture;
}

// 32-byte header, 256 RGB entries of 0..63, then one byte a pixel.
DecodedPicture DecodeAnimator(ByteCursor& bytes, ProgressSteps& steps) {
  bytes.Seek(2);
  const std::uint32_t width = bytes.U16LE(), height = bytes.U16LE();
  bytes.Skip(4);  // placement on the screen
  const unsigned bits = bytes.U8(), compression = bytes.U8();
  if (bits != 8) bytes.Fail("unsupported bits per pixel " + std::to_string(bits));
  if (compression != 0) bytes.Fail("unsupported compression " + std::to_string(compression));
  bytes.Seek(32);
  const auto map = bytes.Bytes(kPaletteBytes);
  Palette palette{};
  for (std::size_t i = 0; i < 256; ++i)
    palette[i] = {Scale6To8(std::min(map[i * 3], std::uint8_t{63})),
                  Scale6To8(std::min(map[i * 3 + 1], std::uint8_t{63})),
                  Scale6To8(std::min(map[i * 3 + 2], std::uint8_t{63}))};
  return Paint(bytes, width, height, bytes.Bytes(bytes.Left()), palette, steps);
}

// 64-byte header, then chunks (size, type): 0 palette of 0..255 entries, 1 pixels.
DecodedPicture DecodeAnimatorPro(ByteCursor& bytes, ProgressSteps& steps) {
  bytes.Seek(6);
  const std::uint32_t width = bytes.U16LE(), height = bytes.U16LE();
  bytes.Seek(18);
  const unsigned bits = bytes.U8();
  if (bits != 8) bytes.Fail("unsupported bits per pixel " + std::to_string(bits));
  Palette palette{};
  for (std::size_t i = 0; i < 256; ++i)
    palette[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  std::span<const std::uint8_t> pixels;
  bool havePixels = false;
  bytes.Seek(64);
  while (bytes.Left() >= 6) {
    const std::uint32_t size = bytes.U32LE();
    const std::uint16_t type = bytes.U16LE();
    if (size < 6) bytes.Fail("chunk of " + std::to_string(size) + " bytes");
    const auto body = bytes.Bytes(size - 6);
    if (type == 0) {
      if (body.size() < 2 + kPaletteBytes) bytes.Fail("palette chunk too short");
      for (std::size_t i = 0; i < 256; ++i)
        palette[i] = {body[2 + i * 3], body[3 + i * 3], body[4 + i * 3]};
    } else if (type == 1 && !havePixels) {
      pixels = body;
      havePixels = true;
    }
  }
  if (!havePixels) bytes.Fail("no pixel chunk");
  return Paint(bytes, width, height, pixels, palette, steps);
}

DecodedPicture DecodeAutodesk(std::span<const std::uint8_t> data, ProgressSteps& steps) {
  ByteCursor bytes(data, "Autodesk picture");
  auto u16At = [&](std::size_t at) { return data[at] | (data[at + 1] << 8); };
  if (data.size() >= 32 && u16At(0) == kAnimatorId) return DecodeAnimator(bytes, steps);
  if (data.size() >= 64 && u16At(4) == kAnimatorProId) return DecodeAnimatorPro(bytes, steps);
  bytes.Fail("not an Autodesk Animator picture");
}

}  // namespace

const PictureReader& AutodeskReader() {
  static const DecodingReader<DecodeAutodesk> reader;
  return reader;
}

}  // namespace velmora
