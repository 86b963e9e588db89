// Memory bounded by the file: the size limits at their bounds, headers checked before a codec
// allocates, row formats that grow as their rows arrive, and the process's decode budget.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "imaging/bitmap32.h"
#include "imaging/bmp_reader.h"
#include "imaging/codec_headers.h"
#include "imaging/codec_readers.h"
#include "imaging/pcx_reader.h"
#include "imaging/picture.h"
#include "imaging/tga_reader.h"
#include "platform/fake/fake_platform.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

using namespace fixtures;

// A little-endian TIFF whose only directory gives a width and a length (as LONGs), with
// `stripBytes` one strip of that many bytes, and a compression.
std::string TiffHeader(std::uint32_t width, std::uint32_t length, std::uint32_t stripBytes = 0,
                       std::uint32_t compression = 1) {
  auto entry = [](int tag, std::uint32_t value) {
    return Le(tag, 2) + Le(4, 2) + Le(1, 4) + Le(value, 4);
  };
  return std::string("II*\0", 4) + Le(8, 4) + Le(stripBytes ? 4 : 3, 2) + entry(256, width) +
         entry(257, length) + entry(259, compression) + (stripBytes ? entry(279, stripBytes) : "") +
         Le(0, 4);
}

std::string Sof(const std::string& jpeg, std::uint16_t width, std::uint16_t height) {
  std::string out = jpeg;
  const std::size_t at = out.find("\xFF\xC0");
  out[at + 5] = static_cast<char>(height >> 8);
  out[at + 6] = static_cast<char>(height & 0xFF);
  out[at + 7] = static_cast<char>(width >> 8);
  out[at + 8] = static_cast<char>(width & 0xFF);
  return out;
}

