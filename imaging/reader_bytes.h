// Small tools the readers share: a cursor over the file's bytes that throws PictureError instead
// of reading past the end, and the base of the readers whose codec allocates its own pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "base/byte_order.h"
#include "imaging/picture_reader.h"

namespace velmora {

class ByteCursor {
 public:
  ByteCursor(std::span<const std::uint8_t> data, const char* format)
      : data_(data), format_(format) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Left() const { return data_.size() - pos_; }

  void Seek(std::uint64_t pos) {
    if (pos > data_.size()) Fail("offset past the end of the file");
    pos_ = static_cast<std::size_t>(pos);
  }
  void Skip(std::uint64_t count) {
    if (count > Left()) Fail("file ends early");
    pos_ += static_cast<std::size_t>(count);
  }
  std::span<const std::uint8_t> Bytes(std::uint64_t count) {
    if (count > Left()) Fail("file ends early");
    auto part = data_.subspan(pos_, static_cast<std::size_t>(count));
    pos_ += static_cast<std::size_t>(count);
    return part;
  }

  // Whether the next bytes are these, without moving.
  bool LooksAt(const void* bytes, std::size_t count) const {
    return count <= Left() && std::memcmp(data_.data() + pos_, bytes, count) == 0;
  }

  std::uint8_t U8() { return Bytes(1)[0]; }
  std::uint16_t U16BE() { return Be16(Bytes(2).data()); }
  std::uint32_t U32BE() { return Be32(Bytes(4).data()); }
  std::uint64_t U64BE() {
    const std::uint64_t high = U32BE();
    return high << 32 | U32BE();
  }
  std::uint16_t U16LE() { return Le16(Bytes(2).data()); }
  std::uint32_t U32LE() { return Le32(Bytes(4).data()); }

  [[noreturn]] void Fail(const std::string& what) const {
    throw PictureError(std::string(format_) + ": " + what);
  }

 private:
  std::span<const std::uint8_t> data_;
  const char* format_;
  std::size_t pos_ = 0;
};

// A reader of the file's bytes made of its two phases.
template <PictureLayout (*InspectFn)(std::span<const std::uint8_t>),
          void (*DecodeFn)(std::span<const std::uint8_t>, const PictureLayout&, PictureCanvas&,
                           ProgressSteps&)>
class FileReader final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    return InspectFn(input.data);
  }
  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    DecodeFn(input.data, layout, canvas, steps);
  }
};

// 16-bit sample to 8 bits, rounded.
inline std::uint8_t Narrow16(std::uint32_t value) {
  return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
}

}  // namespace velmora
