// The readers over the platform codecs, on small files the codec libraries write.
#include "imaging/codec_readers.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdlib>

#include "platform/fake/fake_platform.h"
#include "support/picture_fixtures.h"
#include "support/reader_fixture_table.h"

namespace velmora {
namespace {

using namespace fixtures;

// The result of Bytes is held in a local so that it outlives the decode that reads it.
DecodedPicture Read(const PictureReader& reader, const std::string& file) {
  const auto bytes = Bytes(file);
  return reader.Read(bytes, nullptr);
}

// Near, for lossy codecs: every channel within `tolerance`.
bool Near(std::uint32_t have, std::uint32_t want, int tolerance) {
  // Shifts 0, 8, 16 and 24 visit all four channels, alpha included. Both sides become int before
  // the subtraction, since an unsigned difference such as 0x7D - 0x80 would wrap to a huge value
  // instead of giving -3.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((have >> shift) & 0xFF) -
                 static_cast<int>((want >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

TEST(JpegReader, ReadsGreyColourCmykAndProgressive) {
  // 16 x 16 in four flat quadrants: red, green / blue, grey. Checked at the quadrants' centres.
  const std::uint32_t quadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  // Integer division picks the quadrant: x = 12, y = 3 gives 0 * 2 + 1, the green one.
  auto sample = [&](int x, int y) { return quadrants[(y / 8) * 2 + x / 8]; };
  std::vector<std::uint8_t> rgb, grey, cmyk;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t c = sample(x, y);
      const std::uint8_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      rgb.insert(rgb.end(), {r, g, b});
      // A ramp from 0 at the left to 240 at x = 15, so the product still fits a byte. Unlike flat
      // grey, it shows columns that are swapped or shifted.
      grey.push_back(static_cast<std::uint8_t>(x * 16));
      cmyk.insert(cmyk.end(), {r, g, b, 255});  // Adobe's inverted ink, no black
    }
  struct Case {
    const char* name;
    std::string file;
    int bits;
    bool greyRamp;
  } cases[] = {
      {"baseline", JpegFile(16, 16, 3, rgb), 24, false},
      {"progressive", JpegFile(16, 16, 3, rgb, true), 24, false},
      {"CMYK", JpegFile(16, 16, 4, cmyk), 32, false},
      {"grey", JpegFile(16, 16, 1, grey), 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture picture = Read(JpegReader(), c.file);
    // Fatal checks, because the pixel index below counts on 16 pixels a row and 16 rows.
    ASSERT_EQ(picture.width, 16u);
    ASSERT_EQ(picture.height, 16u);
    EXPECT_EQ(picture.sourceBitsPerPixel, c.bits);
    const auto pixels = Argb(picture);
    // The pairs of 3 and 12 land once in each quadrant, well away from the edges where lossy
    // coding smears neighbouring colours into each other.
    for (int y : {3, 12})
      for (int x : {3, 12}) {
        // Multiplying by 0x010101 copies one grey byte into red, green and blue: x = 12 gives 192,
        // or 0xC0, and so 0xFFC0C0C0. JPEG carries no alpha, so opaque is expected everywhere.
        const std::uint32_t want =
            c.greyRamp ? 0xFF000000u | (x * 16) * 0x010101u : 0xFF000000u | sample(x, y);
        EXPECT_TRUE(Near(pixels[y * 16 + x], want, 4))
            << "at " << x << "," << y << " have " << std::hex << pixels[y * 16 + x] << " want "
            << want;
      }
  }
}

TEST(PngReader, ReadsEveryColourType) {
  // Expected pixels are 0xAARRGGBB, while `bits` is the depth stored in the file, samples times
  // bits: RGB of 16 bits is 48 although 0x1234 comes out as 0x12. Packed samples start at the high
  // bit: 0xA0 is 1, 0, 1, and the palette byte 0x10 is entry 1, then entry 0. The single alpha
  // 0x40 belongs to entry 0, so entry 1 stays opaque. A grey value marked transparent keeps its
  // colour and loses only its alpha: 0x00070707.
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::uint32_t> want;
    int bits;
    bool alpha;
  } cases[] = {
      {"RGB",
       PngFile(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}),
       {0xFF010203, 0xFFFAFBFC},
       24,
       false},
      {"RGBA", PngFile(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}), {0x04010203}, 32, true},
      {"grey 1 bit",
       PngFile(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
       1,
       false},
      {"grey 16 bits",
       PngFile(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x00}),
       {0xFF808080},
       16,
       false},
      {"grey with a transparent value",
       PngFile(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 8}, false, {}, {7}),
       {0x00070707, 0xFF080808},
       8,
       true},
      {"RGB 16 bits",
       PngFile(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0, 0, 0x12, 0x34}),
       {0xFFFF0012},
       48,
       false},
      {"palette 4 bits with alpha",
       PngFile(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, false, {0xFF0000, 0x00FF00}, {0x40}),
       {0xFF00FF00, 0x40FF0000},
       4,
       true},
      {"interlaced",
       PngFile(3, 3, PNG_COLOR_TYPE_GRAY, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}, true),
       {0xFF000000, 0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505, 0xFF060606,
        0xFF070707, 0xFF080808},
       8,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the macro, whose statement has a scope of its own; the checks after it need
    // the picture.
    DecodedPicture picture;
    ASSERT_NO_THROW(picture = Read(PngReader(), c.file));
    EXPECT_EQ(Argb(picture), c.want);
    EXPECT_EQ(picture.sourceBitsPerPixel, c.bits);
    // True also where the alpha comes from a transparent grey value or from palette entries, not
    // just from a full alpha channel.
    EXPECT_EQ(picture.alphaFromSource, c.alpha);
  }
}

