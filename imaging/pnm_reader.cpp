#include "imaging/pnm_reader.h"

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

bool IsSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

class PnmDecoder {
 public:
  PnmDecoder(std::span<const std::uint8_t> data, ProgressSteps& steps)
      : bytes_(data, "PNM picture"), in_(data), steps_(steps) {}

  DecodedPicture Decode() {
    if (in_.size() < 2 || in_[0] != 'P' || in_[1] < '1' || in_[1] > '6')
      bytes_.Fail("not a PBM, PGM or PPM file");
    const int kind = in_[1] - '0';
    at_ = 2;
    const bool ascii = kind <= 3;
    const bool bitmap = kind == 1 || kind == 4;
    const unsigned channels = kind == 3 || kind == 6 ? 3 : 1;
    const std::uint32_t width = Number(kMaxPictureSide, "width");
    const std::uint32_t height = Number(kMaxPictureSide, "height");
    const std::uint32_t maxValue = bitmap ? 1 : Number(65535, "maximum value");
    if (maxValue == 0) bytes_.Fail("maximum value 0");
    const std::uint64_t pixels = CheckPictureSize(width, height);
    if (!ascii) {
      if (at_ >= in_.size() || !IsSpace(in_[at_])) bytes_.Fail("no white space before the pixels");
      ++at_;
    }
    const unsigned sampleBytes = maxValue > 255 ? 2 : 1;
    const std::uint64_t samples = pixels * channels;
    const std::uint64_t have = in_.size() - at_;
    // Refuse sizes the data cannot fill.
    std::uint64_t need = 0;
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

    const int depth = bitmap ? 1 : static_cast<int>(channels * 8 * sampleBytes);
    DecodedPicture picture = NewPicture(width, height, depth);
    const std::size_t rowBytes = (width + 7u) / 8u;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::size_t index = std::size_t{y} * width + x;
        if (bitmap) {
          bool black;
          if (kind == 1) {
            SkipSpace();
            if (at_ >= in_.size() || (in_[at_] != '0' && in_[at_] != '1'))
              bytes_.Fail("bad bit in the pixel data");
            black = in_[at_++] == '1';
          } else {
            black = (in_[at_ + std::size_t{y} * rowBytes + x / 8] >> (7 - x % 8)) & 1;
          }
          const std::uint8_t v = black ? 0 : 255;
          PutPixel(picture, index, v, v, v);
          continue;
        }
        std::uint8_t s[3];
        for (unsigned c = 0; c < channels; ++c) {
          std::uint32_t v;
          if (ascii) {
            v = Number(0xFFFFFFFFu, "sample");
          } else {
            const std::size_t p = at_ + (index * channels + c) * sampleBytes;
            v = sampleBytes == 1 ? in_[p] : (in_[p] << 8) | in_[p + 1];
          }
          s[c] = ScaleTo8(v, maxValue);
        }
        if (channels == 1)
          PutPixel(picture, index, s[0], s[0], s[0]);
        else
          PutPixel(picture, index, s[0], s[1], s[2]);
      }
      steps_.Step(y + 1, height);
    }
    return picture;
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
  ProgressSteps& steps_;
};

DecodedPicture DecodePnm(std::span<const std::uint8_t> data, ProgressSteps& steps) {
  return PnmDecoder(data, steps).Decode();
}

}  // namespace

const PictureReader& PnmReader() {
  static const DecodingReader<DecodePnm> reader;
  return reader;
}

}  // namespace velmora
