/*
 * Finds the size of a JPEG, PNG, GIF or TIFF picture from its headers and throws PictureError when
 * the file holds too little data to fill it, without decoding a pixel. The tests compare the
 * picture's raw size with the most its compression could yield from the bytes there are, or its
 * coded blocks with the fewest bits they can take. InspectCodec picks the check for a format and
 * gathers size, orientation and decoding plan into one layout. JPEG, PNG and GIF are parsed from
 * memory, while TIFF goes through a small read window because its source may be a file.
 */
#include "imaging/codec_headers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/exif_orientation.h"
#include "imaging/optional_codec_readers.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

// What the frame header says of one component, plus what the scans have shown so far. `blocks` is
// its number of 8x8 blocks, and `scanned` turns true once a scan has carried its first DC data.
struct JpegComponent {
  unsigned id = 0, h = 1, v = 1;
  std::uint64_t blocks = 0;
  bool scanned = false;
};

// 0xC4, 0xC8 and 0xCC lie inside the range of frame markers but mean Huffman tables, a reserved
// code and arithmetic conditioning.
bool IsFrameMarker(unsigned m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Bytes of entropy-coded data from `at` to the next marker that is not a restart marker (a
// stuffed 0xFF 0x00 counts as its two bytes); `at` ends on that marker's 0xFF.
std::uint64_t EntropyBytes(std::span<const std::uint8_t> data, std::size_t& at) {
  // For 12 FF 00 34 FF D0 56 FF D9 the count is 5: the three plain bytes and the stuffed pair,
  // without the restart marker. `at` ends at 7, on the FF of FF D9.
  std::uint64_t count = 0;
  while (at < data.size()) {
    const void* ff = std::memchr(data.data() + at, 0xFF, data.size() - at);
    const std::size_t next =
        ff ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data.data())
           : data.size();
    count += next - at;
    at = next;
    // A lone 0xFF as the last byte has no marker code to look at, so it ends the data uncounted.
    // With no 0xFF left, `at` is already data.size().
    if (at + 1 >= data.size()) break;
    const unsigned m = data[at + 1];
    if (m == 0x00) {
      count += 2;
      at += 2;
    } else if (m >= 0xD0 && m <= 0xD7) {
      at += 2;
    } else if (m == 0xFF) {
      // Moves by one byte only, since the second 0xFF may itself begin the marker.
      ++at;  // fill byte before a marker
    } else {
      break;
    }
  }
  return count;
}

// Rounds a / b up; b must not be 0.
std::uint64_t Ceil(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// As ByteCursor, over a source that may be a file: the bytes near the position are read in
// blocks, so a directory costs a read or two.
class SourceCursor {
 public:
  SourceCursor(ByteSource& source, const char* format)
      : source_(source), size_(source.Size()), format_(format) {}

  std::uint64_t Pos() const { return pos_; }
  std::uint64_t Size() const { return size_; }
  void Seek(std::uint64_t pos) {
    // The end itself is a valid position; only a read from there fails. Keeping pos_ <= size_ is
    // what stops size_ - pos_ from wrapping in the other methods.
    if (pos > size_) Fail("offset past the end of the file");
    pos_ = pos;
  }
  void Skip(std::uint64_t count) {
    if (count > size_ - pos_) Fail("file ends early");
    pos_ += count;
  }
  // Compares without moving, so several signatures can be tried in turn. Too few bytes left is a
  // plain mismatch, not an error.
  bool LooksAt(const void* bytes, std::size_t count) {
    if (count > size_ - pos_) return false;
    const std::uint64_t at = pos_;
    const bool same = std::memcmp(Take(count), bytes, count) == 0;
    pos_ = at;
    return same;
  }
  std::uint8_t U8() { return *Take(1); }
  std::uint16_t U16BE() { return Be16(Take(2)); }
  std::uint32_t U32BE() { return Be32(Take(4)); }
  std::uint16_t U16LE() { return Le16(Take(2)); }
  std::uint32_t U32LE() { return Le32(Take(4)); }
  [[noreturn]] void Fail(const std::string& what) const {
    throw PictureError(std::string(format_) + ": " + what);
  }

 private:
  // Returns a pointer into the window, good only until the next call that refills it. `count` must
  // not exceed the window's 4096 bytes.
  const std::uint8_t* Take(std::size_t count) {
    if (count > size_ - pos_) Fail("file ends early");
    // Refills when the position lies before the window or the bytes run past its filled part. With
    // 4096 bytes loaded from 0, a 4-byte read at 4094 reloads from 4094, so a value is never split
    // between two windows.
    if (pos_ < start_ || pos_ - start_ + count > filled_) {
      start_ = pos_;
      filled_ = source_.ReadAt(pos_, window_, sizeof window_);
      if (filled_ < count) Fail("file ends early");  // it shrank since it was opened
    }
    const std::uint8_t* p = window_ + (pos_ - start_);
    pos_ += count;
    return p;
  }

  ByteSource& source_;
  std::uint64_t size_;
  const char* format_;
  std::uint64_t pos_ = 0, start_ = 0;
  std::size_t filled_ = 0;
  std::uint8_t window_[4096];
};

}  // namespace

// Walks the segments up to the end marker, the only way out of the loop without an error. The
// frame header gives the block counts, and the scans after it are measured against them.
PictureSize CheckJpegHeader(std::span<const std::uint8_t> data) {
  ByteCursor c(data, "JPEG");
  if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) c.Fail("not a JPEG file");
  c.Skip(2);
  PictureSize size;
  std::vector<JpegComponent> components;
  bool progressive = false, arithmetic = false;
  for (;;) {
    // Stray bytes between segments are passed over, as decoders do.
    while (c.Left() > 0 && data[c.Pos()] != 0xFF) c.Skip(1);
    if (c.Left() < 2) c.Fail("file ends before its last scan");
    c.Skip(1);
    unsigned m = c.U8();
    while (m == 0xFF && c.Left() > 0) m = c.U8();
    if (m == 0xD9) break;
    // Restart markers and 0x01 have no length field, so reading one would misplace the walk. 0xFF
    // is left here only when fill bytes run to the end of the data.
    if ((m >= 0xD0 && m <= 0xD7) || m == 0x01 || m == 0xFF) continue;
    const unsigned length = c.U16BE();
    if (length < 2) c.Fail("bad segment length");
    // The segment gets its own cursor, so its fields cannot be read beyond its stated length. `c`
    // already stands after it, which for a scan is the start of the entropy-coded data.
    ByteCursor segment(c.Bytes(length - 2), "JPEG");
    if (IsFrameMarker(m)) {
      // A frame with no components is refused below, so a non-empty list means a frame header was
      // already read.
      if (!components.empty()) c.Fail("a second frame header");
      segment.Skip(1);  // precision
      size.height = segment.U16BE();
      size.width = segment.U16BE();
      CheckPictureSize(size.width, size.height);
      const unsigned count = segment.U8();
      if (count == 0 || count > 4) c.Fail("unsupported number of components");
      unsigned hMax = 1, vMax = 1;
      for (unsigned i = 0; i < count; ++i) {
        JpegComponent k;
        k.id = segment.U8();
        const unsigned sampling = segment.U8();
        k.h = sampling >> 4;
        k.v = sampling & 15;
        segment.Skip(1);
        if (k.h < 1 || k.h > 4 || k.v < 1 || k.v > 4) c.Fail("bad sampling factors");
        hMax = std::max(hMax, k.h);
        vMax = std::max(vMax, k.v);
        components.push_back(k);
      }
      // Needs a second pass because the largest factors are known only after all components are
      // read. At 100x50, a 2x2 component beside 1x1 ones has 13 * 7 = 91 blocks, and each 1x1 one
      // has 7 * 4 = 28.
      for (auto& k : components)
        k.blocks = Ceil(Ceil(std::uint64_t{size.width} * k.h, hMax), 8) *
                   Ceil(Ceil(std::uint64_t{size.height} * k.v, vMax), 8);
      progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
      arithmetic = m >= 0xC9;
    } else if (m == 0xDA) {
      if (components.empty()) c.Fail("a scan before the frame header");
      const unsigned count = segment.U8();
      std::vector<JpegComponent*> inScan;
      for (unsigned i = 0; i < count; ++i) {
        const unsigned id = segment.U8();
        segment.Skip(1);
        auto k = std::find_if(components.begin(), components.end(),
                              [&](const JpegComponent& x) { return x.id == id; });
        if (k == components.end()) c.Fail("a scan of an unknown component");
        inScan.push_back(&*k);
      }
      const unsigned spectralStart = segment.U8();
      segment.Skip(1);
      // The high four bits are 0 on the first pass over a coefficient band and non-zero when a
      // later scan refines it.
      const unsigned approximationHigh = segment.U8() >> 4;
      // Huffman codes are at least one bit: a sequential block takes its DC and its end-of-block
      // code, a progressive first DC scan its DC code. Arithmetic coding can take less.
      const bool firstDc = spectralStart == 0 && approximationHigh == 0;
      const unsigned bitsPerBlock = arithmetic ? 0 : progressive ? (firstDc ? 1 : 0) : 2;
      std::uint64_t leastBits = 0;
      for (JpegComponent* k : inScan) {
        leastBits += k->blocks * bitsPerBlock;
        // A progressive AC or refinement scan does not count, as it cannot stand in for the
        // component's first DC scan.
        if (!progressive || firstDc) k->scanned = true;
      }
      std::size_t at = c.Pos();
      const std::uint64_t bytes = EntropyBytes(data, at);
      // Blocks of 91, 28 and 28 in one sequential scan need 147 * 2 = 294 bits, so 36 bytes fail
      // and 37 pass.
      if (bytes * 8 < leastBits) c.Fail("too little data for its size");
      c.Seek(at);
    }
  }
  if (components.empty()) c.Fail("no frame header");
  // Data may be spread over several scans, so only here is it known whether a component was left
  // out.
  for (const auto& k : components)
    if (!k.scanned) c.Fail("file ends before its last scan");
  return size;
}

