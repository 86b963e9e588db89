/*
 * Decodes the merged image of a layered picture in two steps. InspectPsd walks the sections in
 * file order, since the length of one tells where the next begins, and builds a PsdPlan with one
 * span per row of each channel it will use. DecodePsd unpacks those planar rows straight into the
 * canvas's interleaved BGRA bytes and then, for modes other than RGB, converts the samples in
 * place. The plan holds views instead of copies, so the file's bytes must outlive the layout.
 */
#include "imaging/psd_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

enum ColourMode : std::uint16_t {
  kBitmap = 0,
  kGrey = 1,
  kIndexed = 2,
  kRgb = 3,
  kCmyk = 4,
  kMultichannel = 7,
  kDuotone = 8,
  kLab = 9,
};

// One PackBits row; a run that would overrun the row is cut at its end.
void UnpackBitsRow(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                   const ByteCursor& cursor) {
  // A control byte of 0 to 127 copies that many plus one bytes, a negative one repeats the next
  // byte 1 - n times (0xFE is -2, so 3 copies), and -128 does nothing. The function either fills
  // out completely or fails, so the caller can reuse one buffer for row after row. Input left over
  // once the row is full is ignored.
  std::size_t i = 0;
  std::size_t o = 0;
  while (o < out.size()) {
    if (i >= in.size()) cursor.Fail("compressed row ends early");
    const int n = static_cast<std::int8_t>(in[i++]);
    if (n >= 0) {
      const std::size_t count = static_cast<std::size_t>(n) + 1;
      if (count > in.size() - i) cursor.Fail("compressed row ends early");
      const std::size_t kept = std::min(count, out.size() - o);
      std::memcpy(out.data() + o, in.data() + i, kept);
      i += count;
      o += kept;
    } else if (n != -128) {
      if (i >= in.size()) cursor.Fail("compressed row ends early");
      const std::size_t kept = std::min<std::size_t>(1 - n, out.size() - o);
      std::memset(out.data() + o, in[i++], kept);
      o += kept;
    }
  }
}