TEST(GifReader, ReadsTheFirstFrameOnItsScreen) {
  const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // `want` covers the whole screen, not just the frame. Screen pixels outside the frame come out
  // as 0 and make the picture count as having alpha, even with no transparent index set. A
  // transparent index also yields 0, without its palette colour. The interlaced case lists its
  // rows from top to bottom; nine rows are enough to put at least one into each of GIF's four
  // passes (0 and 8; 4; 2 and 6; the odd ones).
  struct Case {
    const char* name;
    GifSpec spec;
    std::uint32_t width, height;
    std::vector<std::uint32_t> want;
    bool alpha;
  } cases[] = {
      {"plain",
       {.screenWidth = 2,
        .screenHeight = 2,
        .width = 2,
        .height = 2,
        .palette = palette,
        .indices = {1, 2, 3, 0}},
       2,
       2,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000},
       false},
      {"transparent index, local palette",
       {.screenWidth = 2,
        .screenHeight = 1,
        .width = 2,
        .height = 1,
        .palette = palette,
        .indices = {2, 3},
        .transparent = 2,
        .localPalette = true},
       2,
       1,
       {0x00000000, 0xFF0000FF},
       true},
      {"frame inside a larger screen",
       {.screenWidth = 3,
        .screenHeight = 2,
        .left = 1,
        .top = 1,
        .width = 2,
        .height = 1,
        .palette = palette,
        .indices = {1, 1}},
       3,
       2,
       {0, 0, 0, 0, 0xFFFF0000, 0xFFFF0000},
       true},
      {"interlaced rows",
       {.screenWidth = 1,
        .screenHeight = 9,
        .width = 1,
        .height = 9,
        .palette = palette,
        .indices = {0, 1, 2, 3, 0, 1, 2, 3, 0},
        .interlaced = true},
       1,
       9,
       {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFF0000, 0xFF00FF00,
        0xFF0000FF, 0xFF000000},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedPicture picture;
    ASSERT_NO_THROW(picture = Read(GifReader(), GifFile(c.spec)));
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(Argb(picture), c.want);
    EXPECT_EQ(picture.alphaFromSource, c.alpha);
    EXPECT_EQ(picture.sourceBitsPerPixel, 4);  // a 4-colour table takes 2 bits: the 16-colour depth
  }
}

