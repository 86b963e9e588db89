/*
 * Finds a picture's sides by reading a few bytes of its file. PictureFileHeaderSize turns the
 * path's extension into a family, opens the file and hands it to ReadHeaderSize, which picks the
 * parser for that family. Each parser here checks its format's leading bytes before it takes the
 * sides, so a misnamed file yields nothing, and passes the sides through Checked. Short reads,
 * unfit headers and thrown Errors all end as nullopt.
 */
#include "imaging/picture_header_size.h"

#include <array>
#include <cstdint>

#include "imaging/codec_headers.h"

namespace velmora {

namespace {

// A short read counts as failure, so the missing bytes of a cut-off file are not taken for zeros.
template <std::size_t N>
bool ReadExactly(ByteSource& source, std::uint64_t offset, std::array<std::uint8_t, N>& out) {
  return source.ReadAt(offset, out.data(), N) == N;
}

// Joining bytes by shifts makes the result independent of the host's byte order: 07 80 gives 1920
// here and 32775 in Little16.
std::uint32_t Big16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t Big32(const std::uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }
std::uint32_t Little16(const std::uint8_t* p) { return std::uint32_t{p[1]} << 8 | p[0]; }
std::uint32_t Little32(const std::uint8_t* p) { return Little16(p + 2) << 16 | Little16(p); }

std::optional<PictureSize> Checked(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return std::nullopt;
  return PictureSize{width, height};
}

// C4, C8 and CC lie within the range but mark Huffman tables, a reserved extension and arithmetic
// conditioning, not frames.
bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first frame header; each step reads 4 bytes.
std::optional<PictureSize> JpegSize(ByteSource& source) {
  std::array<std::uint8_t, 2> soi{};
  if (!ReadExactly(source, 0, soi) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
  std::uint64_t at = 2;
  const std::uint64_t end = source.Size();
  // Every turn moves on by at least one byte, so the walk ends on damaged data too.
  while (at + 4 <= end) {
    std::array<std::uint8_t, 4> segment{};
    if (!ReadExactly(source, at, segment) || segment[0] != 0xFF) return std::nullopt;
    const std::uint8_t marker = segment[1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
    const std::uint32_t length = Big16(&segment[2]);
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      std::array<std::uint8_t, 5> frame{};  // precision, height, width
      // The length counts its own two bytes, so 7 is the least that covers the five frame bytes.
      if (length < 7 || !ReadExactly(source, at + 4, frame)) return std::nullopt;
      return Checked(Big16(&frame[3]), Big16(&frame[1]));
    }
    // The marker's two bytes are not in the length: a segment at 2 with length 16 puts the next
    // marker at 20.
    at += 2 + std::uint64_t{length};
  }
  return std::nullopt;
}

// IHDR must be the first chunk: its type stands at 12, after the signature and the chunk length,
// then the width at 16 and the height at 20.
std::optional<PictureSize> PngSize(ByteSource& source) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::array<std::uint8_t, 24> head{};
  if (!ReadExactly(source, 0, head)) return std::nullopt;
  for (std::size_t i = 0; i < sizeof kSignature; ++i)
    if (head[i] != kSignature[i]) return std::nullopt;
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
  return Checked(Big32(&head[16]), Big32(&head[20]));
}

std::optional<PictureSize> GifSize(ByteSource& source) {
  std::array<std::uint8_t, 10> head{};
  if (!ReadExactly(source, 0, head) || head[0] != 'G' || head[1] != 'I' || head[2] != 'F')
    return std::nullopt;
  return Checked(Little16(&head[6]), Little16(&head[8]));
}

std::optional<PictureSize> BmpSize(ByteSource& source) {
  std::array<std::uint8_t, 26> head{};
  if (!ReadExactly(source, 0, head) || head[0] != 'B' || head[1] != 'M') return std::nullopt;
  const std::uint32_t infoSize = Little32(&head[14]);
  // The 12-byte info header stores 16-bit sides, the longer ones 32-bit sides.
  if (infoSize == 12) return Checked(Little16(&head[18]), Little16(&head[20]));
  if (infoSize < 40) return std::nullopt;
  // A negative height is a top-down bitmap.
  const auto height = static_cast<std::int32_t>(Little32(&head[22]));
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits. A stored FFFFFC18 is -1000 and gives 1000 rows.
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  if (rows > kMaxPictureSide) return std::nullopt;
  return Checked(Little32(&head[18]), static_cast<std::uint32_t>(rows));
}

}  // namespace

std::optional<PictureSize> ReadHeaderSize(ByteSource& source, PictureFamily family) {
  try {
    switch (family) {
      case PictureFamily::Jpeg:
        return JpegSize(source);
      case PictureFamily::Png:
        return PngSize(source);
      case PictureFamily::Gif:
        return GifSize(source);
      case PictureFamily::Bitmap:
        return BmpSize(source);
      case PictureFamily::Tiff:
        return CheckTiffHeader(source);
      default:
        return std::nullopt;
    }
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<PictureSize> PictureFileHeaderSize(FileSystem& files, const std::string& path) {
  try {
    const PictureFamily family = PictureFormatForFile(path).family;
    const std::unique_ptr<ByteSource> source = files.OpenForReading(path, kMaxPictureFileBytes);
    return ReadHeaderSize(*source, family);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace velmora
