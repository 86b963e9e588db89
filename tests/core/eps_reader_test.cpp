// EPS files show the preview picture of their binary header.
#include "wallpaper/imaging/eps_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/reader_test_support.h"
#include "core/tiff_fixture.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Pixel;
using test::Put32LE;

const std::string kPostScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 4 2\nshowpage\n";

// Header, PostScript, then the previews; an offset of ~0 stands for a preview lying outside.
Bytes Eps(const Bytes& wmf, const Bytes& tiff, bool outside = false) {
  Bytes b = {0xC5, 0xD0, 0xD3, 0xC6};
  const std::uint32_t ps = 30;
  const auto wmfAt = static_cast<std::uint32_t>(ps + kPostScript.size());
  const auto tiffAt = static_cast<std::uint32_t>(wmfAt + wmf.size());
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

TEST(EpsReader, SaysWhyThereIsNothingToShow) {
  const Bytes placeableWmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 96, 0, 96, 0, 96, 0,
                              0,    0,    0,    0,    0, 0, 1, 0, 9, 0, 0,  3, 0,  0, 0,  0,
                              0,    0,    0,    0,    0, 0, 0, 0, 3, 0, 0,  0, 0,  0};
  Bytes badTiff = RedGreenTiff();
  badTiff.resize(10);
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
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << c.name << ": have \"" << e.what() << "\", want it to say \"" << c.says << "\"";
    }
  }
}

}  // namespace
}  // namespace velmora
