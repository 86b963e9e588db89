/*
 * Decodes Windows and OS/2 bitmaps and the packed bitmaps inside icons to BGRA pixels, either
 * whole or in bands of rows. ParseDib turns the headers into a Dib that the later steps rely on.
 * For a whole picture InspectDib checks it against the data and passes it through the layout to
 * DecodeDib. ReadBands instead reads from a ByteSource and hands each wanted band to a callback,
 * holding one band at a time. Both ways share DecodeRow for plain pixels and RunRle for run-length
 * codes, the latter working over interchangeable cursors and row providers.
 */
#include "imaging/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5,
                        kAlphaBitFields = 6;

// One colour channel of a bit-field pixel, scaled to 8 bits.
class Channel {
 public:
  // The lowest set bit gives the shift and the span up to the highest gives the width. Mask 0x03E0
  // has shift 5 and 5 bits, so top is 31 and a raw 16 becomes (16 * 255 + 15) / 31 = 132. An empty
  // mask leaves a table of zeros, so Get returns 0.
  explicit Channel(std::uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    bits_ = std::bit_width(mask >> shift_);
    if (bits_ <= 8) {
      const std::uint32_t top = (1u << bits_) - 1;
      for (std::uint32_t v = 0; v <= top; ++v)
        scale_[v] = static_cast<std::uint8_t>((v * 255 + top / 2) / top);
    }
  }
  bool Present() const { return mask_ != 0; }
  std::uint8_t Get(std::uint32_t pixel) const {
    const std::uint32_t raw = (pixel & mask_) >> shift_;
    // Channels wider than 8 bits keep their top 8: a 10-bit 1023 becomes 1023 >> 2 = 255. Narrower
    // ones use the table, and raw cannot exceed its filled part.
    return bits_ > 8 ? static_cast<std::uint8_t>(raw >> (bits_ - 8)) : scale_[raw];
  }

 private:
  std::uint32_t mask_;
  int shift_ = 0;
  int bits_ = 0;
  std::array<std::uint8_t, 256> scale_{};
};

struct Dib {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::array<std::uint32_t, 4> masks{};      // red, green, blue, alpha
  std::array<std::uint32_t, 256> palette{};  // BGRA, opaque
  // Counted from the start of the input, not from the info header. ParseDib makes sure that it
  // does not pass the file size.
  std::size_t pixelAt = 0;
};

