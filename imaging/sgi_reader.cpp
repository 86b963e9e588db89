/*
 * Reads SGI pictures with one class used in two separate lives. Inspect checks the header and that
 * the data can hold the picture, then records a small plan; a second SgiDecoder over the same data
 * runs Decode, which first restores its fields from the layout and that plan. Verbatim and
 * run-length rows both end in Store, which writes one channel of one row into the BGRA canvas. All
 * channels of a row are stored before its progress step is reported.
 */
#include "imaging/sgi_reader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::uint16_t kMagic = 474;
constexpr std::size_t kHeaderSize = 512;
constexpr unsigned kLongestRun = 127;

struct SgiPlan {
  unsigned storage = 0;  // 0 verbatim, 1 run-length coded
  unsigned bpc = 1;
  // The file's own channel count, not capped at 4: the row tables have entries for all channels,
  // so this count decides where the lengths begin.
  unsigned zsize = 1;
};

class SgiDecoder {
 public:
  explicit SgiDecoder(std::span<const std::uint8_t> data) : bytes_(data, "SGI picture") {}

  PictureLayout Inspect() {
    if (bytes_.Size() < kHeaderSize) bytes_.Fail("truncated header");
    if (bytes_.U16BE() != kMagic) bytes_.Fail("not an SGI image file");
    const unsigned storage = bytes_.U8();
    bpc_ = bytes_.U8();
    const unsigned dimension = bytes_.U16BE();
    width_ = bytes_.U16BE();
    const unsigned ysize = bytes_.U16BE(), zsize3 = bytes_.U16BE();
    // Sizes beyond the stated dimension count as 1 whatever their fields hold: dimension 1 is a
    // single row, dimension 2 a single channel.
    height_ = dimension >= 2 ? ysize : 1;
    const unsigned zsize = dimension >= 3 ? zsize3 : 1;
    bytes_.Seek(104);
    const std::uint32_t colourMap = bytes_.U32BE();
    if (storage > 1) bytes_.Fail("unknown storage " + std::to_string(storage));
    if (bpc_ != 1 && bpc_ != 2)
      bytes_.Fail("unsupported bytes per channel " + std::to_string(bpc_));
    if (dimension < 1 || dimension > 3)
      bytes_.Fail("unsupported dimension " + std::to_string(dimension));
    if (zsize == 0) bytes_.Fail("no channels");
    if (colourMap != 0) bytes_.Fail("colour-mapped SGI images are not supported");
    CheckPictureSize(width_, height_);
    // Channels after the fourth are ignored, and the size checks below cover only the ones used.
    channels_ = std::min(zsize, 4u);
    if (storage == 0) {
      bytes_.Seek(kHeaderSize);
      if (Plane() * channels_ > bytes_.Left()) bytes_.Fail("pixel data too short");
    } else {
      CheckRowTable(zsize);
    }
    PictureLayout layout;
    layout.size = {width_, height_};
    layout.sourceBitsPerPixel = static_cast<int>(std::min(zsize, 4u) * 8 * bpc_);
    layout.alphaFromSource = channels_ == 2 || channels_ == 4;
    layout.claim = PixelClaim::RowsBottomUp;
    layout.plan = SgiPlan{storage, bpc_, zsize};
    return layout;
  }

  void Decode(const PictureLayout& layout, PictureCanvas& canvas, ProgressSteps& steps) {
    const auto& plan = std::any_cast<const SgiPlan&>(layout.plan);
    width_ = layout.size.width;
    height_ = layout.size.height;
    bpc_ = plan.bpc;
    channels_ = std::min(plan.zsize, 4u);
    rows_ = &canvas;
    if (plan.storage == 0) {
      const std::uint64_t plane = Plane();
      const std::size_t dataAt = kHeaderSize;
      // Planes one after the other; taken a row of every plane at a time.
      const std::uint64_t rowBytes = std::uint64_t{width_} * bpc_;
      for (std::uint32_t y = 0; y < height_; ++y) {
        for (unsigned c = 0; c < channels_; ++c) {
          // For 100 x 50 pixels of one byte a plane is 5000 bytes, so row 3 of channel 2 starts at
          // 512 + 2 * 5000 + 3 * 100 = 10812.
          bytes_.Seek(dataAt + c * plane + y * rowBytes);
          Store(c, y, bytes_.Bytes(rowBytes));
        }
        steps.Step(y + 1, height_);
      }
    } else {
      DecodeRle(plan.zsize, steps);
    }
  }

 private:
  std::uint64_t Plane() const { return std::uint64_t{width_} * height_ * bpc_; }

  // Big-endian entry i of a table, without a range check: callers keep i below height_ * zsize, as
  // channels_ never exceeds zsize.
  static std::uint32_t U32(std::span<const std::uint8_t> t, std::uint64_t i) {
    const std::uint8_t* p = t.data() + i * 4;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
  }

