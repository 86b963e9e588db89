/*
 * Checks WebP and HEIF headers by hand and throws PictureError when they do not fit.
 * CheckWebpHeader tests the container, then takes the size from whichever of three kinds the first
 * chunk is and holds it to the picture limits. CheckHeifHeader only looks for a known brand.
 * FourCc tests the length itself, so it may be asked before the size is known.
 */
#include <algorithm>
#include <string>

#include "base/byte_order.h"
#include "imaging/optional_codec_readers.h"

namespace velmora {
namespace {

bool FourCc(std::span<const std::uint8_t> data, std::size_t at, const char* code) {
  return data.size() >= at + 4 && std::equal(code, code + 4, data.begin() + at);
}

std::uint32_t Le24(const std::uint8_t* p) { return p[0] | p[1] << 8 | std::uint32_t{p[2]} << 16; }

}  // namespace

PictureSize CheckWebpHeader(std::span<const std::uint8_t> data) {
  if (!FourCc(data, 0, "RIFF") || !FourCc(data, 8, "WEBP"))
    throw PictureError("WebP: not a WebP file");
  // 20 bytes lead up to the first chunk's data, and the longest header below reads 10 more.
  if (data.size() < 30) throw PictureError("WebP: file too short");
  // The RIFF length leaves out its own first 8 bytes; data after the end it gives is accepted.
  if (std::uint64_t{Le32(&data[4])} + 8 > data.size()) throw PictureError("WebP: file cut short");
  const std::uint32_t chunk = Le32(&data[16]);
  const std::uint8_t* p = &data[20];
  std::uint64_t w = 0, h = 0;
  if (FourCc(data, 12, "VP8 ")) {
    // Bit 0 is clear in a key frame, the kind that carries the start code and size.
    if (chunk < 10 || (p[0] & 1) || p[3] != 0x9D || p[4] != 0x01 || p[5] != 0x2A)
      throw PictureError("WebP: damaged lossy frame header");
    // The upper two bits hold a scaling hint, not size.
    w = Le16(p + 6) & 0x3FFF;
    h = Le16(p + 8) & 0x3FFF;
  } else if (FourCc(data, 12, "VP8L")) {
    if (chunk < 5 || p[0] != 0x2F) throw PictureError("WebP: damaged lossless header");
    const std::uint32_t bits = Le32(p + 1);
    // Sizes are stored less one: 0x3FFF means 16384.
    w = (bits & 0x3FFF) + 1;
    h = ((bits >> 14) & 0x3FFF) + 1;
  } else if (FourCc(data, 12, "VP8X")) {
    if (chunk < 10) throw PictureError("WebP: damaged extended header");
    if (p[0] & 0x02) throw PictureError("WebP: animations are not read");
    w = std::uint64_t{Le24(p + 4)} + 1;
    h = std::uint64_t{Le24(p + 7)} + 1;
  } else {
    throw PictureError("WebP: unknown first chunk");
  }
  if (std::uint64_t{chunk} + 20 > data.size()) throw PictureError("WebP: first chunk cut short");
  CheckPictureSize(w, h);
  return {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

void CheckHeifHeader(std::span<const std::uint8_t> data) {
  if (!FourCc(data, 4, "ftyp") || data.size() < 16)
    throw PictureError("HEIF: not an ISO media file");
  // A box of 24 bytes is searched at 8, 16 and 20, passing over the minor version at 12.
  const std::uint64_t box = std::min<std::uint64_t>(Be32(&data[0]), data.size());
  static const char* const kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                        "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  // The major brand, then the compatible ones after the minor version.
  for (std::size_t at = 8; at + 4 <= box; at += at == 8 ? 8 : 4)
    for (const char* brand : kBrands)
      if (FourCc(data, at, brand)) return;
  throw PictureError("HEIF: no HEIF or AVIF brand");
}

}  // namespace velmora
