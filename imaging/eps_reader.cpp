/*
 * Shows the preview picture stored inside an EPS file. Inspect reads nothing of the file, so every
 * check and every failure happens in Decode, which runs DecodeWhole and gives the finished picture
 * to the canvas. A file with the binary header is tried for a TIFF section, then a metafile
 * section, then hex rows in its PostScript section. A file that starts as plain PostScript can
 * only have the hex rows. One ByteCursor walks the header fields in file order and also raises the
 * errors of the text path.
 */
#include "imaging/eps_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "imaging/codec_readers.h"
#include "imaging/metafile_reader.h"
#include "imaging/reader_bytes.h"

namespace velmora {
namespace {

constexpr std::uint8_t kMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr std::string_view kNoPreview =
    "the file holds no preview picture, and PostScript itself cannot be shown";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The device-independent preview of PostScript text: "%%BeginPreview: width height depth lines",
// then hex rows (0 white, the largest value black) in comment lines up to "%%EndPreview".
std::optional<DecodedPicture> TextPreview(std::span<const std::uint8_t> data, ByteCursor& c) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const std::size_t begin = text.find("%%BeginPreview:");
  if (begin == std::string_view::npos) return std::nullopt;
  // 15 is the length of "%%BeginPreview:", so the scan starts right behind the colon.
  std::size_t at = begin + 15;
  const std::size_t lineEnd = std::min(text.find_first_of("\r\n", at), text.size());
  std::uint64_t numbers[3] = {};
  // Reads width, height and depth; the line count after them is not needed. Parsing stops at
  // lineEnd, so a missing number fails instead of being taken from the hex rows.
  for (auto& number : numbers) {
    while (at < lineEnd && text[at] == ' ') ++at;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + lineEnd, number);
    if (error != std::errc()) c.Fail("unreadable preview size");
    at = static_cast<std::size_t>(end - text.data());
  }
  const auto [width, height, depth] = numbers;
  CheckPictureSize(width, height);
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
    c.Fail(std::to_string(depth) + "-bit previews are not supported");
  const std::size_t stop = std::min(text.find("%%EndPreview", lineEnd), text.size());
  // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
  const std::uint64_t rowBytes = (width * depth + 7) / 8;
  // Each byte needs two hex digits. Checking this before the reserve keeps a tiny file from asking
  // for a huge buffer. The span also counts "%" signs and line breaks, so the samples are counted
  // again after the loop.
  if (rowBytes * height * 2 > stop - lineEnd) c.Fail("preview ends early");

  const auto want = static_cast<std::size_t>(rowBytes * height);
  std::vector<std::uint8_t> samples;
  samples.reserve(want);
  int high = -1;
  // Characters that are not hex digits are skipped, and `high` outlives them, so a byte's two
  // digits may even lie on different lines.
  for (std::size_t i = lineEnd; i < stop && samples.size() < want; ++i) {
    const int v = HexValue(text[i]);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      samples.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (samples.size() < want) c.Fail("preview ends early");

  DecodedPicture picture;
  picture.width = static_cast<std::uint32_t>(width);
  picture.height = static_cast<std::uint32_t>(height);
  picture.sourceBitsPerPixel = static_cast<int>(depth);
  // The loop below writes only blue, green and red; alpha keeps the 255 given here.
  AllocatePixels(picture, width * height * 4, 255);
  const unsigned bits = static_cast<unsigned>(depth);
  const unsigned top = (1u << bits) - 1;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = samples.data() + y * rowBytes;
    std::uint8_t* out = picture.bgra.data() + std::size_t{y} * picture.width * 4;
    for (std::uint32_t x = 0; x < picture.width; ++x, out += 4) {
      const unsigned bit = x * bits;
      // Samples are packed from the high bit down. With 2 bits and x = 5, bit is 10, so the sample
      // is row[1] shifted right by 8 - 2 - 2 = 4 and masked with 3.
      const unsigned v = row[bit / 8] >> (8 - bits - bit % 8) & top;
      // Zero becomes 255 and `top` becomes 0; at 2 bits, a value of 1 gives 255 - 85 = 170.
      out[0] = out[1] = out[2] = static_cast<std::uint8_t>(255 - v * 255 / top);
    }
  }
  return picture;
}

DecodedPicture ShowTextPreview(std::span<const std::uint8_t> text, ByteCursor& c,
                               const ProgressFn& progress) {
  ProgressSteps steps(progress);
  std::optional<DecodedPicture> preview = TextPreview(text, c);
  if (!preview) c.Fail(std::string(kNoPreview));
  steps.Done();
  return std::move(*preview);
}

class EpsReaderImpl final : public PictureReader {
 public:
  // Which preview shows, and so its size, is known only once one has decoded (a broken TIFF
  // preview gives way to the metafile): the preview's reader claims the pixels and this one
  // takes them over.
  PictureLayout Inspect(const PictureInput&, const DrawSizeFn&) const override {
    PictureLayout layout;
    layout.claim = PixelClaim::Adopted;
    return layout;
  }
  void Decode(const PictureInput& input, const PictureLayout&, PictureCanvas& canvas,
              ProgressSteps& steps) const override {
    const ProgressFn progress = [&steps](std::uint8_t percent) { steps.Report(percent); };
    canvas.Adopt(DecodeWhole(input.data, progress));
  }

 private:
  static DecodedPicture DecodeWhole(std::span<const std::uint8_t> data,
                                    const ProgressFn& progress) {
    ByteCursor c(data, "Encapsulated PostScript");
    if (!c.LooksAt(kMagic, 4)) {
      if (!c.LooksAt("%!PS", 4)) c.Fail("no EPS header");
      return ShowTextPreview(data, c, progress);
    }
    c.Skip(4);
    // Of the PostScript only what lies in the file is searched for a text preview.
    const std::uint64_t postScriptAt = std::min<std::uint64_t>(c.U32LE(), data.size());
    const auto postScript = data.subspan(
        static_cast<std::size_t>(postScriptAt),
        static_cast<std::size_t>(std::min<std::uint64_t>(c.U32LE(), data.size() - postScriptAt)));
    // Each call consumes the next offset and length of the header, so the calls below must stay in
    // the order metafile, TIFF. A zero length means there is no such section, and its offset is
    // then ignored.
    const auto section = [&](const char* what) -> std::span<const std::uint8_t> {
      const std::uint64_t offset = c.U32LE();
      const std::uint64_t length = c.U32LE();
      if (length == 0) return {};
      if (offset > data.size() || length > data.size() - offset)
        c.Fail(std::string(what) + " preview lies outside the file");
      return data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    };
    const auto wmf = section("metafile");
    const auto tiff = section("TIFF");
    // A second try after a broken preview must not take the progress back.
    int reported = -1;
    // If the TIFF preview got to 60 percent before it failed, the metafile's reports up to 60 are
    // dropped. Starting from -1 lets a first report of 0 through.
    const ProgressFn forward = [&](std::uint8_t percent) {
      if (progress && percent > reported) {
        reported = percent;
        progress(percent);
      }
    };
    if (!tiff.empty()) {
      try {
        return TiffReader().Read(tiff, forward);
      } catch (const PictureError&) {
        // Without a metafile the TIFF reader's own error is passed on; the hex rows are tried only
        // when both sections are empty.
        if (wmf.empty()) throw;
      }
    }
    if (!wmf.empty()) return MetafileReader().Read(wmf, forward);
    return ShowTextPreview(postScript, c, forward);
  }
};

}  // namespace

const PictureReader& EpsReader() {
  static const EpsReaderImpl reader;
  return reader;
}

}  // namespace velmora