// Reads the info header at the cursor, the masks and the colour table. `pixelOffset` is the file
// header's offset of the pixels, 0 when there is none. `icon` halves the height.
// `fileSize` is the whole file's, which the cursor may hold only the start of.
Dib ParseDib(ByteCursor& c, std::uint64_t pixelOffset, bool icon, std::uint64_t fileSize) {
  Dib dib;
  // Header fields are found relative to this, as the info header may follow a 14-byte file header.
  const std::size_t start = c.Pos();
  const std::uint32_t size = c.U32LE();
  std::int64_t width, height;
  std::uint64_t coloursUsed = 0;
  int paletteEntryBytes = 4;
  bool headerMasks = false;
  // This short header has unsigned 16-bit sides and no compression field, so compression stays
  // kRgb, and its palette entries have three bytes.
  if (size == 12) {  // OS/2 1.x
    width = c.U16LE();
    height = c.U16LE();
    c.Skip(2);
    dib.bits = c.U16LE();
    paletteEntryBytes = 3;
  } else if (size >= 16) {
    // Compression codes 3 and 4 mean something else in OS/2 headers, so the header kind must be
    // known before they could pass for bit fields or JPEG.
    const bool os2 = size <= 64 && size != 40 && size != 52 && size != 56;
    width = static_cast<std::int32_t>(c.U32LE());
    height = static_cast<std::int32_t>(c.U32LE());
    c.Skip(2);
    dib.bits = c.U16LE();
    // Headers may stop early. One of 16 bytes keeps the defaults: no compression and no colour
    // count.
    if (size >= 20) dib.compression = c.U32LE();
    if (size >= 36) {
      c.Seek(start + 32);
      coloursUsed = c.U32LE();
    }
    if (os2 && (dib.compression == 3 || dib.compression == 4))
      c.Fail("OS/2 Huffman and RLE24 compression are not supported");
    if (!os2 && size >= 52) {
      c.Seek(start + 40);
      for (int i = 0; i < (size >= 56 ? 4 : 3); ++i) dib.masks[i] = c.U32LE();
      headerMasks = true;
    }
    // Goes to the declared end of the header whatever was read from it, because separate masks or
    // the colour table start there.
    c.Seek(start + std::uint64_t{size});
  } else {
    c.Fail("bad header size " + std::to_string(size));
  }

  if (dib.compression == kJpeg || dib.compression == kPng)
    c.Fail("bitmaps holding JPEG or PNG data are not supported");
  const bool fields = dib.compression == kBitFields || dib.compression == kAlphaBitFields;
  const bool valid = (dib.compression == kRgb &&
                      (dib.bits == 1 || dib.bits == 2 || dib.bits == 4 || dib.bits == 8 ||
                       dib.bits == 16 || dib.bits == 24 || dib.bits == 32)) ||
                     (dib.compression == kRle8 && dib.bits == 8) ||
                     (dib.compression == kRle4 && dib.bits == 4) ||
                     (fields && (dib.bits == 16 || dib.bits == 32));
  if (!valid)
    c.Fail(std::to_string(dib.bits) + " bits per pixel with compression " +
           std::to_string(dib.compression) + " is not a bitmap layout");
  // A 40-byte header has no room for masks, so they follow it. Reading them here also moves the
  // cursor on to the colour table.
  if (fields && !headerMasks) {
    dib.masks = {};
    for (int i = 0; i < (dib.compression == kAlphaBitFields ? 4 : 3); ++i) dib.masks[i] = c.U32LE();
  }
  // Without bit fields the channel layout is fixed and replaces any masks in the header. With 16
  // bits that is five bits a channel, the top bit unused.
  if (!fields) {
    if (dib.bits == 16) dib.masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (dib.bits == 32) dib.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  }

  if (height < 0) {
    dib.topDown = true;
    // The height is held in 64 bits, so even the lowest 32-bit value can be negated.
    height = -height;
  }
  // An icon's height counts the image and its transparency mask together: 64 stands for 32 rows of
  // each.
  if (icon) height /= 2;
  if (width < 1 || height < 1)
    c.Fail("no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  CheckPictureSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  dib.width = static_cast<std::uint32_t>(width);
  dib.height = static_cast<std::uint32_t>(height);

  // The colour table runs to the pixels; it may hold fewer entries than the header says.
  const std::size_t paletteAt = c.Pos();
  // A count of 0 means a full table for the depth, so 8 bits give 256 entries. Deeper pictures may
  // declare a table too; its length still moves the pixels when no usable offset is given.
  const std::uint64_t tableEntries = coloursUsed != 0 ? coloursUsed
                                     : dib.bits <= 8  ? 1u << dib.bits
                                                      : 0;
  const std::uint64_t tableEnd = paletteAt + tableEntries * paletteEntryBytes;
  // An offset of 0, or one pointing into the headers, is not used; the pixels are then taken to
  // follow the table.
  const std::uint64_t pixelAt = pixelOffset >= paletteAt ? pixelOffset : tableEnd;
  if (pixelAt > fileSize) c.Fail("pixel data lies past the end of the file");
  dib.pixelAt = static_cast<std::size_t>(pixelAt);
  // Entries the file does not supply stay opaque black, so every index a pixel can hold is
  // defined.
  dib.palette.fill(0xFF000000);
  if (dib.bits <= 8) {
    // Pixels may start inside the declared table. If 256 entries of 4 bytes are declared but the
    // pixels begin 64 bytes on, 16 are read. The subtraction cannot wrap, as neither end lies
    // before paletteAt.
    const std::uint64_t room = (std::min(tableEnd, pixelAt) - paletteAt) / paletteEntryBytes;
    const std::size_t entries = static_cast<std::size_t>(std::min<std::uint64_t>(room, 256));
    for (std::size_t i = 0; i < entries; ++i) {
      const auto e = c.Bytes(paletteEntryBytes);
      dib.palette[i] = 0xFF000000u | std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0];
    }
  }
  return dib;
}

