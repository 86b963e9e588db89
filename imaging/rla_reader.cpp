/*
 * Reads Alias/Wavefront pictures in two steps joined by a plan. InspectRla checks the header, the
 * channel formats and the scan line table against the size of the data and puts what it learned
 * into the layout; DecodeRla takes the plan back and expands each scan line, channel by channel,
 * into BGRA. Decoding seeks straight to the table's offsets, so the layout must come from an
 * inspection of the same bytes. Both steps rely on ByteCursor::Fail not returning.
 */
#include "imaging/rla_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::size_t kHeaderSize = 740;

struct Samples {
  unsigned bits = 8;
  unsigned bytes = 1;  // per sample; wider samples are stored as byte planes, high byte first
};

// Channel type (0 byte, 1 word, 2 dword, 4 float) and bit count of one channel group.
Samples SampleFormat(std::uint16_t type, std::uint16_t bits, const ByteCursor& c) {
  // Type 4 would fail the next test too; it is tested first for the clearer message.
  if (type == 4) c.Fail("floating-point channels are not supported");
  if (type > 1) c.Fail("channel type " + std::to_string(type) + " is not supported");
  if (bits == 0) bits = 8;  // files before the bit counts were added
  if (bits > 16) c.Fail(std::to_string(bits) + "-bit channels are not supported");
  return {bits, bits > 8 ? 2u : 1u};
}

// One run-length coded channel of a scan line: a signed count n >= 0 repeats the next byte n+1
// times, n < 0 copies -n bytes. Runs past the line's end are cut.
void DecodeChannel(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                   const ByteCursor& c) {
  std::size_t i = 0;
  std::size_t o = 0;
  while (o < out.size()) {
    if (i >= in.size()) c.Fail("scan line ends early");
    // The sign of the byte picks the form: 0x02 repeats the next byte 3 times, 0xFE is -2 and
    // copies 2 bytes. One count yields 128 bytes at most either way.
    const int n = static_cast<std::int8_t>(in[i++]);
    if (n >= 0) {
      if (i >= in.size()) c.Fail("scan line ends early");
      const std::size_t kept = std::min<std::size_t>(n + 1, out.size() - o);
      std::memset(out.data() + o, in[i++], kept);
      o += kept;
    } else {
      const std::size_t count = static_cast<std::size_t>(-n);
      // The whole count must be present even where the line has room for less, so i never passes
      // in.size() and the subtraction cannot wrap.
      if (count > in.size() - i) c.Fail("scan line ends early");
      const std::size_t kept = std::min(count, out.size() - o);
      std::memcpy(out.data() + o, in.data() + i, kept);
      i += count;
      o += kept;
    }
  }
}

// Carried from inspection to decoding in layout.plan. The offsets stay in table order, and matte
// keeps its defaults when hasMatte is false.
struct RlaPlan {
  unsigned colourChannels = 0;
  Samples colour, matte;
  bool hasMatte = false;
  std::vector<std::uint32_t> offsets;  // of each scan line, bottom first
};

PictureLayout InspectRla(std::span<const std::uint8_t> data) {
  ByteCursor c(data, "Alias/Wavefront picture");
  if (data.size() < kHeaderSize) c.Fail("file shorter than its header");
  c.Seek(8);
  const auto activeLeft = static_cast<std::int16_t>(c.U16BE());
  const auto activeRight = static_cast<std::int16_t>(c.U16BE());
  const auto activeBottom = static_cast<std::int16_t>(c.U16BE());
  const auto activeTop = static_cast<std::int16_t>(c.U16BE());
  c.Skip(2);  // frame number
  const std::uint16_t colourType = c.U16BE();
  const std::uint16_t colourChannels = c.U16BE();
  const std::uint16_t matteChannels = c.U16BE();
  c.Seek(658);
  const std::uint16_t colourBits = c.U16BE();
  const std::uint16_t matteType = c.U16BE();
  const std::uint16_t matteBits = c.U16BE();

  // The window's edges are inclusive, hence the + 1: 0 to 639 is 640 pixels. In 32 bits the
  // extremes -32768 and 32767 give 65536 instead of wrapping.
  const std::int32_t width = std::int32_t{activeRight} - activeLeft + 1;
  const std::int32_t height = std::int32_t{activeTop} - activeBottom + 1;
  if (width < 1 || height < 1) c.Fail("empty active window");
  CheckPictureSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  if (colourChannels < 1 || colourChannels > 64)
    c.Fail("bad colour channel count " + std::to_string(colourChannels));
  if (matteChannels > 64) c.Fail("bad matte channel count " + std::to_string(matteChannels));
  const Samples colour = SampleFormat(colourType, colourBits, c);
  const bool hasMatte = matteChannels > 0;
  // The matte's format is checked only if there is a matte, so odd values in unused fields do not
  // refuse a picture.
  const Samples matte = hasMatte ? SampleFormat(matteType, matteBits, c) : Samples{};

  // Every scan line must be able to fill its channels (a run yields at most 128 bytes from
  // 2), and no two may share their bytes, so that a small file cannot make a huge picture.
  const std::uint32_t w = static_cast<std::uint32_t>(width);
  const std::uint32_t h = static_cast<std::uint32_t>(height);
  const std::uint64_t colourBytes = std::uint64_t{w} * colour.bytes;
  const std::uint64_t matteBytes = std::uint64_t{w} * matte.bytes;
  // Each channel needs a 2-byte length and at least 2 bytes per 128 decoded ones. Three 8-bit
  // channels 640 wide need 3 * (2 + 5 * 2) = 36 bytes a line.
  const std::uint64_t shortestLine = colourChannels * (2 + (colourBytes + 127) / 128 * 2) +
                                     (hasMatte ? 2 + (matteBytes + 127) / 128 * 2 : 0);
  c.Seek(kHeaderSize);
  if (std::uint64_t{h} * 4 > c.Left()) c.Fail("scan line table ends early");
  std::vector<std::uint32_t> offsets(h);
  for (auto& offset : offsets) offset = c.U32BE();
  std::vector<std::uint32_t> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  // Each sorted offset must leave room for a shortest line before the next one, or before the end
  // of the data for the last. Equal offsets fail, their gap being 0. The copy is sorted because
  // the original order says which row a line belongs to.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::uint64_t end = i + 1 < sorted.size() ? sorted[i + 1] : data.size();
    if (sorted[i] < kHeaderSize + std::uint64_t{h} * 4 || end < sorted[i] + shortestLine)
      c.Fail("scan lines overlap or lie outside the file");
  }

  PictureLayout layout;
  layout.size = {w, h};
  layout.sourceBitsPerPixel =
      static_cast<int>(colourChannels * colour.bits + (hasMatte ? matte.bits : 0));
  layout.alphaFromSource = hasMatte;
  layout.blankColour = 255;
  layout.plan = RlaPlan{colourChannels, colour, matte, hasMatte, std::move(offsets)};
  return layout;
}