PictureSize CheckPngHeader(std::span<const std::uint8_t> data) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ByteCursor c(data, "PNG");
  if (!c.LooksAt(kSignature, sizeof kSignature)) c.Fail("not a PNG file");
  c.Skip(sizeof kSignature);
  const std::uint32_t length = c.U32BE();
  if (length != 13 || !c.LooksAt("IHDR", 4)) c.Fail("no image header");
  c.Skip(4);
  PictureSize size;
  size.width = c.U32BE();
  size.height = c.U32BE();
  CheckPictureSize(size.width, size.height);
  const unsigned depth = c.U8(), type = c.U8();
  // Indexed by colour type; the zeros at 1 and 5 mark types that do not exist. A palette image
  // stores one index per pixel, hence 1 at 3.
  static constexpr unsigned kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  const unsigned channels = type < 7 ? kChannels[type] : 0;
  if (channels == 0 || depth == 0 || depth > 16) c.Fail("bad image header");
  // Deflate expands at most 1032 times: a file this small cannot fill such a picture.
  const std::uint64_t rawBytes =
      (std::uint64_t{size.width} * channels * depth + 7) / 8 * size.height + size.height;
  // Each row adds a filter byte to its packed samples. An 8-bit RGB picture of 1000x1000 is
  // 3,001,000 raw bytes, so a file under 2907 bytes is refused.
  if (rawBytes / 1032 > data.size()) c.Fail("too little data for its size");
  return size;
}