TEST(TiffReader, ReadsStripsTilesPalettesAndAlpha) {
  std::vector<std::uint8_t> rgb;  // 5 x 3, three strips of 2 rows (the last one short)
  std::vector<std::uint32_t> rgbWant;
  for (int i = 0; i < 15; ++i) {
    // Each of the 15 pixels differs from the others, and no channel leaves the byte range: pixel 1
    // is 10, 254, 1, expected as 0xFF0AFE01.
    const std::uint8_t r = i * 10, g = 255 - i, b = i;
    rgb.insert(rgb.end(), {r, g, b});
    rgbWant.push_back(0xFF000000u | r << 16 | g << 8 | b);
  }
  // With tiles of 16 pixels this size needs two across and two down, the right ones used for 4
  // columns and the lower ones for a single row.
  std::vector<std::uint8_t> tiled(20 * 17 * 3);
  // The pattern repeats only after 256 bytes while a row takes 60, so a tile or row put in the
  // wrong place gives other values.
  for (std::size_t i = 0; i < tiled.size(); ++i) tiled[i] = static_cast<std::uint8_t>(i * 7);
  // A TIFF colour map holds 16-bit values, all the reds first, then all the greens, then all the
  // blues, which is why the green of an entry lies 256 further on.
  std::vector<std::uint16_t> map(3 * 256, 0);
  map[1] = 0xFFFF;        // red of entry 1
  map[256 + 2] = 0xFFFF;  // green of entry 2
  // In the RGBA case each channel is scaled by its alpha and the result is opaque: 200 * 128 / 255
  // rounds to 100 (0x64), 100 to 50 (0x32) and 50 to 25 (0x19). The second pixel has alpha 255 and
  // keeps its colours. The LZW case expects the same pixels as the plain strips.
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::uint32_t> want;  // empty: checked below
    int bits;
  } cases[] = {
      {"RGB strips", TiffFile(5, 3, 3, 8, PHOTOMETRIC_RGB, rgb), rgbWant, 24},
      {"RGB LZW", TiffFile(5, 3, 3, 8, PHOTOMETRIC_RGB, rgb, COMPRESSION_LZW), rgbWant, 24},
      {"bilevel",
       TiffFile(3, 1, 1, 1, PHOTOMETRIC_MINISBLACK, {0xA0}),
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
       1},
      {"palette",
       TiffFile(3, 1, 1, 8, PHOTOMETRIC_PALETTE, {1, 2, 0}, 1, false, 0, map),
       {0xFFFF0000, 0xFF00FF00, 0xFF000000},
       8},
      // Unassociated alpha comes premultiplied: the picture laid over black.
      {"RGBA",
       TiffFile(2, 1, 4, 8, PHOTOMETRIC_RGB, {200, 100, 50, 128, 10, 20, 30, 255}, 1, true),
       {0xFF643219, 0xFF0A141E},
       32},
      {"tiled", TiffFile(20, 17, 3, 8, PHOTOMETRIC_RGB, tiled, 1, false, 16), {}, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedPicture picture;
    ASSERT_NO_THROW(picture = Read(TiffReader(), c.file));
    EXPECT_EQ(picture.sourceBitsPerPixel, c.bits);
    if (!c.want.empty()) {
      EXPECT_EQ(Argb(picture), c.want);
      continue;
    }
    ASSERT_EQ(picture.width, 20u);
    ASSERT_EQ(picture.height, 17u);
    const auto pixels = Argb(picture);
    // The first pixel, then (17, 0) and (18, 9) in the upper right tile, and (19, 16), the last
    // pixel, in the lower right one. The right-hand samples fail if the unused part of a tile is
    // taken for picture.
    for (int i : {0, 17, 20 * 16 + 19, 20 * 9 + 18}) {
      const std::uint32_t want =
          0xFF000000u | tiled[i * 3] << 16 | tiled[i * 3 + 1] << 8 | tiled[i * 3 + 2];
      EXPECT_EQ(pixels[i], want) << "pixel " << i;
    }
  }
}

// Counts its reads, and fails those from the `failFrom`th on, as a disk that gives out would.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::span<const std::uint8_t> bytes, int failFrom)
      : bytes_(bytes), failFrom_(failFrom) {}
  std::uint64_t Size() const override { return bytes_.Size(); }
  // The count goes up before the comparison, so reads are numbered from 1 and the failing one is
  // counted too: with `failFrom` 5, four reads succeed and the fifth throws.
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
    if (++reads >= failFrom_) throw PlatformError("ReadFile", 23);
    return bytes_.ReadAt(offset, out, count);
  }
  // Public because the test takes the total of an undisturbed decode from it to choose which read
  // should fail.
  int reads = 0;

 private:
  MemoryByteSource bytes_;
  int failFrom_;
};

