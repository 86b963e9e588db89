/*
 * Reads PCX pictures, both palette-based and true colour, in two passes. InspectPcx checks the
 * header, settles the palette, cuts the pixel data out of the file and refuses sizes that data
 * could not fill; its findings go to DecodePcx in a PcxPlan. DecodePcx then pulls one line at a
 * time from PcxLines, all planes together, and turns it into a canvas row. The plan views the
 * file's bytes, so they must stay alive until decoding ends.
 */
#include "imaging/pcx_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTrailingPaletteSize = 769;  // 0x0C, then 256 RGB triples

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr std::array<Rgb, 16> kEgaPalette = {{{0, 0, 0},
                                              {0, 0, 170},
                                              {0, 170, 0},
                                              {0, 170, 170},
                                              {170, 0, 0},
                                              {170, 0, 170},
                                              {170, 85, 0},
                                              {170, 170, 170},
                                              {85, 85, 85},
                                              {85, 85, 255},
                                              {85, 255, 85},
                                              {85, 255, 255},
                                              {255, 85, 85},
                                              {255, 85, 255},
                                              {255, 255, 85},
                                              {255, 255, 255}}};
// Used for a single plane of 2 bits when the header offers no palette; other pictures of up to 16
// colours fall back on kEgaPalette.
constexpr std::array<Rgb, 4> kCgaPalette = {
    {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}}};

// Decodes the scan-line stream; runs may cross from one line into the next.
class PcxLines {
 public:
  PcxLines(const ByteCursor& bytes, std::span<const std::uint8_t> in, bool rle)
      : bytes_(bytes), in_(in), rle_(rle) {}

  // Fills the whole line or fails. Calls must follow the file's order, because the position and an
  // unfinished run carry over: with lines of 3 bytes, C5 07 gives 07 07 07 and leaves two more for
  // the next call.
  void Next(std::vector<std::uint8_t>& line) {
    std::size_t x = 0;
    if (!rle_) {
      // at_ never passes the end of in_, so the subtraction cannot wrap.
      if (line.size() > in_.size() - at_) bytes_.Fail("pixel data ends early");
      std::copy_n(in_.begin() + static_cast<std::ptrdiff_t>(at_), line.size(), line.begin());
      at_ += line.size();
      return;
    }
    while (x < line.size()) {
      if (runLeft_ == 0) {
        if (at_ >= in_.size()) bytes_.Fail("run-length data ends early");
        const std::uint8_t b = in_[at_++];
        // Two set top bits mark a run, with its length in the low six. A plain value of C0 or more
        // therefore has to be written as a run, such as C1 F0 for one F0. A length of 0 uses up
        // its value byte and yields nothing.
        if ((b & 0xC0) == 0xC0) {
          if (at_ >= in_.size()) bytes_.Fail("run-length data ends early");
          runLeft_ = b & 0x3F;
          runValue_ = in_[at_++];
          continue;
        }
        line[x++] = b;
        continue;
      }
      const std::size_t n = std::min<std::size_t>(runLeft_, line.size() - x);
      std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(x), n, runValue_);
      x += n;
      runLeft_ -= static_cast<unsigned>(n);
    }
  }

 private:
  // Serves only to raise errors; the cursor must outlive this object.
  const ByteCursor& bytes_;
  std::span<const std::uint8_t> in_;
  bool rle_;
  std::size_t at_ = 0;
  unsigned runLeft_ = 0;
  std::uint8_t runValue_ = 0;
};

struct PcxPlan {
  unsigned encoding = 0, bits = 0, planes = 0, bytesPerLine = 0;
  bool trueColour = false;
  std::array<Rgb, 256> palette{};
  std::span<const std::uint8_t> pixelData;
};