  // The row tables: starts, then lengths, each row of each channel.
  std::pair<std::span<const std::uint8_t>, std::span<const std::uint8_t>> RowTable(unsigned zsize) {
    const std::uint64_t tableBytes = std::uint64_t{height_} * zsize * 4;
    bytes_.Seek(kHeaderSize);
    const auto starts = bytes_.Bytes(tableBytes);
    // The second read continues where the first stopped, so the order of the two reads tells
    // starts from lengths.
    return {starts, bytes_.Bytes(tableBytes)};
  }

  void CheckRowTable(unsigned zsize) {
    const auto [starts, lengths] = RowTable(zsize);
    // A row's data can hold 127 values per two units at most; shorter claims cannot fill it.
    const std::uint64_t leastRowBytes = 2ull * bpc_ * ((width_ + kLongestRun - 1) / kLongestRun);
    for (unsigned c = 0; c < channels_; ++c)
      for (std::uint32_t y = 0; y < height_; ++y) {
        // The tables list all rows of channel 0 first, then those of channel 1: at height 50, row
        // 3 of channel 2 is entry 103.
        const std::uint64_t i = std::uint64_t{c} * height_ + y;
        const std::uint64_t offset = U32(starts, i), length = U32(lengths, i);
        if (length < leastRowBytes) bytes_.Fail("run-length row too short for the width");
        // The offset is tested first, since Size() - offset would wrap for an offset past the end.
        if (offset > bytes_.Size() || length > bytes_.Size() - offset)
          bytes_.Fail("run-length row past the end of the file");
      }
  }

  void DecodeRle(unsigned zsize, ProgressSteps& steps) {
    const auto [starts, lengths] = RowTable(zsize);
    std::vector<std::uint8_t> row(std::size_t{width_} * bpc_);
    for (std::uint32_t y = 0; y < height_; ++y) {
      for (unsigned c = 0; c < channels_; ++c) {
        const std::uint64_t i = std::uint64_t{c} * height_ + y;
        bytes_.Seek(U32(starts, i));
        ExpandRow(bytes_.Bytes(U32(lengths, i)), row);
        Store(c, y, row);
      }
      steps.Step(y + 1, height_);
    }
  }

  // Runs count values of bpc bytes: a count with the top bit set copies that many values, one
  // without repeats the next value; a zero count ends the row.
  void ExpandRow(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& row) const {
    // The buffer is reused for every row and channel. A row may stop early, at a zero count or the
    // end of its data, and the rest must then be 0 and not the previous row's values.
    std::fill(row.begin(), row.end(), 0);
    const std::size_t unit = bpc_;
    std::size_t at = 0, x = 0;
    while (at + unit <= in.size()) {
      // The count takes a whole unit. Two-byte units are big-endian, so the count is in the last
      // byte.
      const unsigned code = in[at + unit - 1];
      at += unit;
      const unsigned count = code & 0x7F;
      if (count == 0) break;
      if (count > width_ - x) bytes_.Fail("run-length run past the end of a row");
      const bool copy = (code & 0x80) != 0;
      // With two-byte values, 0x83 copies 3 values and uses 6 bytes; 0x03 also writes 3 values but
      // uses only 2 bytes.
      const std::size_t need = (copy ? count : 1) * unit;
      if (need > in.size() - at) bytes_.Fail("run-length row ends early");
      for (unsigned k = 0; k < count; ++k)
        std::copy_n(in.data() + at + (copy ? k * unit : 0), unit, row.data() + (x + k) * unit);
      at += need;
      x += count;
    }
  }

  void Store(unsigned channel, std::uint32_t y, std::span<const std::uint8_t> row) {
    std::uint8_t* d = rows_->Row(y);
    for (std::uint32_t x = 0; x < width_; ++x, d += 4) {
      const std::uint8_t v = bpc_ == 1 ? row[x] : Narrow16((row[2 * x] << 8) | row[2 * x + 1]);
      if (channels_ <= 2) {
        // With one or two channels the first is grey, spread over the three colours, and the
        // second is alpha. With one channel alpha is left untouched.
        if (channel == 0)
          d[0] = d[1] = d[2] = v;
        else
          d[3] = v;
      } else {
        // File order is red, green, blue, alpha; channels 0, 1, 2 go to bytes 2, 1, 0 and channel
        // 3 stays at 3.
        d[channel == 3 ? 3 : 2 - channel] = v;
      }
    }
  }

  ByteCursor bytes_;
  PictureCanvas* rows_ = nullptr;
  unsigned bpc_ = 1;
  unsigned channels_ = 1;
  std::uint32_t width_ = 0, height_ = 0;
};

// The decoder here is a temporary. The plan holds plain numbers and no view of the data, so
// DecodeSgi builds a new decoder from the data it is given.
PictureLayout InspectSgi(std::span<const std::uint8_t> data) { return SgiDecoder(data).Inspect(); }
void DecodeSgi(std::span<const std::uint8_t> data, const PictureLayout& layout,
               PictureCanvas& canvas, ProgressSteps& steps) {
  SgiDecoder(data).Decode(layout, canvas, steps);
}

}  // namespace

const PictureReader& SgiReader() {
  static const FileReader<InspectSgi, DecodeSgi> reader;
  return reader;
}

}  // namespace velmora
