/*
 * Decodes Dr. Halo pictures, which are run-length coded 8-bit indices, with colours from an
 * optional palette file given as the side input. Inspect checks the size and parses the palette
 * into the plan; Decode relies on both, so it needs the layout of the same input. Decode goes over
 * the canvas twice: it unpacks the indices into the blue bytes, then replaces each with its colour
 * or a grey.
 */
#include "imaging/halo_cut_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "imaging/picture_pixels.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::size_t kPaletteHeaderSize = 40;
constexpr std::size_t kPaletteBlock = 512;  // colour triples never straddle a block

struct Rgb {
  std::uint8_t r, g, b;
};
using Palette = std::array<Rgb, 256>;

// Gives nothing for input that is too short or lacks the "AH" signature, an empty side input
// included, and the picture is then shown in grey. A palette that is cut short still counts, and
// its unread entries stay black.
std::optional<Palette> ReadHaloPalette(std::span<const std::uint8_t> data) {
  ByteCursor bytes(data, "Dr. Halo palette");
  if (bytes.Size() < kPaletteHeaderSize || data[0] != 'A' || data[1] != 'H') return std::nullopt;
  bytes.Seek(12);
  // The field holds the highest index, so 255 means 256 colours. The sum is made in unsigned, so
  // 65535 does not wrap to 0 before the cap.
  const unsigned colours = std::min<unsigned>(bytes.U16LE() + 1u, 256);
  // Braced initialisers are evaluated left to right, so the three reads follow the file's order:
  // red, green, blue.
  std::uint32_t most[3] = {bytes.U16LE(), bytes.U16LE(), bytes.U16LE()};
  for (auto& m : most)
    if (m == 0) m = 255;
  Palette palette{};
  std::size_t at = kPaletteHeaderSize;
  for (unsigned i = 0; i < colours; ++i) {
    // The first block holds 78 triples, from 40 to 508; the next would end at 514, so it is read
    // at 512 instead.
    if (at % kPaletteBlock + 6 > kPaletteBlock) at += kPaletteBlock - at % kPaletteBlock;
    if (at + 6 > bytes.Size()) break;
    bytes.Seek(at);
    const unsigned r = bytes.U16LE(), g = bytes.U16LE(), b = bytes.U16LE();
    palette[i] = {ScaleTo8(r, most[0]), ScaleTo8(g, most[1]), ScaleTo8(b, most[2])};
    at += 6;
  }
  return palette;
}

struct CutPlan {
  std::optional<Palette> palette;
};

class HaloCutReaderImpl final : public PictureReader {
 public:
  PictureLayout Inspect(const PictureInput& input, const DrawSizeFn&) const override {
    ByteCursor bytes(input.data, "Dr. Halo picture");
    const std::uint32_t width = bytes.U16LE(), height = bytes.U16LE();
    // With these two bytes the header is six long, which is where Decode starts reading.
    bytes.Skip(2);
    const std::uint64_t pixels = CheckPictureSize(width, height);
    // Refuse sizes the data cannot fill: a run of two bytes gives 127 pixels at most.
    if (pixels > bytes.Left() * 64)
      bytes.Fail("pixel data too short for " + std::to_string(width) + " x " +
                 std::to_string(height));
    PictureLayout layout;
    layout.size = {width, height};
    layout.sourceBitsPerPixel = 8;
    layout.plan = CutPlan{ReadHaloPalette(input.side)};
    return layout;
  }

  void Decode(const PictureInput& input, const PictureLayout& layout, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const std::uint32_t width = layout.size.width, height = layout.size.height;
    const std::optional<Palette>& palette = std::any_cast<const CutPlan&>(layout.plan).palette;
    ByteCursor bytes(input.data, "Dr. Halo picture");
    bytes.Seek(6);
    // Indices go into the blue bytes first; colours follow once the indices are known.
    std::uint8_t* pixels = canvas.Pixels();
    std::uint8_t highest = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
      // Each line: its byte count, then runs up to the end-of-line code (0x00 or 0x80).
      const auto line = bytes.Bytes(bytes.U16LE());
      std::uint8_t* row = pixels + std::size_t{y} * width * 4;
      std::size_t i = 0;
      std::uint32_t x = 0;
      while (i < line.size()) {
        const std::uint8_t code = line[i++];
        const unsigned count = code & 0x7F;
        // Whatever follows the end code in this line is ignored; the cursor already stands at the
        // next line.
        if (count == 0) break;
        // `x` never exceeds `width`, so the subtraction cannot wrap.
        if (count > width - x) bytes.Fail("run past the end of a line");
        const bool repeat = (code & 0x80) != 0;
        // 0x85 0x07 paints five pixels with index 7, while 0x03 is followed by three indices of
        // its own.
        const std::size_t need = repeat ? 1 : count;
        if (need > line.size() - i) bytes.Fail("line ends inside a run");
        for (unsigned k = 0; k < count; ++k) {
          const std::uint8_t v = line[i + (repeat ? 0 : k)];
          row[(x + k) * 4] = v;
          highest = std::max(highest, v);
        }
        i += need;
        x += count;
      }
      steps.Step(y + 1, height);
    }

    const std::size_t count = std::size_t{width} * height;
    for (std::size_t p = 0; p < count; ++p) {
      std::uint8_t* d = pixels + p * 4;
      // The index is taken out first because d[0] is about to be overwritten. This pass waits for
      // the whole picture, as the grey scale needs the final `highest`.
      const std::uint8_t index = d[0];
      if (palette) {
        const Rgb c = (*palette)[index];
        d[0] = c.b;
        d[1] = c.g;
        d[2] = c.r;
      } else {
        // Grey spread over the indices in use, so that a 16-colour picture is not near black.
        d[0] = d[1] = d[2] = highest == 0 ? 0 : ScaleTo8(index, highest);
      }
    }
  }
};

}  // namespace

DecodedPicture DecodeHaloCut(std::span<const std::uint8_t> cut,
                             std::span<const std::uint8_t> paletteFile,
                             const ProgressFn& progress) {
  return ReadPicture(HaloCutReader(), {.data = cut, .side = paletteFile}, progress, nullptr);
}

const PictureReader& HaloCutReader() {
  static const HaloCutReaderImpl reader;
  return reader;
}

}  // namespace velmora
