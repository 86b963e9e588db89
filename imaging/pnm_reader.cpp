/*
 * Reads the six plain and raw kinds in two passes over the same bytes. Inspect parses the text
 * header, checks that the remaining data can hold the stated size and stores kind, maximum value
 * and pixel offset in the layout's plan. Decode starts a fresh decoder at that offset and writes
 * four bytes per pixel to the canvas. Raw samples are read at computed positions without a bounds
 * check, so Decode depends on Inspect having accepted the very same data; plain samples are parsed
 * one after another, with at_ as the read position.
 */
#include "imaging/pnm_reader.h"

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

bool IsSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

struct PnmPlan {
  int kind = 0;
  std::uint32_t maxValue = 0;
  // Offset where the header ends: just past the single white space for raw kinds, right behind the
  // last header number for plain ones.
  std::size_t pixelsAt = 0;
};

class PnmDecoder {
 public:
  explicit PnmDecoder(std::span<const std::uint8_t> data)
      : bytes_(data, "PNM picture"), in_(data) {}

  PictureLayout Inspect() {
    if (in_.size() < 2 || in_[0] != 'P' || in_[1] < '1' || in_[1] > '6')
      bytes_.Fail("not a PBM, PGM or PPM file");
    const int kind = in_[1] - '0';
    at_ = 2;
    const bool ascii = kind <= 3;
    const bool bitmap = kind == 1 || kind == 4;
    const unsigned channels = kind == 3 || kind == 6 ? 3 : 1;
    const std::uint32_t width = Number(kMaxPictureSide, "width");
    const std::uint32_t height = Number(kMaxPictureSide, "height");
    // Bitmaps have no maximum value field, so reading one here would swallow the first pixels.
    const std::uint32_t maxValue = bitmap ? 1 : Number(65535, "maximum value");
    if (maxValue == 0) bytes_.Fail("maximum value 0");
    const std::uint64_t pixels = CheckPictureSize(width, height);
    if (!ascii) {
      // Exactly one white space byte ends a raw header. Skipping more would eat pixel bytes that
      // happen to equal a space or #.
      if (at_ >= in_.size() || !IsSpace(in_[at_])) bytes_.Fail("no white space before the pixels");
      ++at_;
    }
    const unsigned sampleBytes = maxValue > 255 ? 2 : 1;
    const std::uint64_t samples = pixels * channels;
    const std::uint64_t have = in_.size() - at_;
    // Refuse sizes the data cannot fill.
    std::uint64_t need = 0;
    // Plain bits may stand side by side, so one byte each is the least. Other plain samples need a
    // digit and a separator, save the last: 3 samples take at least 5 bytes. Raw bitmap rows fill
    // whole bytes, so a width of 10 takes 2 bytes a row.
    if (kind == 1)
      need = pixels;
    else if (ascii)
      need = samples * 2 - 1;
    else if (bitmap)
      need = (width + 7ull) / 8 * height;
    else
      need = samples * sampleBytes;
    if (need > have)
      bytes_.Fail("pixel data too short for " + std::to_string(width) + " x " +
                  std::to_string(height));
    PictureLayout layout;
    layout.size = {width, height};
    layout.sourceBitsPerPixel = bitmap ? 1 : static_cast<int>(channels * 8 * sampleBytes);
    layout.plan = PnmPlan{kind, maxValue, at_};
    return layout;
  }

  void Decode(const PictureLayout& layout, PictureCanvas& canvas, ProgressSteps& steps) {
    const auto& plan = std::any_cast<const PnmPlan&>(layout.plan);
    const int kind = plan.kind;
    const std::uint32_t maxValue = plan.maxValue;
    at_ = plan.pixelsAt;
    const bool ascii = kind <= 3;
    const bool bitmap = kind == 1 || kind == 4;
    const unsigned channels = kind == 3 || kind == 6 ? 3 : 1;
    const unsigned sampleBytes = maxValue > 255 ? 2 : 1;
    const std::uint32_t width = layout.size.width, height = layout.size.height;
    std::uint8_t* pixels = canvas.Pixels();
    const std::size_t rowBytes = (width + 7u) / 8u;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::size_t index = std::size_t{y} * width + x;
        std::uint8_t* out = pixels + index * 4;
        if (bitmap) {
          bool black;
          if (kind == 1) {
            SkipSpace();
            if (at_ >= in_.size() || (in_[at_] != '0' && in_[at_] != '1'))
              bytes_.Fail("bad bit in the pixel data");
            black = in_[at_++] == '1';
          } else {
            // The leftmost pixel is the top bit: x = 10 reads byte 1 of the row, shifted right by
            // 5. at_ stays at the start of the pixels for raw kinds.
            black = (in_[at_ + std::size_t{y} * rowBytes + x / 8] >> (7 - x % 8)) & 1;
          }
          const std::uint8_t v = black ? 0 : 255;
          PutRgba(out, v, v, v, 255);
          continue;
        }
        std::uint8_t s[3];
        for (unsigned c = 0; c < channels; ++c) {
          std::uint32_t v;
          if (ascii) {
            v = Number(0xFFFFFFFFu, "sample");
          } else {
            const std::size_t p = at_ + (index * channels + c) * sampleBytes;
            // Two-byte samples have the high byte first: 1 and 44 give 300.
            v = sampleBytes == 1 ? in_[p] : (in_[p] << 8) | in_[p + 1];
          }
          s[c] = ScaleTo8(v, maxValue);
        }
        if (channels == 1)
          PutRgba(out, s[0], s[0], s[0], 255);
        else
          PutRgba(out, s[0], s[1], s[2], 255);
      }
      steps.Step(y + 1, height);
    }
  }

 private:
  // White space and comments, which run from # to the end of the line.
  void SkipSpace() {
    while (at_ < in_.size()) {
      if (in_[at_] == '#') {
        while (at_ < in_.size() && in_[at_] != '\n' && in_[at_] != '\r') ++at_;
      } else if (IsSpace(in_[at_])) {
        ++at_;
      } else {
        return;
      }
    }
  }

  // The limit is tested after each digit, so v stays within ten times most plus nine and cannot
  // overflow 64 bits, however many digits follow. The byte after the number is left unread, which
  // lets Inspect check the white space before raw pixels.
  std::uint32_t Number(std::uint32_t most, const char* what) {
    SkipSpace();
    if (at_ >= in_.size() || !IsDigit(in_[at_]))
      bytes_.Fail(std::string("expected a number for the ") + what);
    std::uint64_t v = 0;
    while (at_ < in_.size() && IsDigit(in_[at_])) {
      v = v * 10 + (in_[at_++] - '0');
      if (v > most) bytes_.Fail(std::string(what) + " too large");
    }
    return static_cast<std::uint32_t>(v);
  }

  ByteCursor bytes_;
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

PictureLayout InspectPnm(std::span<const std::uint8_t> data) { return PnmDecoder(data).Inspect(); }
void DecodePnm(std::span<const std::uint8_t> data, const PictureLayout& layout,
               PictureCanvas& canvas, ProgressSteps& steps) {
  PnmDecoder(data).Decode(layout, canvas, steps);
}

}  // namespace

const PictureReader& PnmReader() {
  static const FileReader<InspectPnm, DecodePnm> reader;
  return reader;
}

}  // namespace velmora