TEST(TiffReader, ReadsFromAnOpenFileAndDecodesSmallerForASmallerDrawing) {
  constexpr std::uint32_t w = 37, h = 21;  // neither side a multiple of 2 or 4
  std::vector<std::uint8_t> rgb(w * h * 3);
  // Values run from 0 to 250 and repeat every 251 bytes, out of step with the 111 bytes of a row,
  // so neighbouring blocks have different means.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37 % 251);
  for (int compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
    SCOPED_TRACE(compression);
    const std::string file = TiffFile(w, h, 3, 8, PHOTOMETRIC_RGB, rgb, compression);
    // The decode from memory is the reference for everything below: the read through an open file
    // must equal it, and the scaled pixels are computed from it.
    const DecodedPicture full = Read(TiffReader(), file);
    FakeFileSystem files;
    files.Put("C:\\p.tif", file);
    auto source = files.OpenForReading("C:\\p.tif", 1 << 20);
    EXPECT_EQ(TiffReader().ReadFrom(*source, nullptr, nullptr).bgra, full.bgra);

    // Drawn at under a half or a quarter: each pixel the rounded mean of its block of the full
    // decode, the blocks at the right and bottom edges cut short.
    for (auto [draw, n] : {std::pair{PictureSize{18, 10}, 2u}, {PictureSize{9, 5}, 4u}}) {
      // The callback ignores the full size it is offered and returns the wanted one. `draw` is
      // captured by an initializer because a structured binding can't portably be captured by
      // reference.
      const DecodedPicture scaled =
          TiffReader().ReadFrom(*source, nullptr, [&, draw = draw](PictureSize) { return draw; });
      // Rounded up, so that the cut blocks at the edges get a pixel: 37 x 21 gives 19 x 11 for n =
      // 2 and 10 x 6 for n = 4, in both cases no smaller than the drawing.
      const std::uint32_t sw = (w + n - 1) / n, sh = (h + n - 1) / n;
      ASSERT_EQ(scaled.width, sw);
      ASSERT_EQ(scaled.height, sh);
      EXPECT_EQ(scaled.fullSize, (PictureSize{w, h}));
      for (std::uint32_t y = 0; y < sh; ++y)
        for (std::uint32_t x = 0; x < sw; ++x)
          for (int c = 0; c < 4; ++c) {
            // `count` is the number of pixels really inside the block. For n = 4 the corner block
            // holds just one, which must come through unchanged; four values adding up to 10 give
            // (10 + 2) / 4 = 3.
            unsigned sum = 0, count = 0;
            for (std::uint32_t fy = y * n; fy < std::min(y * n + n, h); ++fy)
              for (std::uint32_t fx = x * n; fx < std::min(x * n + n, w); ++fx, ++count)
                sum += full.bgra[(fy * w + fx) * 4 + c];
            ASSERT_EQ(scaled.bgra[(y * sw + x) * 4 + c], (sum + count / 2) / count)
                << x << "," << y << " channel " << c;
          }
    }

    // A file that shrinks while it is open, and one whose reads fail once the directory is
    // read: refused, and no exception crosses the codec.
    files.Put("C:\\p.tif", file.substr(0, file.size() / 2));
    // `source` is still the one opened before the shorter content was put in place, so the reader
    // meets the change through an already open file.
    EXPECT_THROW(TiffReader().ReadFrom(*source, nullptr, nullptr), PictureError);
    const auto bytes = Bytes(file);
    // A limit far beyond the reads of this small file, so that this pass only counts them.
    FailingSource counted(bytes, 1 << 30);
    TiffReader().ReadFrom(counted, nullptr, nullptr);
    FailingSource failing(bytes, counted.reads);  // the last read: the last strip's
    try {
      TiffReader().ReadFrom(failing, nullptr, nullptr);
      ADD_FAILURE() << "a failed read was not noticed";
    } catch (const PictureError& e) {
      // The text of the PlatformError thrown inside the read has to survive in the PictureError,
      // so that the user learns which call failed.
      EXPECT_NE(std::string(e.what()).find("ReadFile"), std::string::npos) << e.what();
    }
  }
}

TEST(CodecReaders, DecodeTheSharedFixtureTable) {
  // The path is joined from adjacent literals, so VELMORA_TEST_DATA has to be defined as a string
  // literal.
  CheckReaderFixtures(VELMORA_TEST_DATA "/readers");
}

