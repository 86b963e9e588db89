/*
 * Finds the orientation in a file's bytes and applies it to decoded pixels. The JPEG scan walks
 * the marker segments to the Exif block and passes that block's range to the TIFF scan, which also
 * serves whole TIFF files. Both answer kUpright for a structure they cannot follow. StoredDrawSize
 * adapts the caller's size callback to the stored pixels before a decode, and MakeUpright moves
 * the pixels after it, so both must be given the same orientation.
 */
#include "imaging/exif_orientation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/byte_order.h"

namespace velmora {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
// Directories of more entries are not photographs' own; the scan stays short.
constexpr std::uint16_t kMaxEntries = 1024;

// Testing `at` against `end` first keeps the subtraction from wrapping. A short read counts as a
// failure.
bool ReadExactly(ByteSource& source, std::uint64_t at, std::uint64_t end, void* out,
                 std::size_t count) {
  if (at > end || end - at < count) return false;
  return source.ReadAt(at, out, count) == count;
}

}  // namespace

int TiffOrientation(ByteSource& source, std::uint64_t base, std::uint64_t end) {
  end = std::min(end, source.Size());
  std::array<std::uint8_t, 8> header{};
  if (!ReadExactly(source, base, end, header.data(), header.size())) return kUpright;
  bool little;
  if (header[0] == 'I' && header[1] == 'I')
    little = true;
  else if (header[0] == 'M' && header[1] == 'M')
    little = false;
  else
    return kUpright;
  auto u16 = [little](const std::uint8_t* p) { return little ? Le16(p) : Be16(p); };
  auto u32 = [little](const std::uint8_t* p) { return little ? Le32(p) : Be32(p); };
  if (u16(&header[2]) != 42) return kUpright;
  // Offsets count from the TIFF header, not from the start of the file: with base 30, an offset of
  // 8 means byte 38.
  const std::uint64_t ifd = base + u32(&header[4]);
  std::array<std::uint8_t, 2> countBytes{};
  if (!ReadExactly(source, ifd, end, countBytes.data(), 2)) return kUpright;
  const std::uint16_t count = std::min(u16(countBytes.data()), kMaxEntries);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::array<std::uint8_t, 12> entry{};
    if (!ReadExactly(source, ifd + 2 + std::uint64_t{i} * 12, end, entry.data(), entry.size()))
      return kUpright;
    const std::uint16_t tag = u16(&entry[0]);
    // Entries come sorted by tag: past it, there is none.
    if (tag > kOrientationTag) return kUpright;
    if (tag != kOrientationTag) continue;
    // A single SHORT sits in the first two of the entry's four value bytes in either byte order,
    // so it is read at byte 8 and no offset is followed.
    if (u16(&entry[2]) != kShortType || u32(&entry[4]) != 1) return kUpright;
    const int value = u16(&entry[8]);
    return value >= 1 && value <= 8 ? value : kUpright;
  }
  return kUpright;
}

int TiffOrientation(std::span<const std::uint8_t> data) {
  MemoryByteSource source(data);
  return TiffOrientation(source, 0, data.size());
}

int JpegOrientation(std::span<const std::uint8_t> data) {
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return kUpright;
  std::size_t at = 2;
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF) return kUpright;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The first scan, or a frame's end: no Exif segment comes after.
    if (marker == 0xDA || marker == 0xD9) return kUpright;
    // The length counts its own two bytes but not the marker. With `at` 2 and length 16, the body
    // starts at 6, holds 14 bytes, and the next marker is at 20.
    const std::size_t length = Be16(&data[at + 2]);
    if (length < 2 || length > data.size() - at - 2) return kUpright;
    const std::size_t body = at + 4, bodySize = length - 2;
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    // APP1 segments can carry other data, such as XMP, so the signature decides; a segment without
    // it is stepped over.
    if (marker == 0xE1 && bodySize > sizeof kExif &&
        std::memcmp(&data[body], kExif, sizeof kExif) == 0) {
      MemoryByteSource source(data);
      return TiffOrientation(source, body + sizeof kExif, body + bodySize);
    }
    at = body + bodySize;
  }
  return kUpright;
}

// Only orientations 5 to 8 need a wrapper. For a stored 4000 x 3000 picture the callback is asked
// about 3000 x 4000, and its answer of 300 x 400 is returned as 400 x 300. The callback is
// captured by value, so the result may outlive the argument.
DrawSizeFn StoredDrawSize(const DrawSizeFn& upright, int orientation) {
  if (!upright || !SwapsSides(orientation)) return upright;
  return [upright, orientation](PictureSize stored) {
    return UprightSize(upright(UprightSize(stored, orientation)), orientation);
  };
}

void MakeUpright(DecodedPicture& picture, int orientation) {
  if (orientation < 2 || orientation > 8) return;
  const std::uint32_t w = picture.width, h = picture.height;
  // All the indexing below relies on exactly four bytes per pixel; a buffer of another size is
  // left as it is.
  if (picture.bgra.size() != std::size_t{w} * h * 4) return;
  const std::uint32_t* in = nullptr;
  // Reads through `in`, which stays null until the quarter turn sets it, so this must not be
  // called earlier.
  auto pixel = [&](std::uint32_t x, std::uint32_t y) { return in[std::size_t{y} * w + x]; };
  if (!SwapsSides(orientation)) {
    // Mirrors and the half turn, in place.
    auto* px = reinterpret_cast<std::uint32_t*>(picture.bgra.data());
    // Orientation 3 takes both steps, since reversing each row and then the order of the rows
    // makes a half turn; 2 takes only the first and 4 only the second.
    if (orientation == 2 || orientation == 3)
      for (std::uint32_t y = 0; y < h; ++y)
        std::reverse(px + std::size_t{y} * w, px + (y + 1) * std::size_t{w});
    if (orientation == 3 || orientation == 4)
      for (std::uint32_t y = 0; y < h / 2; ++y)
        std::swap_ranges(px + std::size_t{y} * w, px + (y + 1) * std::size_t{w},
                         px + std::size_t{h - 1 - y} * w);
    return;
  }
  // A quarter turn needs a second buffer; the first is freed once it is filled.
  DecodedPicture turned;
  AllocatePixels(turned, picture.bgra.size());
  in = reinterpret_cast<const std::uint32_t*>(picture.bgra.data());
  auto* out = reinterpret_cast<std::uint32_t*>(turned.bgra.data());
  // The upright picture is h wide and w high; each of its pixels comes from stored (sx, sy).
  for (std::uint32_t y = 0; y < w; ++y) {
    for (std::uint32_t x = 0; x < h; ++x) {
      std::uint32_t sx = y, sy = x;  // 5: transposed
      // For a stored 3 x 2 picture with orientation 6, upright (0, 0) comes from stored (0, 1),
      // the bottom left corner, and upright (1, 0) from stored (0, 0).
      switch (orientation) {
        case 6:  // a quarter turn clockwise
          sy = h - 1 - x;
          break;
        case 7:  // transverse
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:  // a quarter turn anticlockwise
          sx = w - 1 - y;
          break;
      }
      out[std::size_t{y} * h + x] = pixel(sx, sy);
    }
  }
  picture.bgra = std::move(turned.bgra);
  picture.memory = std::move(turned.memory);
  picture.width = h;
  picture.height = w;
  picture.fullSize = UprightSize(picture.fullSize, orientation);
}

}  // namespace velmora
