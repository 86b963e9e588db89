#include "wallpaper/imaging/sgi_reader.h"

#include <algorithm>
#include <vector>

#include "wallpaper/imaging/picture_bytes.h"

namespace velmora {
namespace {

constexpr std::uint16_t kMagic = 474;
constexpr std::size_t kHeaderSize = 512;
constexpr unsigned kLongestRun = 127;

class SgiDecoder {
 public:
  SgiDecoder(std::span<const std::uint8_t> data, const ProgressFn& progress)
      : bytes_(data, "SGI picture"), steps_(progress) {}

  DecodedPicture Decode() {
    if (bytes_.size() < kHeaderSize) bytes_.Fail("truncated header");
    if (bytes_.U16BE(0) != kMagic) bytes_.Fail("not an SGI image file");
    const unsigned storage = bytes_.U8(2);
    bpc_ = bytes_.U8(3);
    const unsigned dimension = bytes_.U16BE(4);
    width_ = bytes_.U16BE(6);
    height_ = dimension >= 2 ? bytes_.U16BE(8) : 1;
    const unsigned zsize = dimension >= 3 ? bytes_.U16BE(10) : 1;
    if (storage > 1) bytes_.Fail("unknown storage " + std::to_string(storage));
    if (bpc_ != 1 && bpc_ != 2) bytes_.Fail("unsupported bytes per channel " + std::to_string(bpc_));
    if (dimension < 1 || dimension > 3) bytes_.Fail("unsupported dimension " + std::to_string(dimension));
    if (zsize == 0) bytes_.Fail("no channels");
    if (bytes_.U32BE(104) != 0) bytes_.Fail("colour-mapped SGI images are not supported");
    CheckPictureSize(width_, height_);
    channels_ = std::min(zsize, 4u);

    if (storage == 0) {
      const std::uint64_t plane = std::uint64_t{width_} * height_ * bpc_;
      if (plane * channels_ > bytes_.size() - kHeaderSize) bytes_.Fail("pixel data too short");
      Allocate(zsize);
      for (unsigned c = 0; c < channels_; ++c)
        for (std::uint32_t y = 0; y < height_; ++y) {
          Store(c, y, bytes_.Bytes(kHeaderSize + plane * c + std::uint64_t{y} * width_ * bpc_,
                                   std::uint64_t{width_} * bpc_));
          steps_.Step(std::uint64_t{c} * height_ + y + 1, std::uint64_t{channels_} * height_);
        }
    } else {
      DecodeRle(zsize);
    }
    steps_.Done();
    return std::move(picture_);
  }

 private:
  void Allocate(unsigned zsize) {
    picture_ = NewPicture(width_, height_, static_cast<int>(std::min(zsize, 4u) * 8 * bpc_));
    picture_.alphaFromSource = channels_ == 2 || channels_ == 4;
  }

  void DecodeRle(unsigned zsize) {
    const std::uint64_t rows = std::uint64_t{height_} * zsize;
    const std::uint64_t tableBytes = rows * 4;
    const auto starts = bytes_.Bytes(kHeaderSize, tableBytes);
    const auto lengths = bytes_.Bytes(kHeaderSize + tableBytes, tableBytes);
    // A row's data can hold 127 values per two units at most; shorter claims cannot fill it.
    const std::uint64_t leastRowBytes = 2ull * bpc_ * ((width_ + kLongestRun - 1) / kLongestRun);
    auto u32 = [](std::span<const std::uint8_t> t, std::uint64_t i) {
      const std::uint8_t* p = t.data() + i * 4;
      return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    for (unsigned c = 0; c < channels_; ++c)
      for (std::uint32_t y = 0; y < height_; ++y) {
        const std::uint64_t i = std::uint64_t{c} * height_ + y;
        const std::uint64_t offset = u32(starts, i), length = u32(lengths, i);
        if (length < leastRowBytes) bytes_.Fail("run-length row too short for the width");
        bytes_.Bytes(offset, length);
      }
    Allocate(zsize);
    std::vector<std::uint8_t> row(std::size_t{width_} * bpc_);
    for (unsigned c = 0; c < channels_; ++c)
      for (std::uint32_t y = 0; y < height_; ++y) {
        const std::uint64_t i = std::uint64_t{c} * height_ + y;
        ExpandRow(bytes_.Bytes(u32(starts, i), u32(lengths, i)), row);
        Store(c, y, row);
        steps_.Step(i + 1, std::uint64_t{channels_} * height_);
      }
  }

  // Runs count values of bpc bytes: a count with the top bit set copies that many values, one
  // without repeats the next value; a zero count ends the row.
  void ExpandRow(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& row) const {
    std::fill(row.begin(), row.end(), 0);
    const std::size_t unit = bpc_;
    std::size_t at = 0, x = 0;
    while (at + unit <= in.size()) {
      const unsigned code = in[at + unit - 1];
      at += unit;
      const unsigned count = code & 0x7F;
      if (count == 0) break;
      if (count > width_ - x) bytes_.Fail("run-length run past the end of a row");
      const bool copy = (code & 0x80) != 0;
      const std::size_t need = (copy ? count : 1) * unit;
      if (need > in.size() - at) bytes_.Fail("run-length row ends early");
      for (unsigned k = 0; k < count; ++k)
        std::copy_n(in.data() + at + (copy ? k * unit : 0), unit, row.data() + (x + k) * unit);
      at += need;
      x += count;
    }
  }

  // Rows are stored bottom first.
  void Store(unsigned channel, std::uint32_t y, std::span<const std::uint8_t> row) {
    std::uint8_t* d = picture_.bgra.data() + std::size_t{height_ - 1 - y} * width_ * 4;
    for (std::uint32_t x = 0; x < width_; ++x, d += 4) {
      const std::uint8_t v = bpc_ == 1 ? row[x] : ScaleTo8((row[2 * x] << 8) | row[2 * x + 1], 65535);
      if (channels_ <= 2) {
        if (channel == 0) d[0] = d[1] = d[2] = v;
        else d[3] = v;
      } else {
        d[channel == 3 ? 3 : 2 - channel] = v;
      }
    }
  }

  PictureBytes bytes_;
  ProgressSteps steps_;
  DecodedPicture picture_;
  unsigned bpc_ = 1;
  unsigned channels_ = 1;
  std::uint32_t width_ = 0, height_ = 0;
};

class SgiPictureReader final : public PictureReader {
 public:
  DecodedPicture Read(std::span<const std::uint8_t> data,
                      const ProgressFn& progress) const override {
    return SgiDecoder(data, progress).Decode();
  }
};

}  // namespace

const PictureReader& SgiReader() {
  static const SgiPictureReader reader;
  return reader;
}

}  // namespace velmora
