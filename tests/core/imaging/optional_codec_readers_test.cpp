// WebP through libwebp and the header checks both builds make before a codec sees the file.
#include "imaging/optional_codec_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reader_fixture_table.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The braces still choose the iterator range constructor, because string iterators do not convert
// to bytes.
Bytes FromText(const std::string& s) { return {s.begin(), s.end()}; }

// Writes the low n bytes of v, lowest first, so Le(65535, 3) is FF FF 00. n must not exceed 4, as
// a shift by 32 or more is undefined.
std::string Le(std::uint32_t v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// An extended WebP header of a `width` x `height` canvas and nothing after it.
std::string ExtendedHeader(std::uint32_t width, std::uint32_t height, std::uint8_t flags = 0) {
  // The canvas is stored as width and height less one in three bytes each, so neither may be 0.
  // With four bytes for flags and reserved space the payload is 10 bytes, and the RIFF size comes
  // to 4 + 18 = 22.
  const std::string chunk = "VP8X" + Le(10, 4) + static_cast<char>(flags) + std::string(3, '\0') +
                            Le(width - 1, 3) + Le(height - 1, 3);
  return "RIFF" + Le(static_cast<std::uint32_t>(4 + chunk.size()), 4) + "WEBP" + chunk;
}

Bytes Fixture(const char* name) {
  return fixtures::ReadFixtureFile(std::string(VELMORA_TEST_DATA "/readers/") + name);
}

TEST(WebpReader, ReadsLossyAndLosslessWithTheirAlphaAndDepth) {
  const DecodedPicture lossless = WebpReader().Read(Fixture("lossless.webp"), nullptr);
  EXPECT_TRUE(lossless.alphaFromSource);
  EXPECT_EQ(lossless.sourceBitsPerPixel, 32);
  std::vector<int> seen;
  const DecodedPicture lossy =
      WebpReader().Read(Fixture("lossy.webp"), [&](std::uint8_t p) { seen.push_back(p); });
  EXPECT_FALSE(lossy.alphaFromSource);
  EXPECT_EQ(lossy.sourceBitsPerPixel, 24);
  EXPECT_EQ(lossy.bgra[3], 255);
  // This has to stop the test, since front() and back() on an empty vector are undefined.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(CheckWebpHeader(Fixture("lossy.webp")), (PictureSize{16, 8}));
  // 65535 x 4096 is 4096 pixels short of 2^28 and still passes. The check reads the header alone,
  // whereas Read refuses a file that has nothing after it.
  EXPECT_EQ(CheckWebpHeader(FromText(ExtendedHeader(65535, 4096))), (PictureSize{65535, 4096}));
}

TEST(WebpReader, RefusesDamagedForeignAndOversizedFiles) {
  const Bytes lossy = Fixture("lossy.webp"), lossless = Fixture("lossless.webp");
  Bytes garbled = lossy;
  // The first 30 bytes stay intact, which covers the RIFF and chunk headers and the frame's start
  // code and size. The header check can then pass, leaving the damage for the codec to find.
  for (std::size_t i = 30; i < garbled.size(); ++i) garbled[i] = static_cast<std::uint8_t>(i * 37);
  Bytes notKey = lossy;
  notKey[20] |= 1;  // an inter frame cannot start a picture
  const Bytes png = Fixture("rgba.png");
  // The two oversized canvases break different limits: 65536 x 1 has few pixels but too long a
  // side, while 32768 x 32768 has permitted sides but 2^30 pixels.
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"PNG bytes", png},
      {"lossy cut in half", Bytes(lossy.begin(), lossy.begin() + lossy.size() / 2)},
      {"lossless cut short", Bytes(lossless.begin(), lossless.end() - 4)},
      {"lossy data garbled", garbled},
      {"lossy frame that is no key frame", notKey},
      {"animation", FromText(ExtendedHeader(16, 16, 0x02))},
      {"canvas wider than 65535", FromText(ExtendedHeader(65536, 1))},
      {"canvas of 2^30 pixels", FromText(ExtendedHeader(32768, 32768))},
      {"extended header alone", FromText(ExtendedHeader(16, 16))},
  };
  for (const auto& c : cases)
    EXPECT_THROW(WebpReader().Read(c.file, nullptr), PictureError) << c.name;
}

// This build has no HEIF or AVIF decoder: both refuse every file, and say why.
TEST(HeifReader, ChecksTheBrandAndRefusesInThisBuild) {
  auto ftyp = [](const std::string& major, const std::string& compatible) {
    const std::string body = "ftyp" + major + Le(0, 4) + compatible;
    // The box size is big-endian, so the bytes from Le are reversed below. It counts its own four
    // bytes: "heic" with "mif1heic" has a body of 20 and a size of 24. The 16 zeros at the end lie
    // outside the box.
    std::string size = Le(static_cast<std::uint32_t>(body.size() + 4), 4);
    return FromText(std::string(size.rbegin(), size.rend()) + body + std::string(16, '\0'));
  };
  EXPECT_NO_THROW(CheckHeifHeader(ftyp("heic", "mif1heic")));
  EXPECT_NO_THROW(CheckHeifHeader(ftyp("mif1", "")));
  EXPECT_NO_THROW(CheckHeifHeader(ftyp("mp42", "isomavif")));  // a compatible brand will do
  EXPECT_THROW(CheckHeifHeader(ftyp("mp42", "isommp41")), PictureError);
  EXPECT_THROW(CheckHeifHeader(Fixture("lossy.webp")), PictureError);
  // The brand is a valid one, so the header check passes and the message must be about the
  // decoder. EXPECT_THROW could not look at the text.
  try {
    AvifReader().Read(ftyp("avif", "mif1"), nullptr);
    ADD_FAILURE() << "read";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("Windows decoder"), std::string::npos) << e.what();
  }
  EXPECT_THROW(HeifReader().Read(ftyp("heic", ""), nullptr), PictureError);
  EXPECT_THROW(HeifReader().Read({}, nullptr), PictureError);
}

}  // namespace
}  // namespace velmora
