// The registered formats: which reader a name selects, and the open-picture dialog's filter.
#include "imaging/picture_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(PictureFormats, ExtensionSelectsTheLastMatchingEntryIgnoringCase) {
  struct Case {
    const char* path;
    const char* description;  // of the chosen entry
  } cases[] = {
      {"C:\\Pictures\\PHOTO.JPG", "JPG images"},  // entry 13 beats entry 7
      {"a.Jpeg", "JPEG images"},
      {"logo.bmp", "Windows bitmaps"},
      {"x.ICO", "Windows icons"},
      {"C:\\My.Pictures\\scan.tif", "PC TIF images"},
      {"old.TIFF", "Macintosh TIFF images"},
      {"art.tar.png", "Portable network graphic images"},
      {"clip.wmf", "Windows metafiles"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(PictureFormatForFile(c.path).description, c.description) << c.path;
  EXPECT_EQ(PictureFormatForFile("PHOTO.JPG").family, PictureFamily::Jpeg);
}

TEST(PictureFormats, UnknownExtensionsRaiseTheServiceError) {
  struct Case {
    const char* path;
    const char* message;
  } cases[] = {
      {"C:\\Pictures\\photo.jpg2", "Unknown picture file extension (.jpg2)"},
      {"C:\\Pictures\\photo", "Unknown picture file extension (.)"},
      {"C:\\My.Pictures\\photo", "Unknown picture file extension (.)"},  // the folder's dot
      {"photo.", "Unknown picture file extension (.)"},
      {"Photo.TXT", "Unknown picture file extension (.TXT)"},
  };
  for (const auto& c : cases) {
    try {
      PictureFormatForFile(c.path);
      ADD_FAILURE() << c.path << " was accepted";
    } catch (const PictureError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.path;
    }
  }
}

TEST(PictureFormats, FilterTextRunsFromTheLastEntryToTheFirst) {
  const auto formats = PictureFormats();
  ASSERT_EQ(formats.size(), 46u);
  EXPECT_STREQ(formats[0].extension, "wmf");
  EXPECT_STREQ(formats[45].extension, "png");

  const std::string filter = PictureFilterText();
  const std::string patterns =
      "*.png;*.psp;*.cut;*.pcd;*.pic;*.cel;*.pbm;*.pgm;*.ppm;*.pdd;*.psd;*.bw;*.rgb;*.rgba;*.sgi;"
      "*.rla;*.rpf;*.scr;*.pcc;*.pcx;*.eps;*.fax;*.tif;*.tiff;*.icb;*.tga;*.vda;*.vst;*.win;*.dib;"
      "*.rle;*.jpeg;*.jpe;*.jpg;*.jfif;*.emf;*.wmf;*.ico;*.bmp;*.jpg;*.jpeg;*.gif;*.bmp;*.ico;"
      "*.emf;*.wmf";
  const std::string head = "All (" + patterns + ")|" + patterns +
                           "|Portable network graphic images (*.png)|*.png|Paintshop Pro images";
  EXPECT_EQ(filter.substr(0, head.size()), head);
  const std::string tail = "|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
  ASSERT_GE(filter.size(), tail.size());
  EXPECT_EQ(filter.substr(filter.size() - tail.size()), tail);
  EXPECT_EQ(filter.size(), 2122u);
}

}  // namespace
}  // namespace velmora
