// Files of the formats our own readers decode load through TPicture by their extension.
#include <gtest/gtest.h>

#include <string>

#include "imaging/picture.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

// Zeros pad the head up to size; a head that is already longer is kept whole, which is why the
// default of 0 adds nothing.
std::string Text(std::initializer_list<std::uint8_t> head, std::size_t size = 0) {
  std::string out(head.begin(), head.end());
  if (out.size() < size) out.resize(size, '\0');
  return out;
}

TEST(OwnReadersLoading, EachFamilyLoadsByItsExtension) {
  // The Base image starts at 0x30000 and has 256 row pairs, each with two luma rows of 768 bytes
  // and two chroma rows of 384, or 768 * 3 bytes.
  std::string pcd(0x30000 + 768 * 3 * 256, '\0');
  pcd.replace(0x800, 7, "PCD_IPI");
  std::string sgi = Text({0x01, 0xDA, 0, 1, 0, 2, 0, 2, 0, 1, 0, 1}, 512);
  // Two pixel bytes follow the 512-byte header, one for each column of the 2 x 1 picture.
  sgi.resize(514, '\x7F');
  std::string pcx = Text({0x0A, 5, 1, 8, 0, 0, 0, 0, 1, 0, 0, 0}, 128);
  pcx[65] = 1;  // planes
  pcx[66] = 2;  // bytes per line
  // 0xC2 is a run of two, so this fills the two bytes of the single line with 0x10.
  pcx += std::string("\xC2\x10", 2);
  struct Case {
    const char* path;
    std::string data;
    PictureFamily family;
    int width;
  } cases[] = {
      {"C:\\p\\a.VDA", Text({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 9}),
       PictureFamily::Targa, 1},
      {"C:\\p\\a.pcc", pcx, PictureFamily::Pcx, 2},
      {"C:\\p\\a.bw", sgi, PictureFamily::Sgi, 2},
      {"C:\\p\\a.pgm", "P2 3 1 9 0 4 9", PictureFamily::Pnm, 3},
      {"C:\\p\\a.cel", Text({0x19, 0x91, 1, 0, 1, 0, 0, 0, 0, 0, 8, 0}, 32 + 768 + 1),
       PictureFamily::Autodesk, 1},
      {"C:\\p\\a.pcd", pcd, PictureFamily::PhotoCd, 768},
      {"C:\\p\\a.cut", Text({2, 0, 1, 0, 0, 0, 3, 0, 0x82, 5, 0}), PictureFamily::HaloCut, 2},
  };
  FakeFileSystem files;
  // Each case gets a new TPicture, so the family and width seen cannot be left over from the file
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    files.Put(c.path, c.data);
    TPicture picture;
    picture.LoadFromFile(files, c.path);
    EXPECT_EQ(picture.Family(), c.family);
    EXPECT_EQ(picture.Width(), c.width);
  }
}

}  // namespace
}  // namespace velmora
