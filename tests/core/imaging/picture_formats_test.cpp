// The registered formats: which reader a name selects, and the open-picture dialog's filter.
#include "imaging/picture_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// The description identifies the winning entry. wmf is registered twice: entry 0 is labelled
// "Metafiles" in the filter, so getting "Windows metafiles" here proves that the later entry won.
// The paths also fix where an extension starts: after the last dot of the file name, so
// art.tar.png is a png and the dot in My.Pictures does not count.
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

// The message quotes the extension as the caller wrote it, so .TXT keeps its capitals. A name
// without an extension, or one that ends in its dot, is reported as a bare dot.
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
      // Reached when nothing was thrown. Without it an accepted path would pass unnoticed, because
      // the message check sits in the handler.
      ADD_FAILURE() << c.path << " was accepted";
    } catch (const PictureError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.path;
    }
  }
}

TEST(PictureFormats, FilterTextRunsFromTheLastEntryToTheFirst) {
  const auto formats = PictureFormats();
  // An assertion that stops the test, since formats[45] below would otherwise read past the end of
  // a shorter list.
  ASSERT_EQ(formats.size(), 46u);
  EXPECT_STREQ(formats[0].extension, "wmf");
  EXPECT_STREQ(formats[45].extension, "png");

  const std::string filter = PictureFilterText();
  // The reverse of registration order, with repeated extensions kept: *.jpg stands here twice,
  // once for each of its entries.
  const std::string patterns =
      "*.png;*.psp;*.cut;*.pcd;*.pic;*.cel;*.pbm;*.pgm;*.ppm;*.pdd;*.psd;*.bw;*.rgb;*.rgba;*.sgi;"
      "*.rla;*.rpf;*.scr;*.pcc;*.pcx;*.eps;*.fax;*.tif;*.tiff;*.icb;*.tga;*.vda;*.vst;*.win;*.dib;"
      "*.rle;*.jpeg;*.jpe;*.jpg;*.jfif;*.emf;*.wmf;*.ico;*.bmp;*.jpg;*.jpeg;*.gif;*.bmp;*.ico;"
      "*.emf;*.wmf";
  // The joined patterns appear twice because a dialog filter pairs a label with a pattern, split
  // by a bar: first inside the label's brackets, then as the pattern that does the matching.
  const std::string head = "All (" + patterns + ")|" + patterns +
                           "|Portable network graphic images (*.png)|*.png|Paintshop Pro images";
  EXPECT_EQ(filter.substr(0, head.size()), head);
  const std::string tail = "|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
  // Guards the subtraction below, which would wrap around if the filter were shorter than the
  // expected tail.
  ASSERT_GE(filter.size(), tail.size());
  EXPECT_EQ(filter.substr(filter.size() - tail.size()), tail);
  // The head and tail leave the middle entries unread; the total length catches a label there that
  // grows or shrinks.
  EXPECT_EQ(filter.size(), 2122u);
}

// WebP, HEIF and AVIF come after the 46, each only where a system decoder reads its extension:
// without one the filter is the 46's alone, so the folder scan finds no such file either.
TEST(PictureFormats, SystemDecodedFormatsJoinTheFilterOnlyWithTheirDecoder) {
  const std::string plain = PictureFilterText();
  // Decoders for extensions that are already registered add nothing, so these four names leave the
  // filter unchanged.
  EXPECT_EQ(PictureFilterText({"png", "jpg", "gif", "tif"}), plain);
  EXPECT_EQ(plain.find("webp"), std::string::npos);
  EXPECT_EQ(plain.find("heic"), std::string::npos);

  // Decoder names match whatever their case: WEBP adds *.webp. png is already among the 46 and is
  // not added again.
  const std::string filter = PictureFilterText({"png", "WEBP", "heic", "heif"});
  // Cuts the joined patterns out of the plain filter: "All (" is 5 characters long, and the first
  // closing bracket ends the list. The new patterns go at its end, although the older ones run
  // from last to first.
  const std::string patterns = plain.substr(5, plain.find(')') - 5) + ";*.webp;*.heic;*.heif";
  // The entries still start with png's, right after the joined patterns.
  const std::string head =
      "All (" + patterns + ")|" + patterns + "|Portable network graphic images (*.png)";
  EXPECT_EQ(filter.substr(0, head.size()), head);
  const std::string tail =
      "|Metafiles (*.wmf)|*.wmf|WebP images (*.webp)|*.webp|HEIF images (*.heic)|*.heic"
      "|HEIF images (*.heif)|*.heif";
  ASSERT_GE(filter.size(), tail.size());
  EXPECT_EQ(filter.substr(filter.size() - tail.size()), tail);
  EXPECT_EQ(filter.find("avif"), std::string::npos);
}

TEST(PictureFormats, OnlySystemDecodedFormatsCanLackTheirDecoder) {
  const std::vector<std::string> webpOnly = {"webp"};
  struct Case {
    const char* path;
    PictureFamily family;
    bool missingWithNone, missingWithWebp;
  } cases[] = {
      {"C:\\Photos\\cat.WebP", PictureFamily::Webp, true, false},
      {"phone.HEIC", PictureFamily::Heif, true, true},
      {"phone.heif", PictureFamily::Heif, true, true},
      {"C:\\x.avif", PictureFamily::Avif, true, true},
      {"C:\\x.png", PictureFamily::Png, false, false},  // the 46 never wait for a decoder
      {"C:\\x.tif", PictureFamily::Tiff, false, false},
  };
  // The family is known from the name even when the decoder is missing, so the first check holds
  // for the rows that lack one.
  for (const auto& c : cases) {
    EXPECT_EQ(PictureFormatForFile(c.path).family, c.family) << c.path;
    EXPECT_EQ(DecoderMissing(c.path, {}), c.missingWithNone) << c.path;
    EXPECT_EQ(DecoderMissing(c.path, webpOnly), c.missingWithWebp) << c.path;
  }
  // PictureFormatForFile throws for paths like these, but DecoderMissing answers false: an unknown
  // format is not one that waits for a decoder. The last two have webp as a bare name and as a
  // folder's ending.
  for (const char* unknown : {"C:\\notes.txt", "C:\\webp", "C:\\a.webp\\photo"})
    EXPECT_FALSE(DecoderMissing(unknown, {})) << unknown;
  EXPECT_TRUE(DecoderMissing("C:\\a.heif", {"heic"}));  // each extension by its own decoder entry
}

}  // namespace
}  // namespace velmora