TEST(CodecReaders, RefuseTruncatedAndForeignData) {
  const std::vector<std::uint8_t> grey(64 * 64, 77);
  const std::string jpeg = JpegFile(64, 64, 1, grey);
  const std::string png = PngFile(64, 64, PNG_COLOR_TYPE_GRAY, 8, grey);
  std::vector<std::uint8_t> indices(64 * 64, 1);
  const std::string gif = GifFile({.screenWidth = 64,
                                   .screenHeight = 64,
                                   .width = 64,
                                   .height = 64,
                                   .palette = {0, 0xFFFFFF},
                                   .indices = indices});
  const std::string tiff = TiffFile(64, 64, 1, 8, PHOTOMETRIC_MINISBLACK, grey);
  // A valid start of a PNG claiming 16000 x 16000 pixels, with 2 bytes of image data.
  auto chunk = [](const std::string& type, const std::string& data) {
    // A PNG chunk's checksum covers its type and data but not its length, and the length counts
    // the data alone. Both numbers are stored high byte first, hence the reversal of Le's output.
    // A correct checksum keeps the refusal from being about a damaged chunk.
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    auto be = [](std::uint32_t v) {
      const std::string le = Le(v, 4);
      return std::string(le.rbegin(), le.rend());
    };
    return be(static_cast<std::uint32_t>(data.size())) + body + be(crc);
  };
  // 0x3E80 is 16000. The 256,000,000 pixels stay under the limit of 2^28, so the file has to be
  // refused for its lack of data. The explicit length 13 keeps the zero bytes, at which a plain
  // literal would end.
  const std::string huge = png.substr(0, 8) +
                           chunk("IHDR", std::string("\0\0\x3E\x80\0\0\x3E\x80\x08\0\0\0\0", 13)) +
                           chunk("IDAT", "\x78\x01");
  // 65535 samples of 65535 bits each, compressed (so that the size check lets it by).
  std::string wide = tiff;
  // Reads `n` bytes of `wide`, lowest first, which relies on the fixture being a little-endian
  // TIFF. The cast stops bytes from 0x80 up from being sign-extended into the higher bits.
  const auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(wide[at + i]);
    return v;
  };
  // Bytes 4 to 7 of the header give the offset of the first directory: a 2-byte entry count, then
  // entries of 12 bytes with the tag at 0 and the value at 8.
  const std::uint32_t ifd = le(4, 4);
  for (std::uint32_t i = 0, n = le(ifd, 2); i < n; ++i) {
    const std::size_t entry = ifd + 2 + i * 12;
    const std::uint32_t tag = le(entry, 2);
    if (tag == TIFFTAG_BITSPERSAMPLE || tag == TIFFTAG_SAMPLESPERPIXEL)
      wide[entry + 8] = wide[entry + 9] = '\xFF';
    // The compression code is 4, which fits the low byte.
    if (tag == TIFFTAG_COMPRESSION) wide[entry + 8] = COMPRESSION_CCITTFAX4;
  }
  struct Case {
    const char* name;
    // Bound to a temporary reader, whose life lasts as long as `cases` because the struct is an
    // aggregate initialized with braces. Giving Case a constructor would leave the reference
    // dangling.
    const PictureReader& reader;
    std::string file;
  } cases[] = {
      {"JPEG empty", JpegReader(), ""},
      {"JPEG cut in half", JpegReader(), jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG of PNG bytes", JpegReader(), png},
      {"PNG cut in half", PngReader(), png.substr(0, png.size() / 2)},
      {"PNG of JPEG bytes", PngReader(), jpeg},
      {"PNG too small for its size", PngReader(), huge},
      {"GIF cut in half", GifReader(), gif.substr(0, gif.size() / 2)},
      {"GIF of PNG bytes", GifReader(), png},
      {"TIFF cut in half", TiffReader(), tiff.substr(0, tiff.size() / 2)},
      {"TIFF of GIF bytes", TiffReader(), gif},
      {"TIFF of 65535 x 65535 bits a pixel", TiffReader(), wide},
  };
  // A non-fatal check, so one accepted file doesn't hide the results of the others.
  for (const auto& c : cases) EXPECT_THROW(Read(c.reader, c.file), PictureError) << c.name;
}

}  // namespace
}  // namespace velmora