GifLayout CheckGifHeader(std::span<const std::uint8_t> data) {
  ByteCursor c(data, "GIF");
  if (!c.LooksAt("GIF87a", 6) && !c.LooksAt("GIF89a", 6)) c.Fail("not a GIF file");
  c.Skip(6);
  const std::uint32_t screenW = c.U16LE(), screenH = c.U16LE();
  const unsigned flags = c.U8();
  c.Skip(2);
  // The low three bits give the colour table's size: 7 means 3 << 8 = 768 bytes, or 256 colours.
  if (flags & 0x80) c.Skip(3u << ((flags & 7) + 1));
  for (;;) {
    const unsigned block = c.U8();
    if (block == 0x3B) c.Fail("no image in the file");
    if (block == 0x21) {
      c.Skip(1);
      // An extension's data comes as sub-blocks, each led by its length, and a zero length ends
      // them.
      for (unsigned n; (n = c.U8()) != 0;) c.Skip(n);
      continue;
    }
    if (block != 0x2C) c.Fail("unknown block");
    break;
  }
  GifLayout layout;
  const std::uint32_t left = c.U16LE(), top = c.U16LE();
  layout.frame.width = c.U16LE();
  layout.frame.height = c.U16LE();
  const std::uint64_t fw = layout.frame.width, fh = layout.frame.height;
  CheckPictureSize(fw, fh);
  // An LZW code of at least 3 bits stands for at most 4096 pixels.
  const std::uint64_t fillable = std::uint64_t{data.size()} * 8 / 3 * 4096;
  if (fw * fh > fillable) c.Fail("too little data for its frame");
  constexpr std::uint64_t kScreenWithoutData = 16u << 20;  // pixels
  // The screen grows to hold a frame that sticks out: a 100-wide screen with a 90-wide frame at 20
  // becomes 110.
  const std::uint64_t w = std::max<std::uint64_t>(screenW, left + fw);
  const std::uint64_t h = std::max<std::uint64_t>(screenH, top + fh);
  // Screen area outside the frame needs no data, so a small file may still claim up to
  // kScreenWithoutData pixels. Beyond the limits the frame alone becomes the picture, and its
  // offsets are not set.
  const bool screenFits = w <= kMaxPictureSide && h <= kMaxPictureSide &&
                          w * h <= kMaxPicturePixels &&
                          w * h <= std::max(fillable, kScreenWithoutData);
  if (screenFits) {
    layout.picture = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    layout.left = left;
    layout.top = top;
  } else {
    layout.picture = layout.frame;
  }
  return layout;
}

