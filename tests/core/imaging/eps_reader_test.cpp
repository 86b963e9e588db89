// EPS files show the preview picture of their binary header.
#include "imaging/eps_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/reader_test_support.h"
#include "support/tiff_fixture.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Pixel;
using test::Put32LE;

// Has no %%BeginPreview, so it can also serve as the text-only file that has nothing to show.
const std::string kPostScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 4 2\nshowpage\n";

// Header, PostScript, then the previews; an offset of ~0 stands for a preview lying outside.
Bytes Eps(const Bytes& wmf, const Bytes& tiff, bool outside = false) {
  Bytes b = {0xC5, 0xD0, 0xD3, 0xC6};
  // The header's size: 4 bytes of signature, six 32-bit numbers and the 2-byte checksum field.
  const std::uint32_t ps = 30;
  const auto wmfAt = static_cast<std::uint32_t>(ps + kPostScript.size());
  const auto tiffAt = static_cast<std::uint32_t>(wmfAt + wmf.size());
  // Offset and length of the PostScript, the metafile and the TIFF, in that order. A preview left
  // out still gets an offset and is absent by its length of 0. The outside offset also tests
  // overflow: 0xFFFFFFF0 plus the length of the TIFF would wrap to a small number in 32 bits.
  for (std::uint32_t v : {ps, static_cast<std::uint32_t>(kPostScript.size()), wmfAt,
                          static_cast<std::uint32_t>(wmf.size()), outside ? 0xFFFFFFF0u : tiffAt,
                          static_cast<std::uint32_t>(tiff.size())})
    Put32LE(b, v);
  b.insert(b.end(), {0xFF, 0xFF});  // no checksum
  b.insert(b.end(), kPostScript.begin(), kPostScript.end());
  test::Append(b, wmf);
  test::Append(b, tiff);
  return b;
}

Bytes RedGreenTiff() {
  return test::WriteTiff({2, 1, 3, COMPRESSION_NONE, {255, 0, 0, 0, 255, 0}});
}

TEST(EpsReader, ShowsTheTiffPreview) {
  const DecodedPicture p = EpsReader().Read(Eps({}, RedGreenTiff()), {});
  ASSERT_EQ(p.width, 2u);
  EXPECT_EQ(Pixel(p, 0, 0), "ff0000ff");
  EXPECT_EQ(Pixel(p, 1, 0), "00ff00ff");
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(EpsReader, ShowsTheHexPreviewOfTheText) {
  const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 2\n%%EndComments\n";
  // 1 is black; rows start on a byte; spaces and the comment signs are not data.
  const DecodedPicture p = EpsReader().Read(
      Text(head + "%%BeginPreview: 10 2 1 2\n%C0 40\n%0f\r\n%FF\n%%EndPreview\nshowpage\n"), {});
  // Ten pixels of 1 bit take 2 bytes, so the rows are C0 40 and 0F FF. The second is split over
  // two lines, making three lines where the comment declares 2: rows are filled by bytes, not by
  // lines.
  ASSERT_EQ(p.width, 10u);
  ASSERT_EQ(p.height, 2u);
  EXPECT_EQ(p.sourceBitsPerPixel, 1);
  EXPECT_EQ(Pixel(p, 0, 0), "000000ff");
  EXPECT_EQ(Pixel(p, 2, 0), "ffffffff");
  // Bit 0x40 of the row's second byte, the last pixel before the padding.
  EXPECT_EQ(Pixel(p, 9, 0), "000000ff");
  EXPECT_EQ(Pixel(p, 3, 1), "ffffffff");
  EXPECT_EQ(Pixel(p, 4, 1), "000000ff");
  const DecodedPicture grey =
      EpsReader().Read(Text(head + "%%BeginPreview: 2 1 8 1\n%80ff\n%%EndPreview\n"), {});
  // Eight-bit samples are inverted as well: 0x80 becomes 255 - 128 = 127, or 0x7f.
  EXPECT_EQ(Pixel(grey, 0, 0), "7f7f7fff");
  EXPECT_EQ(Pixel(grey, 1, 0), "000000ff");
  // Two bytes fill one of the two declared rows. The refusals after it are for a height that is
  // not a number and for a depth of 3 bits.
  EXPECT_THROW(EpsReader().Read(Text(head + "%%BeginPreview: 10 2 1 2\n%C040\n%%EndPreview\n"), {}),
               PictureError)
      << "rows missing before the end";
  EXPECT_THROW(EpsReader().Read(Text(head + "%%BeginPreview: 10 x 1 2\n"), {}), PictureError);
  EXPECT_THROW(EpsReader().Read(Text(head + "%%BeginPreview: 1 1 3 1\n%ff\n"), {}), PictureError);
}

TEST(EpsReader, SaysWhyThereIsNothingToShow) {
  const Bytes placeableWmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 96, 0, 96, 0, 96, 0,
                              0,    0,    0,    0,    0, 0, 1, 0, 9, 0, 0,  3, 0,  0, 0,  0,
                              0,    0,    0,    0,    0, 0, 0, 0, 3, 0, 0,  0, 0,  0};
  Bytes badTiff = RedGreenTiff();
  // Cut before Eps records the length, so the preview lies properly inside the file and the
  // failure comes from the TIFF itself.
  badTiff.resize(10);
  // The file without an EPS header is 40 bytes long, more than the 30 of a header, so it is
  // refused for its signature and not for its length.
  struct Case {
    const char* name;
    Bytes file;
    const char* says;
  } cases[] = {
      {"text only", Bytes(kPostScript.begin(), kPostScript.end()), "no preview"},
      {"header without previews", Eps({}, {}), "no preview"},
      {"metafile preview here", Eps(placeableWmf, {}), "Windows"},
      {"preview outside the file", Eps({}, RedGreenTiff(), true), "outside"},
      {"broken TIFF preview", Eps({}, badTiff), ""},
      {"no EPS at all", Bytes(40, 1), "no EPS header"},
      {"header cut short", Bytes{0xC5, 0xD0, 0xD3, 0xC6, 30, 0}, ""},
  };
  for (const auto& c : cases) {
    try {
      EpsReader().Read(c.file, {});
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << c.name << ": have \"" << e.what() << "\", want it to say \"" << c.says << "\"";
    }
  }
}

}  // namespace
}  // namespace velmora
