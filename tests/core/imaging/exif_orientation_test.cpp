// The Exif orientation: read from a JPEG's APP1 segment or a TIFF's first directory, malformed
// blocks counting as upright; the eight turns and mirrors; a scaled decode of a turned photo.
#include "imaging/exif_orientation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/codec_readers.h"
#include "imaging/picture.h"
#include "platform/fake/fake_platform.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

using namespace fixtures;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

const std::string& Grey8x8() {
  static const std::string jpeg = JpegFile(8, 8, 1, std::vector<std::uint8_t>(64, 128));
  return jpeg;
}

TEST(ExifOrientation, ReadFromTheJpegsExifSegmentInEitherByteOrder) {
  for (int value = 1; value <= 8; ++value) {
    EXPECT_EQ(JpegOrientation(Bytes(WithExifOrientation(Grey8x8(), value))), value);
    EXPECT_EQ(JpegOrientation(Bytes(WithExifOrientation(Grey8x8(), value, true))), value);
  }
  EXPECT_EQ(JpegOrientation(Bytes(Grey8x8())), kUpright);
}

TEST(ExifOrientation, AMalformedOrMisplacedBlockIsUpright) {
  const std::string good = WithExifOrientation(Grey8x8(), 6);
  // Offsets into `good`: APP1 at 2, its length at 4, "Exif" at 6, the TIFF header at 12, the
  // entry count at 20, the entry at 22 (tag, type at 24, count at 26, value at 30).
  auto changed = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"value 0", changed(30, std::string("\0\0", 2))},
      {"value 9", changed(30, std::string("\0\x09", 2))},
      {"not a SHORT", changed(24, std::string("\0\x04", 2))},
      {"two values", changed(26, std::string("\0\0\0\x02", 4))},
      {"another tag", changed(22, std::string("\x01\x13", 2))},
      {"no byte order", changed(12, "XX")},
      {"not 42", changed(14, std::string("\0\x2B", 2))},
      {"directory past the block", changed(16, std::string("\0\0\x01\0", 4))},
      {"directory offset wraps", changed(16, "\xFF\xFF\xFF\xF8")},
      {"segment longer than the file", changed(4, "\xFF\xFF")},
      {"segment length below 2", changed(4, std::string("\0\x01", 2))},
      {"not Exif", changed(6, "Exig")},
      {"the segment cut short", good.substr(0, 28)},
      {"only the SOI", good.substr(0, 2)},
      {"not a JPEG", changed(0, "\x89P")},
      // An APP1 after the first scan is data, never read.
      {"after the scan", Grey8x8().substr(0, Grey8x8().size() - 2) +
                             good.substr(2, good.size() - Grey8x8().size()) + "\xFF\xD9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JpegOrientation(Bytes(c.file)), kUpright);
  }
  EXPECT_EQ(JpegOrientation(Bytes(good)), 6);
}

TEST(ExifOrientation, ATiffsDirectoryIsReadWhereverItLies) {
  // Without the tag; then directories after the pixels, the orientation among other tags.
  const std::string tiff = TiffFile(2, 1, 3, 8, 2, std::vector<std::uint8_t>(6, 0x40));
  EXPECT_EQ(TiffOrientation(Bytes(tiff)), kUpright);
  for (const char* name : {"oriented_6.tif", "oriented_3_grey.tif"}) {
    const std::string path = std::string(VELMORA_TEST_DATA "/readers/") + name;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << path;
    EXPECT_EQ(TiffOrientation(Bytes(bytes)), name[9] - '0') << name;
  }
}

TEST(ExifOrientation, EachValueTurnsOrMirrorsThePixelsUpright) {
  // Stored 3 x 2:  a b c
  //                d e f
  const struct {
    int orientation;
    std::uint32_t width;
    std::vector<std::uint32_t> upright;
  } cases[] = {
      {1, 3, {'a', 'b', 'c', 'd', 'e', 'f'}},
      {2, 3, {'c', 'b', 'a', 'f', 'e', 'd'}},  // mirrored left to right
      {3, 3, {'f', 'e', 'd', 'c', 'b', 'a'}},  // half a turn
      {4, 3, {'d', 'e', 'f', 'a', 'b', 'c'}},  // mirrored top to bottom
      {5, 2, {'a', 'd', 'b', 'e', 'c', 'f'}},  // transposed
      {6, 2, {'d', 'a', 'e', 'b', 'f', 'c'}},  // a quarter turn clockwise
      {7, 2, {'f', 'c', 'e', 'b', 'd', 'a'}},  // transverse
      {8, 2, {'c', 'f', 'b', 'e', 'a', 'd'}},  // a quarter turn anticlockwise
      {9, 3, {'a', 'b', 'c', 'd', 'e', 'f'}},  // not a value: as stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    DecodedPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.fullSize = {30, 20};  // a scaled decode's
    AllocatePixels(picture, 3 * 2 * 4);
    const char stored[] = "abcdef";
    for (int i = 0; i < 6; ++i) picture.bgra[i * 4] = static_cast<std::uint8_t>(stored[i]);
    MakeUpright(picture, c.orientation);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, 6 / c.width);
    EXPECT_EQ(picture.fullSize, (c.width == 2 ? PictureSize{20, 30} : PictureSize{30, 20}));
    std::vector<std::uint32_t> have;
    for (int i = 0; i < 6; ++i) have.push_back(picture.bgra[i * 4]);
    EXPECT_EQ(have, c.upright);
  }
}

// A portrait photo stored on its side: the draw size is asked of the upright size, and the decode
// scale follows the stored sides that it turns into.
TEST(ExifOrientation, ATurnedPhotoDecodesAtTheScaleOfItsUprightDrawSize) {
  std::vector<std::uint8_t> rgb(200 * 120 * 3, 90);
  FakeFileSystem files;
  files.Put("C:\\p\\turned.jpg", WithExifOrientation(JpegFile(200, 120, 3, rgb), 6));
  TPicture picture;
  std::vector<PictureSize> asked;
  picture.DrawSize = [&](PictureSize full) {
    asked.push_back(full);
    return PictureSize{30, 50};  // a quarter of the upright 120 x 200
  };
  picture.LoadFromFile(files, "C:\\p\\turned.jpg");
  EXPECT_EQ(asked, (std::vector<PictureSize>{{120, 200}}));
  EXPECT_EQ(picture.Width(), 120);
  EXPECT_EQ(picture.Height(), 200);
  EXPECT_EQ(picture.Content().width, 30u);
  EXPECT_EQ(picture.Content().height, 50u);
}

}  // namespace
}  // namespace velmora