void DecodeRla(std::span<const std::uint8_t> data, const PictureLayout& layout,
               PictureCanvas& canvas, ProgressSteps& steps) {
  ByteCursor c(data, "Alias/Wavefront picture");
  const auto& plan = std::any_cast<const RlaPlan&>(layout.plan);
  const std::uint32_t w = layout.size.width, h = layout.size.height;
  const unsigned colourChannels = plan.colourChannels;
  const Samples& colour = plan.colour;
  const Samples& matte = plan.matte;
  const bool hasMatte = plan.hasMatte;
  const bool rgb = colourChannels >= 3;
  const std::uint64_t colourBytes = std::uint64_t{w} * colour.bytes;
  const std::uint64_t matteBytes = std::uint64_t{w} * matte.bytes;
  std::uint8_t* pixels = canvas.Pixels();
  // Shared by all channels, so it is sized for the wider format: colour may have one byte per
  // sample and the matte two.
  std::vector<std::uint8_t> line(std::max(colourBytes, matteBytes));
  const unsigned wanted = rgb ? 3 : 1;
  for (std::uint32_t row = 0; row < h; ++row) {
    c.Seek(plan.offsets[row]);
    std::uint8_t* out = pixels + std::size_t{h - 1 - row} * w * 4;
    // Channels follow one another without an index, so the matte is reached only by stepping over
    // each colour channel before it. With 5 colour channels and a matte, 6 are read but only 0, 1,
    // 2 and 5 decoded.
    const unsigned channelsToRead = hasMatte ? colourChannels + 1u : wanted;
    for (unsigned ch = 0; ch < channelsToRead; ++ch) {
      const bool isMatte = ch == colourChannels;
      const std::uint16_t length = c.U16BE();
      const auto encoded = c.Bytes(length);
      if (!isMatte && ch >= wanted) continue;
      const Samples& s = isMatte ? matte : colour;
      const std::span<std::uint8_t> samples(line.data(), std::size_t{w} * s.bytes);
      DecodeChannel(encoded, samples, c);
      const unsigned slot = isMatte ? 3 : rgb ? 2 - ch : 0;
      const std::uint32_t top = (1u << s.bits) - 1;
      for (std::uint32_t x = 0; x < w; ++x) {
        std::uint32_t v =
            s.bytes == 2 ? std::uint32_t{samples[x]} << 8 | samples[w + x] : samples[x];
        // Bits above the declared depth would push the scaled value past 255 and wrap it in the
        // cast.
        v = std::min(v, top);
        // Scales to 0..255, rounded to nearest: at 10 bits top is 1023, and 512 gives (512 * 255 +
        // 511) / 1023 = 128. The product fits 32 bits even for 16-bit samples.
        out[x * 4 + slot] = s.bits == 8 ? static_cast<std::uint8_t>(v)
                                        : static_cast<std::uint8_t>((v * 255 + top / 2) / top);
      }
    }
    // Grey was written to the blue byte only; one or two colour channels both count as grey, taken
    // from the first. Alpha is not written here when there is no matte.
    if (!rgb)
      for (std::uint32_t x = 0; x < w; ++x) out[x * 4 + 1] = out[x * 4 + 2] = out[x * 4];
    steps.Step(row + 1, h);
  }
}

}  // namespace

const PictureReader& RlaReader() {
  static const FileReader<InspectRla, DecodeRla> reader;
  return reader;
}

}  // namespace velmora
