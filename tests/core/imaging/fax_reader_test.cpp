// Fax files are TIFF pages, CCITT coded; the reader hands them to the TIFF codec.
#include "imaging/fax_reader.h"

#include <gtest/gtest.h>

#include "support/reader_test_support.h"
#include "support/tiff_fixture.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Pixel;

// 40 x 3: black on the left 16 pixels of each row, white elsewhere; 1 is black.
test::TiffSpec Page(std::uint16_t compression) {
  const Bytes row = {0xFF, 0xFF, 0x00, 0x00, 0x00};
  test::TiffSpec s{40, 3, 1, compression, {}};
  for (int y = 0; y < 3; ++y) test::Append(s.rows, row);
  return s;
}

TEST(FaxReader, ReadsGroup3AndGroup4Pages) {
  for (std::uint16_t compression : {COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4}) {
    SCOPED_TRACE(compression);
    const Bytes file = test::WriteTiff(Page(compression));
    ASSERT_FALSE(file.empty());
    test::ProgressLog log;
    const DecodedPicture p = FaxReader().Read(file, log.Fn());
    ASSERT_EQ(p.width, 40u);
    ASSERT_EQ(p.height, 3u);
    EXPECT_EQ(Pixel(p, 0, 0), "000000ff");
    EXPECT_EQ(Pixel(p, 15, 2), "000000ff");
    EXPECT_EQ(Pixel(p, 16, 2), "ffffffff");
    EXPECT_EQ(Pixel(p, 39, 1), "ffffffff");
    EXPECT_TRUE(log.RanFromZeroTo100()) << log.Summary();
  }
}

TEST(FaxReader, RejectsWhatIsNoTiff) {
  Bytes cut = test::WriteTiff(Page(COMPRESSION_CCITTFAX4));
  cut.resize(12);
  for (const Bytes& bad : {Bytes{}, Bytes{'I', 'I'}, Bytes(64, 0x41), cut})
    EXPECT_THROW(FaxReader().Read(bad, {}), PictureError) << bad.size() << " bytes";
}

}  // namespace
}  // namespace velmora