std::uint64_t RowBytes(const Dib& dib) {
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, or 15 bytes, stored as 16.
  return (std::uint64_t{dib.width} * dib.bits + 31) / 32 * 4;
}

// Blue lands in the first byte because the value is stored low byte first, which relies on a
// little-endian machine.
void Put(std::uint8_t* out, std::uint32_t bgra) { std::memcpy(out, &bgra, 4); }

// The caller must have checked that the row's bytes are there. Channels come in the order red,
// green, blue, alpha, while the output is blue first.
void DecodeRow(const Dib& dib, const std::uint8_t* in, std::uint8_t* out,
               const std::array<Channel, 4>& channels) {
  const std::uint32_t w = dib.width;
  switch (dib.bits) {
    case 1:
    case 2:
    case 4: {
      const int bits = dib.bits;
      const unsigned mask = (1u << bits) - 1;
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint64_t bit = std::uint64_t{x} * bits;
        // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 is shifted by 4 and
        // pixel 1 by 0.
        const unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
        Put(out + x * 4, dib.palette[index]);
      }
      return;
    }
    case 8:
      for (std::uint32_t x = 0; x < w; ++x) Put(out + x * 4, dib.palette[in[x]]);
      return;
    case 24:
      for (std::uint32_t x = 0; x < w; ++x) {
        out[x * 4 + 0] = in[x * 3 + 0];
        out[x * 4 + 1] = in[x * 3 + 1];
        out[x * 4 + 2] = in[x * 3 + 2];
        out[x * 4 + 3] = 255;
      }
      return;
    default:
      break;
  }
  const bool wide = dib.bits == 32;
  // These masks match the output layout byte for byte, so the row is copied as it is.
  if (wide && dib.masks == std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0xFF000000}) {
    std::memcpy(out, in, std::size_t{w} * 4);
    return;
  }
  for (std::uint32_t x = 0; x < w; ++x) {
    std::uint32_t v = in[x * (wide ? 4 : 2)] | std::uint32_t{in[x * (wide ? 4 : 2) + 1]} << 8;
    if (wide) v |= std::uint32_t{in[x * 4 + 2]} << 16 | std::uint32_t{in[x * 4 + 3]} << 24;
    out[x * 4 + 0] = channels[2].Get(v);
    out[x * 4 + 1] = channels[1].Get(v);
    out[x * 4 + 2] = channels[0].Get(v);
    out[x * 4 + 3] = channels[3].Present() ? channels[3].Get(v) : 255;
  }
}

// Skips and an early end leave pixels clear, so any size is reachable; but a code of two bytes
// draws 255 pixels at most, and a huge picture of little data is refused.
void CheckRleSize(const Dib& dib, std::uint64_t dataBytes) {
  constexpr std::uint64_t kPixelsWithoutData = 1u << 20;
  // A picture of 4000 x 4000 exceeds the free allowance of 1048576 pixels, so it needs at least
  // 125492 bytes of data: 62746 codes of 255 pixels.
  if (std::uint64_t{dib.width} * dib.height >
      std::max<std::uint64_t>(kPixelsWithoutData, dataBytes / 2 * 255))
    throw PictureError("Windows bitmap: run-length data too short for its size");
}