// Reads the first directory only. The source need not be in memory, and values are fetched at the
// offsets the entries give.
PictureSize CheckTiffHeader(ByteSource& source) {
  SourceCursor c(source, "TIFF");
  const bool little = c.LooksAt("II", 2);
  if (!little && !c.LooksAt("MM", 2)) c.Fail("not a TIFF file");
  c.Skip(2);
  auto u16 = [&] { return little ? c.U16LE() : c.U16BE(); };
  auto u32 = [&] { return little ? c.U32LE() : c.U32BE(); };
  // The halves are read in file order, so the first is the low one in a little-endian file and the
  // high one otherwise.
  auto u64 = [&]() -> std::uint64_t {
    const std::uint64_t a = u32(), b = u32();
    return little ? (b << 32 | a) : (a << 32 | b);
  };
  const unsigned version = u16();
  if (version != 42 && version != 43) c.Fail("not a TIFF file");
  const bool big = version == 43;
  // Version 43 is BigTIFF, which puts its offset size and a reserved field before a 64-bit
  // directory offset.
  if (big) c.Skip(4);
  c.Seek(big ? u64() : u32());
  const std::uint64_t entries = big ? u64() : u16();
  const std::size_t valueBytes = big ? 8 : 4;
  // Compression, bits and samples start at the values TIFF gives them when their tags are absent.
  std::uint64_t width = 0, length = 0, compression = 1, bits = 1, samples = 1;
  std::uint64_t dataBytes = 0;
  bool haveCounts = false;
  std::vector<unsigned> seen;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const unsigned tag = u16(), type = u16();
    const std::uint64_t count = big ? u64() : u32();
    // Only the unsigned whole-number types are read: BYTE, SHORT, LONG and the 64-bit LONG8. An
    // entry of another type gets 0 and is passed over.
    const unsigned size = type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
    auto read = [&]() -> std::uint64_t {
      return size == 1 ? c.U8() : size == 2 ? u16() : size == 4 ? u32() : u64();
    };
    const std::uint64_t valueAt = c.Pos();
    if (size != 0 && count >= 1) {
      // Values that fit the entry's value field are stored in it; otherwise the field holds their
      // offset. In a classic file two SHORTs (4 bytes) fit and three (6 bytes) do not.
      const bool inside = count * size <= valueBytes;
      if (!inside) c.Seek(big ? u64() : u32());
      const std::uint64_t first = read();
      // A tag given twice counts once, as libtiff takes it.
      const bool again = std::find(seen.begin(), seen.end(), tag) != seen.end();
      seen.push_back(tag);
      if (again) {
      } else if (tag == 256) {
        width = first;
      } else if (tag == 257) {
        length = first;
      } else if (tag == 258) {
        bits = first;
      } else if (tag == 259) {
        compression = first;
      } else if (tag == 277) {
        samples = first;
      } else if (tag == 279 || tag == 325) {  // strip or tile byte counts
        haveCounts = true;
        dataBytes = first;
        // Stops once the sum reaches the file's size, because `usable` is capped there anyway and
        // a long table need not be read to its end.
        for (std::uint64_t k = 1; k < count && dataBytes < c.Size(); ++k) dataBytes += read();
      }
    }
    // Reading may have jumped elsewhere or used part of the field, so the next entry is found from
    // where this one's field began.
    c.Seek(valueAt + valueBytes);
  }
  CheckPictureSize(width, length);
  // The most each compression can expand: none, PackBits (128 bytes from 2), deflate, LZW, JPEG.
  std::uint64_t expansion = 0;
  if (compression == 1) expansion = 1;
  if (compression == 32773) expansion = 64;
  if (compression == 8 || compression == 32946) expansion = 1032;
  if (compression == 5) expansion = 4096;
  if (compression == 7) expansion = 1032;
  const std::uint64_t rawBytes =
      (width * std::min<std::uint64_t>(bits, 64) * samples + 7) / 8 * length;
  // Without byte counts the strips can hold no more than the file.
  const std::uint64_t usable = haveCounts ? std::min<std::uint64_t>(dataBytes, c.Size()) : c.Size();
  // 1000x500 pixels of three 8-bit samples are 1,500,000 raw bytes; with LZW at 4096 to 1, 366
  // bytes of data fail and 367 pass.
  if (expansion != 0 && usable * expansion < rawBytes) c.Fail("too little data for its size");
  // Any other coding (fax, old JPEG, ...) takes at least a bit a row.
  if (expansion == 0 && usable * 8 < length) c.Fail("too little data for its size");
  return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(length)};
}