// Lab (D50) to sRGB; the encode curve is tabled as it runs for every pixel.
class LabToRgb {
 public:
  LabToRgb() {
    // Entry i holds the encoded byte for linear light i / 4095, which spares a pow call per colour
    // and pixel.
    for (std::size_t i = 0; i < encode_.size(); ++i) {
      const double linear = static_cast<double>(i) / (encode_.size() - 1);
      const double v =
          linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
      encode_[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
  }
  // Takes L, a and b in bytes 0 to 2 and leaves blue, green and red there, so the inputs must all
  // be read before the first write. a and b are stored offset by 128. For 255, 128, 128 the three
  // f values are 1, red comes to about 1.0001, and the clamp in Encode brings it back to 1, giving
  // 255.
  void Convert(std::uint8_t* pixel) const {
    const double l = pixel[0] * 100.0 / 255;
    const double fy = (l + 16) / 116;
    const double fx = fy + (pixel[1] - 128) / 500.0;
    const double fz = fy - (pixel[2] - 128) / 200.0;
    const double x = 0.9642 * Inverse(fx);
    const double y = Inverse(fy);
    const double z = 0.8249 * Inverse(fz);
    const double r = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
    const double g = -0.9787684 * x + 1.9161415 * y + 0.0334540 * z;
    const double b = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
    pixel[0] = Encode(b);
    pixel[1] = Encode(g);
    pixel[2] = Encode(r);
  }

 private:
  // Undoes the Lab curve, which is a cube root except near black, where it is a straight line.
  static double Inverse(double t) {
    const double cube = t * t * t;
    return cube > 0.008856 ? cube : (t - 16.0 / 116) / 7.787;
  }
  std::uint8_t Encode(double linear) const {
    const double at = std::clamp(linear, 0.0, 1.0) * (encode_.size() - 1);
    return encode_[static_cast<std::size_t>(at + 0.5)];
  }
  std::array<std::uint8_t, 4096> encode_{};
};

struct PsdPlan {
  std::uint16_t mode = 0;
  unsigned depth = 0, base = 0;
  bool alpha = false;
  unsigned compression = 0;
  // For indexed pictures this starts with 256 reds, then 256 greens, then 256 blues.
  std::span<const std::uint8_t> colourData;
  std::vector<std::span<const std::uint8_t>> rows;  // of each channel used, top first
};

PictureLayout InspectPsd(std::span<const std::uint8_t> data) {
  ByteCursor c(data, "Photoshop picture");
  if (data.size() < 4 || std::memcmp(data.data(), "8BPS", 4) != 0) c.Fail("no Photoshop signature");
  c.Skip(4);
  const std::uint16_t version = c.U16BE();
  if (version != 1 && version != 2) c.Fail("unknown version " + std::to_string(version));
  const bool large = version == 2;
  c.Skip(6);
  const std::uint16_t channels = c.U16BE();
  const std::uint32_t height = c.U32BE();
  const std::uint32_t width = c.U32BE();
  const std::uint16_t depth = c.U16BE();
  const std::uint16_t mode = c.U16BE();
  if (channels < 1 || channels > 56) c.Fail("bad channel count " + std::to_string(channels));
  if (depth != 1 && depth != 8 && depth != 16)
    c.Fail(std::to_string(depth) + "-bit channels are not supported");

  unsigned base = 0;
  switch (mode) {
    case kBitmap:
    case kGrey:
    case kIndexed:
    case kMultichannel:
    case kDuotone:
      base = 1;
      break;
    case kRgb:
    case kLab:
      base = 3;
      break;
    case kCmyk:
      base = 4;
      break;
    default:
      c.Fail("colour mode " + std::to_string(mode) + " is not supported");
  }
  // Bitmap mode and 1-bit depth must come together; either one without the other is refused.
  if ((mode == kBitmap) != (depth == 1)) c.Fail("1-bit channels outside bitmap mode");
  if (mode == kIndexed && depth != 8) c.Fail("indexed pictures must have 8-bit channels");
  if (channels < base) c.Fail("too few channels for the colour mode");
  CheckPictureSize(width, height);

  const auto colourData = c.Bytes(c.U32BE());
  if (mode == kIndexed && colourData.size() < 768) c.Fail("indexed picture without a palette");
  c.Skip(c.U32BE());  // image resources

  // A negative layer count says the first extra channel is the merged image's transparency.
  bool mergedAlpha = false;
  {
    const auto layersAndMasks = c.Bytes(large ? c.U64BE() : c.U32BE());
    ByteCursor layers(layersAndMasks, "Photoshop picture");
    // The section may be empty or too short for a count; mergedAlpha then stays false and extra
    // channels are ignored.
    if (layers.Left() >= (large ? 8u : 4u)) {
      const std::uint64_t infoLength = large ? layers.U64BE() : layers.U32BE();
      if (infoLength >= 2 && layers.Left() >= 2)
        mergedAlpha = static_cast<std::int16_t>(layers.U16BE()) < 0;
    }
  }
  const bool alpha = mergedAlpha && channels > base;
  const unsigned used = base + (alpha ? 1 : 0);

  const std::uint64_t rowBytes = (std::uint64_t{width} * depth + 7) / 8;
  // Row y of channel k sits at k * height + y, the order in which the file stores them.
  std::vector<std::span<const std::uint8_t>> rows(std::size_t{used} * height);
  const std::uint16_t compression = c.U16BE();
  if (compression == 0) {
    if (rowBytes * height * used > c.Left()) c.Fail("image data ends early");
    for (auto& row : rows) row = c.Bytes(rowBytes);
  } else if (compression == 1) {
    // The table covers all channels, also those beyond used, so its full size must be passed to
    // reach the first row. Rows of unused channels come last and are simply not read.
    const std::uint64_t entries = std::uint64_t{channels} * height;
    const unsigned entrySize = large ? 4 : 2;
    if (entries * entrySize > c.Left()) c.Fail("row length table ends early");
    ByteCursor table(c.Bytes(entries * entrySize), "Photoshop picture");
    // A PackBits run yields at most 128 bytes from 2, so shorter rows cannot fill.
    const std::uint64_t shortest = (rowBytes + 127) / 128 * 2;
    // For example, 300 bytes a row need at least three runs, so a length below 6 is refused.
    for (auto& row : rows) {
      const std::uint32_t length = large ? table.U32BE() : table.U16BE();
      if (length < shortest) c.Fail("compressed row too short");
      row = c.Bytes(length);
    }
  } else {
    c.Fail("compression " + std::to_string(compression) + " is not supported");
  }

  PictureLayout layout;
  layout.size = {width, height};
  layout.sourceBitsPerPixel = depth * static_cast<int>(used);
  layout.alphaFromSource = alpha;
  layout.blankColour = 255;
  layout.plan = PsdPlan{mode, depth, base, alpha, compression, colourData, std::move(rows)};
  return layout;
}

void DecodePsd(std::span<const std::uint8_t> data, const PictureLayout& layout,
               PictureCanvas& canvas, ProgressSteps& steps) {
  const ByteCursor c(data, "Photoshop picture");
  const auto& plan = std::any_cast<const PsdPlan&>(layout.plan);
  const std::uint32_t width = layout.size.width, height = layout.size.height;
  const std::uint16_t mode = plan.mode;
  const unsigned depth = plan.depth, base = plan.base, compression = plan.compression;
  const bool alpha = plan.alpha;
  const unsigned used = base + (alpha ? 1 : 0);
  const auto& rows = plan.rows;
  const auto colourData = plan.colourData;
  const std::uint64_t rowBytes = (std::uint64_t{width} * depth + 7) / 8;
  const std::size_t pixels = std::size_t{width} * height;
  std::uint8_t* const bgra = canvas.Pixels();
  // CMYK fills all four canvas bytes with ink samples until the conversion, so its alpha waits in
  // a buffer of its own.
  std::vector<std::uint8_t> cmykAlpha(mode == kCmyk && alpha ? pixels : 0);

  std::vector<std::uint8_t> unpacked(compression == 1 ? rowBytes : 0);
  for (unsigned k = 0; k < used; ++k) {
    std::uint8_t* target = bgra;
    std::size_t stride = 4;
    if (k == base) {
      if (mode == kCmyk) {
        target = cmykAlpha.data();
        stride = 1;
      } else {
        target += 3;
      }
    } else if (mode == kRgb) {
      // The file has red first and the canvas blue first, so channel 0 goes to byte 2. Other modes
      // keep the file's order for the pass below to rearrange.
      target += 2 - k;
    } else {
      target += k;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
      std::span<const std::uint8_t> src = rows[std::size_t{k} * height + y];
      if (compression == 1) {
        UnpackBitsRow(src, unpacked, c);
        src = unpacked;
      }
      std::uint8_t* out = target + std::size_t{y} * width * stride;
      if (depth == 8) {
        for (std::uint32_t x = 0; x < width; ++x) out[x * stride] = src[x];
      } else if (depth == 16) {
        for (std::uint32_t x = 0; x < width; ++x)
          out[x * stride] = Narrow16(std::uint32_t{src[2 * x]} << 8 | src[2 * x + 1]);
      } else {
        for (std::uint32_t x = 0; x < width; ++x)
          out[x * stride] = (src[x >> 3] >> (7 - (x & 7)) & 1) ? 0 : 255;  // 1 is black
      }
      // The extra quarter of the height keeps progress short of the end while the colour pass is
      // still to run: 3 channels of 400 rows stop at 1200 of 1300.
      steps.Step(std::uint64_t{k} * height + y + 1, std::uint64_t{used} * height + height / 4);
    }
  }

  std::uint8_t* p = bgra;
  if (mode == kIndexed) {
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
      // The index must be saved first, as the write to p[0] replaces it.
      const std::uint8_t index = p[0];
      p[0] = colourData[512 + index];
      p[1] = colourData[256 + index];
      p[2] = colourData[index];
    }
  } else if (base == 1) {
    // Indexed pictures also have a base of 1 and must be taken by the branch above, or their
    // indices would come out as grey.
    for (std::size_t i = 0; i < pixels; ++i, p += 4) p[1] = p[2] = p[0];
  } else if (mode == kCmyk) {
    // Samples are stored as 255 minus the ink.
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
      // k has to be read before p[3] receives the alpha. As the samples are inverted, the product
      // of two is the light that is left: 128 with a k of 128 gives (16384 + 127) / 255 = 64.
      const unsigned k = p[3];
      const auto mix = [k](unsigned v) { return static_cast<std::uint8_t>((v * k + 127) / 255); };
      const std::uint8_t r = mix(p[0]), g = mix(p[1]), b = mix(p[2]);
      p[0] = b;
      p[1] = g;
      p[2] = r;
      p[3] = alpha ? cmykAlpha[i] : 255;
    }
  } else if (mode == kLab) {
    const LabToRgb lab;
    for (std::size_t i = 0; i < pixels; ++i, p += 4) lab.Convert(p);
  }
}

}  // namespace

const PictureReader& PsdReader() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const FileReader<InspectPsd, DecodePsd> reader;
  return reader;
}

}  // namespace velmora
