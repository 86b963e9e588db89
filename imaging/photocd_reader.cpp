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

DecodedPicture DecodePhotoCd(std::span<const std::uint8_t> data, ProgressSteps& steps) {
  ByteCursor bytes(data, "Photo CD picture");
  bytes.Seek(kSignatureOffset);
  if (bytes.Left() < 7 || std::memcmp(bytes.Bytes(7).data(), "PCD_IPI", 7) != 0)
    bytes.Fail("not a Photo CD image pac");
  // Quarter turns counter-clockwise that make the picture upright.
  bytes.Seek(kOrientationOffset);
  const unsigned turns = bytes.U8() & 3;
  bytes.Seek(kBaseOffset);
  const auto base = bytes.Bytes(kPhotoCdBaseBytes);

  const bool sideways = turns % 2 == 1;
  constexpr std::uint32_t W = kPhotoCdBaseWidth, H = kPhotoCdBaseHeight;
  DecodedPicture picture;
  picture.width = sideways ? H : W;
  picture.height = sideways ? W : H;
  picture.sourceBitsPerPixel = 24;
  AllocatePixels(picture, kPhotoCdBasePixels * 4);  // every pixel is written below
  const std::span<std::uint8_t, kPhotoCdBasePixels * 4> out(picture.bgra.data(),
                                                            kPhotoCdBasePixels * 4);
  constexpr std::uint32_t kBand = 64;
  for (std::uint32_t y = 0; y < H; y += kBand) {
    ConvertPhotoCdRows(base.first<kPhotoCdBaseBytes>(), turns, out, y, y + kBand);
    steps.Step(y + kBand, H);
  }
  return picture;
}

}  // namespace

const PictureReader& PhotoCdReader() {
  static const DecodingReader<DecodePhotoCd> reader;
  return reader;
}

}  // namespace velmora
