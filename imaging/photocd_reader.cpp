#include "imaging/photocd_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::size_t kSignatureOffset = 0x800;
constexpr std::size_t kOrientationOffset = 0xE02;
constexpr std::size_t kBaseOffset = 0x30000;
constexpr std::uint32_t kBaseWidth = 768, kBaseHeight = 512;
// Two luma rows, then one row each of the half-size chroma planes C1 and C2.
constexpr std::size_t kRowPairBytes = kBaseWidth * 3;
constexpr std::size_t kBaseBytes = kRowPairBytes * kBaseHeight / 2;

// PhotoYCC holds colours brighter than reference white, up to about 346 on the 0..255 scale;
// the whole range is mapped onto 0..255 rather than clipped, as viewers show it.
constexpr float kExtendedRange = 346.0f;

std::uint8_t Clamp8(float v) {
  return static_cast<std::uint8_t>(
      std::clamp(std::lround(v * (255.0f / kExtendedRange)), 0L, 255L));
}

DecodedPicture DecodePhotoCd(std::span<const std::uint8_t> data, ProgressSteps& steps) {
  ByteCursor bytes(data, "Photo CD picture");
  bytes.Seek(kSignatureOffset);
  if (bytes.Left() < 7 || std::memcmp(bytes.Bytes(7).data(), "PCD_IPI", 7) != 0)
    bytes.Fail("not a Photo CD image pac");
  // Quarter turns counter-clockwise that make the picture upright.
  bytes.Seek(kOrientationOffset);
  const unsigned turns = bytes.U8() & 3;
  bytes.Seek(kBaseOffset);
  const auto base = bytes.Bytes(kBaseBytes);

  const bool sideways = turns % 2 == 1;
  DecodedPicture picture =
      NewPicture(sideways ? kBaseHeight : kBaseWidth, sideways ? kBaseWidth : kBaseHeight, 24);
  const std::uint32_t W = kBaseWidth, H = kBaseHeight, outWidth = picture.width;
  for (std::uint32_t y = 0; y < H; ++y) {
    const std::uint8_t* luma = base.data() + (y / 2) * kRowPairBytes + (y % 2) * W;
    // Chroma sits at every other pixel of every other row; odd rows and columns average the
    // neighbours.
    const std::uint32_t cy0 = y / 2, cy1 = std::min(cy0 + (y % 2), H / 2 - 1);
    const std::uint8_t* c1a = base.data() + cy0 * kRowPairBytes + 2 * W;
    const std::uint8_t* c1b = base.data() + cy1 * kRowPairBytes + 2 * W;
    for (std::uint32_t x = 0; x < W; ++x) {
      const std::uint32_t cx0 = x / 2, cx1 = std::min(cx0 + (x % 2), W / 2 - 1);
      const float c1 = (c1a[cx0] + c1a[cx1] + c1b[cx0] + c1b[cx1]) / 4.0f;
      const float c2 =
          (c1a[W / 2 + cx0] + c1a[W / 2 + cx1] + c1b[W / 2 + cx0] + c1b[W / 2 + cx1]) / 4.0f;
      const float l = 1.3584f * luma[x];
      const float chroma1 = 2.2179f * (c1 - 156.0f);
      const float chroma2 = 1.8215f * (c2 - 137.0f);
      std::uint32_t ox = x, oy = y;
      switch (turns) {
        case 1:
          ox = y, oy = W - 1 - x;
          break;
        case 2:
          ox = W - 1 - x, oy = H - 1 - y;
          break;
        case 3:
          ox = H - 1 - y, oy = x;
          break;
      }
      PutPixel(picture, std::size_t{oy} * outWidth + ox, Clamp8(l + chroma2),
               Clamp8(l - 0.194f * chroma1 - 0.509f * chroma2), Clamp8(l + chroma1));
    }
    steps.Step(y + 1, H);
  }
  return picture;
}

}  // namespace

const PictureReader& PhotoCdReader() {
  static const DecodingReader<DecodePhotoCd> reader;
  return reader;
}

}  // namespace velmora
