/*
 * Reads Targa pictures, with the decoder object itself serving as the plan. Inspect parses the
 * header and the colour map, checks the size against the data and moves the object into the
 * layout; Decode then runs that same object, turning raw or run-length data into pixels in file
 * order. The object views the file's bytes without owning them, so the data given to InspectTarga
 * must live until decoding ends. Its write position is not reset, so a layout is good for one
 * decode.
 */
#include "imaging/tga_reader.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

enum class Kind { kMapped, kTrueColour, kGrey };

struct Bgra {
  std::uint8_t b = 0, g = 0, r = 0, a = 255;
};

// 15/16-bit pixels and map entries: A RRRRR GGGGG BBBBB, little-endian.
Bgra From16(unsigned v, bool attributeAlpha) {
  Bgra c;
  c.r = Scale5To8((v >> 10) & 31);
  c.g = Scale5To8((v >> 5) & 31);
  c.b = Scale5To8(v & 31);
  // Without attribute bits the top bit is ignored and the colour is opaque; with them, a clear top
  // bit means fully transparent.
  c.a = attributeAlpha && !(v & 0x8000) ? 0 : 255;
  return c;
}

// Set up by the headers in Inspect (it is the layout's plan), then run by Decode.
class TargaDecoder {
 public:
  explicit TargaDecoder(std::span<const std::uint8_t> data) : bytes_(data, "Targa picture") {}

  PictureLayout Inspect() && {
    PictureLayout layout = ReadHeader();
    // ReadHeader must run before this line, as the fields it sets move along. Inspect is &&
    // because it leaves the decoder moved from. Copies of the layout share the one decoder.
    layout.plan = std::make_shared<TargaDecoder>(std::move(*this));
    return layout;
  }

  void Decode(PictureCanvas& canvas, ProgressSteps& steps) {
    rows_ = &canvas;
    progress_ = &steps;
    DecodePixels();
  }

 private:
  PictureLayout ReadHeader() {
    const std::uint8_t idLength = bytes_.U8();
    const std::uint8_t mapType = bytes_.U8();
    const std::uint8_t imageType = bytes_.U8();
    const std::uint16_t mapFirst = bytes_.U16LE();
    const std::uint16_t mapLength = bytes_.U16LE();
    const std::uint8_t mapEntryBits = bytes_.U8();
    bytes_.Skip(4);  // origin on the screen
    const std::uint16_t width = bytes_.U16LE();
    const std::uint16_t height = bytes_.U16LE();
    depth_ = bytes_.U8();
    const std::uint8_t descriptor = bytes_.U8();
    // A descriptor of 0x28 means 8 alpha bits, columns left to right and rows top-down.
    alphaBits_ = descriptor & 0x0F;
    rightToLeft_ = (descriptor & 0x10) != 0;
    topDown_ = (descriptor & 0x20) != 0;

    if (mapType > 1) bytes_.Fail("unknown colour map type " + std::to_string(mapType));
    // Bit 3 marks run-length coding and is masked off, so type 10 is handled as type 2 with rle_
    // set.
    switch (imageType & ~8) {
      case 1:
        kind_ = Kind::kMapped;
        break;
      case 2:
        kind_ = Kind::kTrueColour;
        break;
      case 3:
        kind_ = Kind::kGrey;
        break;
      default:
        bytes_.Fail("unsupported image type " + std::to_string(imageType));
    }
    rle_ = (imageType & 8) != 0;

    bool depthOk = false;
    switch (kind_) {
      case Kind::kMapped:
        depthOk = depth_ == 8 || depth_ == 16;
        break;
      case Kind::kTrueColour:
        depthOk = depth_ == 15 || depth_ == 16 || depth_ == 24 || depth_ == 32;
        break;
      case Kind::kGrey:
        depthOk = depth_ == 8 || depth_ == 16;
        break;
    }
    if (!depthOk) bytes_.Fail("unsupported pixel depth " + std::to_string(depth_));
    pixelBytes_ = (depth_ + 7) / 8;

    bytes_.Skip(idLength);
    const unsigned entryBytes = (mapEntryBits + 7u) / 8u;
    // A map is read past even if the picture does not use it, because the pixels start after it.
    // Without a map nothing is skipped, whatever mapLength says.
    const auto map = bytes_.Bytes(mapType == 1 ? std::uint64_t{mapLength} * entryBytes : 0);
    if (kind_ == Kind::kMapped) {
      if (mapType != 1 || mapLength == 0) bytes_.Fail("colour-mapped picture without a colour map");
      if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
        bytes_.Fail("unsupported colour map entry size " + std::to_string(mapEntryBits));
      ReadColourMap(map, mapFirst, mapLength, mapEntryBits);
    }
    // Takes all that is left, including anything stored after the pixels; decoding stops at the
    // last pixel and ignores the rest.
    pixelData_ = bytes_.Bytes(bytes_.Left());

    // Refuse sizes the data cannot fill: raw needs every pixel, a run packet gives 128 at most.
    const std::uint64_t pixels = CheckPictureSize(width, height);
    const std::uint64_t have = pixelData_.size();
    // An upper bound only. 400 bytes of 24-bit data hold at most (400 / 4 + 1) * 128 = 12928
    // pixels run-length coded, the + 1 covering a partial packet, or 400 / 3 = 133 raw.
    const std::uint64_t most = rle_ ? (have / (1 + pixelBytes_) + 1) * 128 : have / pixelBytes_;
    if (pixels > most)
      bytes_.Fail("pixel data too short for " + std::to_string(width) + " x " +
                  std::to_string(height));

    width_ = width;
    height_ = height;
    PictureLayout layout;
    layout.size = {width, height};
    layout.sourceBitsPerPixel = static_cast<int>(depth_);
    layout.alphaFromSource = HasAlpha(mapEntryBits);
    layout.claim = topDown_ ? PixelClaim::RowsTopDown : PixelClaim::RowsBottomUp;
    return layout;
  }