TEST(PictureLimits, HoldAtTheirExactBounds) {
  struct Case {
    std::uint32_t width, height;
    bool fits;
  } cases[] = {
      {65535, 1, true},     {65536, 1, false},    {1, 65535, true},
      {1, 65536, false},    {16384, 16384, true},  // 2^28 pixels
      {65521, 4097, false},                        // 2^28 + 1 pixels
      {65535, 4096, true},  {0, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // The limits themselves, and a reader's header check that applies them.
    bool fits = true;
    try {
      CheckPictureSize(c.width, c.height);
    } catch (const PictureError&) {
      fits = false;
    }
    EXPECT_EQ(fits, c.fits);
    // Fax coding, which needs only a bit a row: 9 KB are data enough for every size here.
    const auto tiff = Bytes(TiffHeader(c.width, c.height, 0, 4) + std::string(9000, '\0'));
    if (c.fits) {
      EXPECT_EQ(CheckTiffHeader(tiff), (PictureSize{c.width, c.height}));
    } else {
      EXPECT_THROW(CheckTiffHeader(tiff), PictureError);
    }
  }
}

TEST(PictureLimits, HeadersAreCheckedBeforeTheCodecSeesTheFile) {
  std::vector<std::uint8_t> noise(64 * 64);
  for (std::size_t i = 0; i < noise.size(); ++i)
    noise[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
  const std::string jpeg = JpegFile(64, 64, 1, noise);
  // The entropy-coded data cut to a third, the end marker kept.
  const std::size_t scan = jpeg.find("\xFF\xDA");
  const std::size_t data = scan + 2 +
                           (static_cast<unsigned char>(jpeg[scan + 2]) << 8 |
                            static_cast<unsigned char>(jpeg[scan + 3]));
  const std::string shortScan =
      jpeg.substr(0, data + (jpeg.size() - data) / 3) + std::string("\xFF\xD9", 2);
  const std::string progressive = JpegFile(64, 64, 1, noise, true);
  const std::string png = PngFile(64, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(64, 9));
  std::string widePng = png;
  widePng[16] = 0, widePng[17] = 1, widePng[18] = 0, widePng[19] = 0;  // 65536 wide
  struct Case {
    const char* name;
    const PictureReader& reader;
    std::string file;
    const char* why;
  } cases[] = {
      {"JPEG declaring 16384 x 16384", JpegReader(), Sof(jpeg, 16384, 16384), "too little data"},
      {"JPEG declaring 65500 x 65500", JpegReader(), Sof(jpeg, 65500, 65500), "over 268435456"},
      {"JPEG with its scan cut short", JpegReader(), shortScan, "JPEG"},
      {"JPEG without its end", JpegReader(), jpeg.substr(0, jpeg.size() - 2), "last scan"},
      {"progressive JPEG cut after its first scans", JpegReader(),
       progressive.substr(0, progressive.size() / 2), "last scan"},
      {"PNG of 65536 x 1", PngReader(), widePng, "side over 65535"},
      {"TIFF declaring 65536 x 1", TiffReader(), TiffHeader(65536, 1), "side over 65535"},
      {"TIFF of 16384 x 16384 grey in a strip of 130 bytes", TiffReader(),
       TiffHeader(16384, 16384, 130), "too little data"},
      {"run-length bitmap of 10754 x 16385 in 2 bytes of codes", BmpReader(),
       BmpFile({.width = 10754,
                .height = 16385,
                .bits = 4,
                .compression = 2,
                .palette = {0, 0xFFFFFF},
                .pixels = std::string("\0\1", 2)}),
       "too short for its size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.reader.Read(Bytes(c.file), nullptr);
      ADD_FAILURE() << "accepted";
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
    EXPECT_EQ(DecodeMemoryInUse(), 0u);
  }
  EXPECT_NO_THROW(JpegReader().Read(Bytes(jpeg), nullptr));
  EXPECT_NO_THROW(JpegReader().Read(Bytes(progressive), nullptr));
}

// Files that pass every size check but whose rows give out early: a 4000 x 4000 picture takes
// 64 MB, more than the 16 MB budget here, so a reader that claimed it whole would fail on the
// budget instead of on the data.
TEST(PictureLimits, RowFormatsFailOnTheirDataBeforeClaimingThePicture) {
  const std::uint64_t budget = DecodeMemoryBudget();
  SetDecodeMemoryBudget(16u << 20);
  // Run-length bitmap: 32 rows of absolute runs, as much data as the size check asks for.
  std::string bmpRuns;
  for (int row = 0; row < 32; ++row) {
    for (int i = 0; i < 16; ++i) bmpRuns += std::string("\0\xFA", 2) + std::string(250, '\1');
    bmpRuns += std::string("\0\0", 2);
  }
  const std::string bmp = BmpFile({.width = 4000,
                                   .height = 4000,
                                   .bits = 8,
                                   .compression = 1,
                                   .palette = {0, 0xFFFFFF},
                                   .pixels = bmpRuns});
  // Targa, run-length true colour, top-down: single-pixel raw packets (4 bytes a pixel) where the
  // size check assumes the best of 128 pixels per 4 bytes.
  std::string tga = std::string("\0\0\x0A", 3) + std::string(9, '\0') + Le(4000, 2) + Le(4000, 2) +
                    std::string("\x18\x20", 2);
  for (int i = 0; i < 130000; ++i) tga += std::string("\x00\x10\x20\x30", 4);
  // PCX, 8 bits, one plane, run-length coded, literal bytes only: 1 byte a pixel where the check
  // assumes 32.
  std::string pcx = std::string("\x0A\x05\x01\x08", 4) + Le(0, 2) + Le(0, 2) + Le(3999, 2) +
                    Le(3999, 2) + Le(72, 2) + Le(72, 2) + std::string(48, '\0') +
                    std::string("\0\x01", 2) + Le(4000, 2) + Le(1, 2) + std::string(58, '\0');
  pcx += std::string(510000, '\x11');
  struct Case {
    const char* name;
    const PictureReader& reader;
    std::string file;
  } cases[] = {
      {"run-length bitmap", BmpReader(), bmp},
      {"Targa", TargaReader(), tga},
      {"PCX", PcxReader(), pcx},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.reader.Read(Bytes(c.file), nullptr);
      ADD_FAILURE() << "read a truncated file";
    } catch (const PictureError& e) {
      EXPECT_EQ(std::string(e.what()).find("decode memory"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(DecodeMemoryInUse(), 0u);
  SetDecodeMemoryBudget(budget);
}

TEST(PictureLimits, OneBudgetForEveryDecodedPictureOfTheProcess) {
  const std::uint64_t budget = DecodeMemoryBudget();
  FakeFileSystem files;
  files.Put("C:\\p\\a.png",
            PngFile(600, 500, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(600 * 500, 50)));
  SetDecodeMemoryBudget(1600000);  // one 600 x 500 picture (1.2 MB), not two
  {
    TPicture first, second;
    first.LoadFromFile(files, "C:\\p\\a.png");
    EXPECT_EQ(DecodeMemoryInUse(), 1200000u);
    EXPECT_THROW(second.LoadFromFile(files, "C:\\p\\a.png"), PictureError);
    TBitmap32 bitmap;
    AssignPicture(bitmap, std::move(first));  // the bitmap's pixels are no longer a decode's
    EXPECT_EQ(DecodeMemoryInUse(), 0u);
    second.LoadFromFile(files, "C:\\p\\a.png");
  }
  EXPECT_EQ(DecodeMemoryInUse(), 0u);
  SetDecodeMemoryBudget(budget);
}

}  // namespace
}  // namespace velmora