// Wraps the bytes as a source so that both overloads share one parser.
PictureSize CheckTiffHeader(std::span<const std::uint8_t> data) {
  MemoryByteSource source(data);
  return CheckTiffHeader(source);
}

// Runs the format's header check before anything is decoded; a PictureError from it passes to the
// caller. The returned plan carries `drawSize` and, for a GIF, the frame's place on its screen.
PictureLayout InspectCodec(CodecFormat format, const PictureInput& input,
                           const DrawSizeFn& drawSize) {
  const std::span<const std::uint8_t> data = input.data;
  PictureLayout layout;
  CodecPlan plan{drawSize, {}};
  switch (format) {
    case CodecFormat::Jpeg:
      if (data.empty()) throw PictureError("JPEG: empty file");
      layout.size = CheckJpegHeader(data);
      layout.orientation = JpegOrientation(data);
      break;
    case CodecFormat::Png:
      layout.size = CheckPngHeader(data);
      break;
    case CodecFormat::Gif:
      plan.gif = CheckGifHeader(data);
      layout.size = plan.gif.picture;
      break;
    case CodecFormat::Tiff: {
      MemoryByteSource bytes(data);
      // TIFF alone reads from input.source when there is one; the other formats use input.data.
      ByteSource& source = input.source ? *input.source : bytes;
      layout.size = CheckTiffHeader(source);
      layout.orientation = TiffOrientation(source, 0, source.Size());
      break;
    }
    case CodecFormat::Webp:
      layout.size = CheckWebpHeader(data);
      break;
    case CodecFormat::Heif:
    case CodecFormat::Avif:
      // Only checks the header: layout.size keeps its initial value for these two formats.
      CheckHeifHeader(data);
      break;
  }
  layout.plan = std::move(plan);
  return layout;
}

}  // namespace velmora