  bool HasAlpha(unsigned mapEntryBits) const {
    // 16-bit grey counts as grey with alpha even when the descriptor gives no alpha bits; Convert
    // likewise always takes its second byte as alpha.
    if (alphaBits_ == 0) return kind_ == Kind::kGrey && depth_ == 16;
    switch (kind_) {
      case Kind::kMapped:
        // Alpha comes from the map's entries here, so their size decides and not the pixel depth.
        return mapEntryBits == 16 || mapEntryBits == 32;
      case Kind::kTrueColour:
        return depth_ == 16 || depth_ == 32;
      case Kind::kGrey:
        return depth_ == 16;
    }
    return false;
  }

  void ReadColourMap(std::span<const std::uint8_t> map, unsigned first, unsigned length,
                     unsigned entryBits) {
    // One entry for every index a pixel can hold, 256 or 65536, so Convert can look up without a
    // range check. Entries the file leaves out stay opaque black.
    map_.assign(std::size_t{1} << depth_, Bgra{});
    const unsigned entryBytes = (entryBits + 7) / 8;
    // Entries past the last index are dropped: at 8 bits, a map of 10 entries starting at 250
    // fills only 250 to 255.
    for (unsigned i = 0; i < length && first + i < map_.size(); ++i) {
      const std::uint8_t* e = map.data() + std::size_t{i} * entryBytes;
      Bgra& c = map_[first + i];
      switch (entryBits) {
        case 15:
        case 16:
          c = From16(e[0] | (e[1] << 8), entryBits == 16 && alphaBits_ > 0);
          break;
        case 24:
          c = {e[0], e[1], e[2], 255};
          break;
        case 32:
          c = {e[0], e[1], e[2], alphaBits_ > 0 ? e[3] : std::uint8_t{255}};
          break;
      }
    }
  }

  Bgra Convert(const std::uint8_t* p) const {
    switch (kind_) {
      case Kind::kMapped:
        return map_[depth_ == 8 ? p[0] : p[0] | (p[1] << 8)];
      case Kind::kGrey:
        return {p[0], p[0], p[0], depth_ == 16 ? p[1] : std::uint8_t{255}};
      case Kind::kTrueColour:
        switch (depth_) {
          case 15:
            return From16(p[0] | (p[1] << 8), false);
          case 16:
            return From16(p[0] | (p[1] << 8), alphaBits_ > 0);
          case 24:
            return {p[0], p[1], p[2], 255};
          default:
            return {p[0], p[1], p[2], alphaBits_ > 0 ? p[3] : std::uint8_t{255}};
        }
    }
    return {};
  }