// Run-length coded 4- or 8-bit pixels into rows.Row(fileRow). Pixels the codes skip stay as
// `rows` made them (black with alpha 0).
template <typename Cursor, typename Rows>
void RunRle(const Dib& dib, Cursor& c, Rows& rows, ProgressSteps& steps) {
  const bool four = dib.compression == kRle4;
  const std::uint32_t w = dib.width, h = dib.height;
  std::uint32_t x = 0, y = 0;
  // Pixels past the right edge still advance x but are not drawn, so an overlong run cannot spill
  // into the next row.
  auto put = [&](unsigned index) {
    if (x < w) Put(rows.Row(y) + std::size_t{x} * 4, dib.palette[index]);
    ++x;
  };
  // Filling the last row ends the decode, so an end-of-bitmap code is not required.
  while (y < h) {
    if (c.Left() < 2) c.Fail("run-length data ends early");
    const unsigned count = c.U8(), value = c.U8();
    if (count > 0) {
      // A 4-bit run alternates between the two halves of its value: count 3 with 0x5A draws 5, 10,
      // 5.
      for (unsigned i = 0; i < count && x < w; ++i)
        put(four ? (i % 2 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
      steps.Step(y, h);
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      // The jump keeps the column, unlike an end of line. It may pass the last row, which ends the
      // loop, hence the clamp for the progress.
      x += c.U8();
      y += c.U8();
      steps.Step(std::min(y, h), h);
    } else {  // absolute run, padded to a 16-bit boundary
      // Five 4-bit pixels take 3 bytes plus one of padding. The whole run is consumed even where
      // it is clipped, so the next code is read from the right place.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      const auto run = c.Bytes(bytes);
      for (unsigned i = 0; i < value; ++i)
        put(four ? (i % 2 ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
      if (bytes % 2) c.Skip(1);
    }
  }
}

struct DibPlan {
  Dib dib;
  bool icon = false;
};

// The headers of a bitmap or of an icon's packed DIB, checked against the data they describe.
PictureLayout InspectDib(std::span<const std::uint8_t> data, std::size_t headerAt,
                         std::uint64_t pixelOffset, bool icon) {
  ByteCursor c(data, "Windows bitmap");
  c.Seek(headerAt);
  const Dib dib = ParseDib(c, pixelOffset, icon, data.size());
  PictureLayout layout;
  layout.size = {dib.width, dib.height};
  layout.sourceBitsPerPixel = dib.bits;
  layout.blankAlpha = 0;
  if (dib.compression == kRle4 || dib.compression == kRle8) {
    // ParseDib has already refused a pixelAt beyond the data, so this subtraction cannot wrap.
    CheckRleSize(dib, data.size() - dib.pixelAt);
    layout.alphaFromSource = true;
    // RunRle asks for rows in file order without flipping them, so the row order is passed on in
    // the layout.
    layout.claim = dib.topDown ? PixelClaim::RowsTopDown : PixelClaim::RowsBottomUp;
  } else {
    // The last row may lack its padding: 5 x 2 pixels of 24 bits need 16 + 15 = 31 bytes, not 32.
    const std::uint64_t needed =
        RowBytes(dib) * (dib.height - 1) + (std::uint64_t{dib.width} * dib.bits + 7) / 8;
    if (needed > data.size() - dib.pixelAt) c.Fail("pixel data ends early");
    layout.alphaFromSource = icon || (dib.bits == 32 && dib.masks[3] != 0);
  }
  layout.plan = DibPlan{dib, icon};
  return layout;
}

void DecodeDib(std::span<const std::uint8_t> data, const PictureLayout& layout,
               PictureCanvas& canvas, ProgressSteps& steps) {
  // Only a layout made by InspectDib carries this plan, and its bounds hold just for the same
  // data.
  const auto& [dib, icon] = std::any_cast<const DibPlan&>(layout.plan);
  if (dib.compression == kRle4 || dib.compression == kRle8) {
    ByteCursor c(data.subspan(dib.pixelAt), "Windows bitmap");
    RunRle(dib, c, canvas, steps);
    return;
  }
  const std::size_t w = dib.width, h = dib.height;
  const std::uint64_t stride = RowBytes(dib);
  std::uint8_t* const bgra = canvas.Pixels();
  const std::array<Channel, 4> channels{Channel(dib.masks[0]), Channel(dib.masks[1]),
                                        Channel(dib.masks[2]), Channel(dib.masks[3])};
  for (std::size_t r = 0; r < h; ++r) {
    // File rows run from the bottom unless topDown is set: with 10 rows, the first one read is
    // picture row 9.
    const std::size_t row = dib.topDown ? r : h - 1 - r;
    DecodeRow(dib, data.data() + dib.pixelAt + r * stride, bgra + row * w * 4, channels);
    steps.Step(r + 1, h);
  }
  if (icon) {
    // The AND mask: 1 bit a pixel, set where the icon is transparent, rows as the image's.
    const std::uint64_t maskStride = (std::uint64_t{dib.width} + 31) / 32 * 4;
    const std::uint64_t maskAt = dib.pixelAt + stride * h;
    const std::size_t bytes = w * h * 4;
    // A 32-bit icon with any nonzero alpha keeps its own alpha. If all of it is zero, or the depth
    // is lower, the mask decides.
    bool noAlpha = true;
    if (dib.bits == 32)
      for (std::size_t i = 3; i < bytes && noAlpha; i += 4) noAlpha = bgra[i] == 0;
    if (noAlpha) {
      // If the mask is cut short none of it is used, and the icon becomes opaque.
      const bool haveMask = maskAt + maskStride * h <= data.size();
      for (std::size_t r = 0; r < h; ++r) {
        std::uint8_t* out = bgra + (dib.topDown ? r : h - 1 - r) * w * 4;
        const std::uint8_t* mask = haveMask ? data.data() + maskAt + r * maskStride : nullptr;
        for (std::size_t x = 0; x < w; ++x)
          out[x * 4 + 3] = mask && (mask[x / 8] >> (7 - x % 8) & 1) ? 0 : 255;
      }
    }
  }
}

// The pixel data of a file read a buffer at a time, for the run-length decode of a file that is
// not held in memory.
class StreamCursor {
 public:
  // Offers the same calls as ByteCursor so that RunRle can work on either.
  StreamCursor(ByteSource& source, std::uint64_t at)
      : source_(source), pos_(at), size_(source.Size()) {}

  std::uint64_t Left() const { return size_ > pos_ ? size_ - pos_ : 0; }
  std::uint8_t U8() { return Bytes(1)[0]; }
  void Skip(std::uint64_t count) { Bytes(count); }
  // The returned span points into the buffer and holds until a later call refills it, so a caller
  // must use it before reading on.
  std::span<const std::uint8_t> Bytes(std::uint64_t count) {
    if (count > Left()) Fail("file ends early");
    // Refilling starts at the current position, so an item across the buffer's end is read again
    // whole. With 65536 bytes held from 0, two bytes at 65535 cause a read from 65535.
    if (pos_ < start_ || pos_ + count > start_ + held_) {
      constexpr std::size_t kChunk = 64 << 10;  // more than any one code needs
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, Left()));
      buffer_.resize(kChunk);
      start_ = pos_;
      held_ = source_.ReadAt(pos_, buffer_.data(), want);
      if (held_ < count) Fail("file ends early");
    }
    const std::span<const std::uint8_t> part(buffer_.data() + (pos_ - start_),
                                             static_cast<std::size_t>(count));
    pos_ += count;
    return part;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw PictureError("Windows bitmap: " + what);
  }

 private:
  ByteSource& source_;
  std::uint64_t pos_, size_;
  std::uint64_t start_ = 0;
  std::size_t held_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Rows of the run-length decode kept one band at a time: a band is handed on when the decode
// leaves it, and the rows of bands nobody wants go to a row that is thrown away.
class BandRows {
 public:
  // The bitmap, the callback and both buffers are borrowed and must outlive this object. `band`
  // needs room for bandRows full rows, `discard` for one.
  BandRows(const Dib& dib, std::uint32_t bandRows, std::vector<bool> wanted, const BmpBandFn& take,
           std::uint8_t* band, std::uint8_t* discard)
      : dib_(dib),
        bandRows_(bandRows),
        stride_(std::size_t{dib.width} * 4),
        wanted_(std::move(wanted)),
        take_(take),
        band_(band),
        discard_(discard) {}

  std::uint8_t* Row(std::uint32_t fileRow) {
    // Bands count from the top of the picture, so a bottom-up file reaches the last one first.
    // With 100 rows in bands of 54, file row 0 is row 99 in band 1 and file row 46 is row 53 in
    // band 0.
    const std::uint32_t row = dib_.topDown ? fileRow : dib_.height - 1 - fileRow;
    const std::uint32_t band = row / bandRows_;
    if (band != current_) {
      // The old band must go out before the shared buffer is cleared for the new one. File rows do
      // not go backwards, so a band that was left is not entered again.
      Flush();
      current_ = band;
      if (Wanted(band)) std::memset(band_, 0, stride_ * bandRows_);
    }
    return Wanted(band) ? band_ + (row % bandRows_) * stride_ : discard_;
  }
  // Hands on the last band and the wanted bands the codes never reached, which stay clear.
  void Finish() {
    Flush();
    // Cleared after the flush, as the bands still due all share this one blank buffer.
    std::memset(band_, 0, stride_ * bandRows_);
    for (std::uint32_t b = 0; b < wanted_.size(); ++b)
      if (Wanted(b)) Take(b);
  }

 private:
  bool Wanted(std::uint32_t band) const { return band < wanted_.size() && wanted_[band]; }
  void Flush() {
    if (Wanted(current_)) Take(current_);
  }
  void Take(std::uint32_t band) {
    // Clearing the mark keeps Finish from handing the same band on twice.
    wanted_[band] = false;
    take_(band, band_);
  }

  const Dib& dib_;
  std::uint32_t bandRows_;
  std::size_t stride_;
  std::vector<bool> wanted_;  // and not handed on yet
  const BmpBandFn& take_;
  std::uint8_t* band_;
  std::uint8_t* discard_;
  // No band has this number, so the first call of Row has nothing to flush.
  std::uint32_t current_ = 0xFFFFFFFF;
};

void ReadBands(ByteSource& source, std::uint32_t bandRows, const BmpBandPlan& plan,
               const BmpBandFn& take) {
  if (bandRows == 0) throw PictureError("Windows bitmap: bands of no rows");
  const std::uint64_t fileSize = source.Size();
  // The headers are parsed from the first 64 KB at most, which is why ParseDib gets the real file
  // size separately.
  std::vector<std::uint8_t> head(
      static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, std::uint64_t{64} << 10)));
  head.resize(source.ReadAt(0, head.data(), head.size()));
  ByteCursor c(head, "Windows bitmap");
  std::uint64_t pixelOffset = 0;
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
    c.Skip(10);
    pixelOffset = c.U32LE();
  }
  // With a file header the cursor stands at byte 14 after the offset was read, otherwise at 0;
  // either way that is where the info header starts.
  const Dib dib = ParseDib(c, pixelOffset, false, fileSize);
  std::vector<bool> wanted = plan(dib.width, dib.height);
  // A partial band at the bottom is dropped: 100 rows in bands of 54 give one band.
  wanted.resize(std::min<std::size_t>(wanted.size(), dib.height / bandRows));  // whole bands
  if (std::find(wanted.begin(), wanted.end(), true) == wanted.end()) return;

  const std::size_t outStride = std::size_t{dib.width} * 4;
  const bool rle = dib.compression == kRle4 || dib.compression == kRle8;
  const std::uint64_t stride = RowBytes(dib);
  const std::uint64_t bandBytes = std::uint64_t{bandRows} * outStride;
  // The run-length decode needs this buffer just as its one discard row; plain pixels need a full
  // band of file rows.
  const std::uint64_t rawBytes = rle ? outStride : std::uint64_t{bandRows} * stride;
  DecodeMemory memory;
  memory.Hold(bandBytes + rawBytes);
  std::vector<std::uint8_t> band(static_cast<std::size_t>(bandBytes));
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(rawBytes));
  const ProgressFn noProgress;
  ProgressSteps steps(noProgress);

  if (rle) {
    CheckRleSize(dib, fileSize - dib.pixelAt);
    StreamCursor in(source, dib.pixelAt);
    BandRows rows(dib, bandRows, std::move(wanted), take, band.data(), raw.data());
    RunRle(dib, in, rows, steps);
    rows.Finish();
    return;
  }
  const std::uint64_t rowUsed = (std::uint64_t{dib.width} * dib.bits + 7) / 8;
  if (stride * (dib.height - 1) + rowUsed > fileSize - dib.pixelAt) c.Fail("pixel data ends early");
  const std::array<Channel, 4> channels{Channel(dib.masks[0]), Channel(dib.masks[1]),
                                        Channel(dib.masks[2]), Channel(dib.masks[3])};
  for (std::uint32_t b = 0; b < wanted.size(); ++b) {
    if (!wanted[b]) continue;
    const std::uint32_t top = b * bandRows;
    // The band's rows lie together in the file, from its first file row on.
    const std::uint32_t first = dib.topDown ? top : dib.height - top - bandRows;
    const std::size_t count = static_cast<std::size_t>(rawBytes);
    const std::size_t got = source.ReadAt(dib.pixelAt + first * stride, raw.data(), count);
    // The read may fall short by the padding of its last row and no more.
    if (got < count - stride + rowUsed) c.Fail("pixel data ends early");
    // Overwrites what an earlier band left in the part that was not read.
    std::fill(raw.begin() + static_cast<std::ptrdiff_t>(got), raw.end(), 0);
    for (std::uint32_t r = 0; r < bandRows; ++r) {
      const std::uint32_t fileRow = first + r;
      const std::uint32_t row = dib.topDown ? fileRow : dib.height - 1 - fileRow;
      DecodeRow(dib, raw.data() + r * stride, band.data() + (row - top) * outStride, channels);
    }
    // The buffer is reused for the next band, so the callback must finish with the pixels before
    // it returns.
    take(b, band.data());
  }
}

class BmpReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    const auto data = input.data;
    ByteCursor c(data, "Windows bitmap");
    std::uint64_t pixelOffset = 0;
    std::size_t headerAt = 0;
    // The file header is optional: without the BM mark the info header is expected at byte 0 and
    // the pixels right after the colour table.
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
      c.Skip(10);
      pixelOffset = c.U32LE();
      headerAt = 14;
    }
    return InspectDib(data, headerAt, pixelOffset, false);
  }
  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    DecodeDib(input.data, layout, canvas, steps);
  }
};

class IconDibReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    // An icon's bitmap has no file header, so there is no pixel offset to pass.
    return InspectDib(input.data, 0, 0, true);
  }
  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    DecodeDib(input.data, layout, canvas, steps);
  }
};

}  // namespace

const PictureReader& BmpReader() {
  static const BmpReaderImpl reader;
  return reader;
}

const PictureReader& IconDibReader() {
  static const IconDibReaderImpl reader;
  return reader;
}

void ReadBmpBands(ByteSource& source, std::uint32_t bandRows, const BmpBandPlan& plan,
                  const BmpBandFn& take) {
  ReadBands(source, bandRows, plan, take);
}

}  // namespace velmora