PictureLayout InspectPcx(std::span<const std::uint8_t> data) {
  ByteCursor bytes(data, "PCX picture");
  if (bytes.Size() < kHeaderSize) bytes.Fail("truncated header");
  if (bytes.U8() != 0x0A) bytes.Fail("not a PCX file");
  const unsigned version = bytes.U8();
  const unsigned encoding = bytes.U8();
  const unsigned bits = bytes.U8();
  const int xMin = bytes.U16LE(), yMin = bytes.U16LE();
  const int xMax = bytes.U16LE(), yMax = bytes.U16LE();
  bytes.Skip(4);  // resolution
  const auto header = bytes.Bytes(48);
  bytes.Skip(1);
  const unsigned planes = bytes.U8();
  const unsigned bytesPerLine = bytes.U16LE();
  bytes.Seek(kHeaderSize);
  if (encoding > 1) bytes.Fail("unknown encoding " + std::to_string(encoding));
  if (xMax < xMin || yMax < yMin) bytes.Fail("negative picture size");
  // Both corners belong to the picture, so 0 to 639 is 640 pixels. The sum is done in int, where
  // 65535 + 1 still fits.
  const std::uint32_t width = static_cast<std::uint32_t>(xMax - xMin + 1);
  const std::uint32_t height = static_cast<std::uint32_t>(yMax - yMin + 1);
  CheckPictureSize(width, height);

  const bool trueColour = bits == 8 && (planes == 3 || planes == 4);
  // Each plane adds its bits to the index: four planes of 1 bit give 4 bits, or 16 colours. More
  // than 8 bits would run past the 256 palette entries, so only true colour may exceed that.
  const unsigned indexBits = bits * planes;
  if (!(bits == 1 || bits == 2 || bits == 4 || bits == 8) || planes < 1 || planes > 4 ||
      (!trueColour && indexBits > 8))
    bytes.Fail("unsupported layout of " + std::to_string(planes) + " planes of " +
               std::to_string(bits) + " bits");
  // DecodePcx relies on this to stay inside a plane's part of the line: 640 pixels of 1 bit need
  // 80 bytes. Longer lines are fine, the rest being padding.
  if (bytesPerLine == 0 || std::uint64_t{bytesPerLine} * 8 < std::uint64_t{width} * bits)
    bytes.Fail("bytes per line too small for the width");

  // Palette of an indexed picture.
  std::array<Rgb, 256> palette{};
  std::uint64_t pixelBytes = bytes.Left();
  if (!trueColour) {
    const std::size_t colours = std::size_t{1} << indexBits;
    const bool headerEmpty =
        std::all_of(header.begin(), header.end(), [](std::uint8_t v) { return v == 0; });
    // Two-colour pictures ignore the header's colours; entry 0 is already black.
    if (indexBits == 1 && planes == 1) {
      palette[1] = {255, 255, 255};
    } else if (indexBits <= 4) {
      for (std::size_t i = 0; i < colours; ++i)
        palette[i] = headerEmpty || version == 3
                         ? (indexBits == 2 && planes == 1 ? kCgaPalette[i] : kEgaPalette[i])
                         : Rgb{header[i * 3], header[i * 3 + 1], header[i * 3 + 2]};
    } else {
      // The length test makes sure the marker byte lies after the header.
      const bool trailing =
          pixelBytes >= kTrailingPaletteSize && data[data.size() - kTrailingPaletteSize] == 0x0C;
      if (trailing) {
        const auto p = data.last(kTrailingPaletteSize - 1);
        for (std::size_t i = 0; i < colours; ++i)
          palette[i] = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
        // Keeps the palette from being decoded as pixels.
        pixelBytes -= kTrailingPaletteSize;
      } else {
        // With no palette at the end, each index becomes a grey scaled against the highest one.
        for (std::size_t i = 0; i < colours; ++i) {
          const auto v =
              ScaleTo8(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(colours - 1));
          palette[i] = {v, v, v};
        }
      }
    }
  }

  // Refuse sizes the data cannot fill: a run of two bytes gives 63 at most.
  const std::uint64_t lineBytes = std::uint64_t{bytesPerLine} * planes;
  const std::uint64_t total = lineBytes * height;
  const std::span<const std::uint8_t> pixelData = bytes.Bytes(pixelBytes);
  // 63 bytes out of 2 is 31.5 for each byte read, rounded up to 32, so no size that the data can
  // fill is refused.
  const std::uint64_t most =
      encoding == 1 ? std::uint64_t{pixelData.size()} * 32 : pixelData.size();
  if (total > most)
    bytes.Fail("pixel data too short for " + std::to_string(width) + " x " +
               std::to_string(height));

  PictureLayout layout;
  layout.size = {width, height};
  layout.sourceBitsPerPixel = static_cast<int>(indexBits);
  layout.alphaFromSource = trueColour && planes == 4;
  // Matches DecodePcx, which writes the rows from 0 downwards.
  layout.claim = PixelClaim::RowsTopDown;
  layout.plan = PcxPlan{encoding, bits, planes, bytesPerLine, trueColour, palette, pixelData};
  return layout;
}

void DecodePcx(std::span<const std::uint8_t> data, const PictureLayout& layout, PictureCanvas& rows,
               ProgressSteps& steps) {
  ByteCursor bytes(data, "PCX picture");
  const auto& plan = std::any_cast<const PcxPlan&>(layout.plan);
  const std::uint32_t width = layout.size.width, height = layout.size.height;
  const unsigned bits = plan.bits, planes = plan.planes, bytesPerLine = plan.bytesPerLine;
  const bool trueColour = plan.trueColour;
  const auto& palette = plan.palette;
  const std::uint64_t lineBytes = std::uint64_t{bytesPerLine} * planes;
  // One buffer serves all lines, since Next overwrites it completely.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
  PcxLines lines(bytes, plan.pixelData, plan.encoding == 1);
  const std::uint8_t mask = static_cast<std::uint8_t>((1u << bits) - 1);
  for (std::uint32_t y = 0; y < height; ++y) {
    lines.Next(line);
    std::uint8_t* row = rows.Row(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      if (trueColour) {
        // The planes of a line follow one another, each bytesPerLine long: red, green, blue, then
        // alpha if there is a fourth.
        const std::uint8_t* p = line.data() + x;
        PutRgba(row + std::size_t{x} * 4, p[0], p[bytesPerLine], p[2 * bytesPerLine],
                planes == 4 ? p[3 * bytesPerLine] : 255);
        continue;
      }
      const std::size_t bit = std::size_t{x} * bits;
      // The leftmost pixel sits in the highest bits: at 2 bits a pixel, x = 1 starts at bit 2 and
      // is shifted down by 8 - 2 - 2 = 4.
      const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
      // Plane 0 supplies the lowest bits: four 1-bit planes reading 1, 0, 1, 0 make index 5. The
      // 8-bit limit in InspectPcx keeps the index inside the palette.
      unsigned index = 0;
      for (unsigned p = 0; p < planes; ++p)
        index |= ((line[p * bytesPerLine + bit / 8] >> shift) & mask) << (p * bits);
      const Rgb c = palette[index];
      PutRgba(row + std::size_t{x} * 4, c.r, c.g, c.b, 255);
    }
    steps.Step(y + 1, height);
  }
}

}  // namespace

const PictureReader& PcxReader() {
  static const FileReader<InspectPcx, DecodePcx> reader;
  return reader;
}

}  // namespace velmora