  // Writes `count` copies of `c` at the next pixels in file order.
  void Put(Bgra c, unsigned count) {
    const std::uint32_t w = width_, h = height_;
    while (count-- > 0) {
      // Only the column is mirrored here: at width 100, right to left, the first pixel goes to
      // column 99. Rows are asked for in file order, and the layout's claim says whether they run
      // up or down.
      const std::uint32_t col = rightToLeft_ ? w - 1 - fileCol_ : fileCol_;
      std::uint8_t* d = rows_->Row(fileRow_) + std::size_t{col} * 4;
      d[0] = c.b;
      d[1] = c.g;
      d[2] = c.r;
      d[3] = c.a;
      // The position carries over from call to call, so a packet may continue from one row into
      // the next.
      if (++fileCol_ == w) {
        fileCol_ = 0;
        ++fileRow_;
        progress_->Step(fileRow_, h);
      }
    }
  }

  void DecodePixels() {
    const std::uint64_t total = std::uint64_t{width_} * height_;
    std::uint64_t done = 0;
    std::size_t at = 0;
    const std::span<const std::uint8_t> in = pixelData_;
    while (done < total) {
      unsigned count = 1;
      bool run = false;
      if (rle_) {
        if (at >= in.size()) bytes_.Fail("run-length data ends early");
        const std::uint8_t packet = in[at++];
        // 0x85 is a run of 6 pixels and 0x05 is 6 separate ones; the stored count is one less than
        // the real one.
        count = (packet & 0x7F) + 1u;
        run = (packet & 0x80) != 0;
        // Must come before the writing, as Put does not check for the last row.
        if (count > total - done) bytes_.Fail("run-length packet runs past the last pixel");
      } else {
        // Raw data is treated as literal packets of up to 4096 pixels, so both forms share the
        // rest of the loop.
        count = static_cast<unsigned>(std::min<std::uint64_t>(total - done, 4096));
      }
      // A run stores its pixel once: at 24 bits a run of 6 takes 3 bytes, 6 literal pixels take
      // 18.
      const std::size_t need = std::size_t{run ? 1u : count} * pixelBytes_;
      if (need > in.size() - at) bytes_.Fail("pixel data ends early");
      if (run) {
        Put(Convert(in.data() + at), count);
      } else {
        for (unsigned i = 0; i < count; ++i)
          Put(Convert(in.data() + at + std::size_t{i} * pixelBytes_), 1);
      }
      at += need;
      done += count;
    }
  }

  ByteCursor bytes_;
  PictureCanvas* rows_ = nullptr;
  ProgressSteps* progress_ = nullptr;
  std::uint32_t width_ = 0, height_ = 0;
  Kind kind_ = Kind::kTrueColour;
  bool rle_ = false;
  unsigned depth_ = 0;
  unsigned pixelBytes_ = 1;
  unsigned alphaBits_ = 0;
  bool rightToLeft_ = false;
  bool topDown_ = false;
  std::vector<Bgra> map_;
  std::span<const std::uint8_t> pixelData_;
  std::uint32_t fileRow_ = 0;
  std::uint32_t fileCol_ = 0;
};

PictureLayout InspectTarga(std::span<const std::uint8_t> data) {
  return TargaDecoder(data).Inspect();
}
void DecodeTarga(std::span<const std::uint8_t>, const PictureLayout& layout, PictureCanvas& canvas,
                 ProgressSteps& steps) {
  // The layout is const, but the decoder behind the shared pointer is not, so Decode can advance
  // its state.
  std::any_cast<const std::shared_ptr<TargaDecoder>&>(layout.plan)->Decode(canvas, steps);
}

}  // namespace

const PictureReader& TargaReader() {
  static const FileReader<InspectTarga, DecodeTarga> reader;
  return reader;
}

}  // namespace velmora
