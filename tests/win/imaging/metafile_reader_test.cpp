// Metafiles recorded here with GDI's own recording DCs, then measured and played back.
#include "imaging/metafile_reader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "imaging/bitmap32.h"
#include "imaging/picture.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Left half red, right half blue, over logical (0, 0) .. (w, h).
void DrawHalves(HDC dc, int w, int h) {
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = ::CreateSolidBrush(RGB(0, 0, 255));
  // FillRect leaves out a rectangle's right and bottom edges, so the halves meet at w / 2 without
  // overlap or gap.
  const RECT left{0, 0, w / 2, h}, right{w / 2, 0, w, h};
  ::FillRect(dc, &left, red);
  ::FillRect(dc, &right, blue);
  ::DeleteObject(red);
  ::DeleteObject(blue);
}

// Records the halves in memory and returns the file's bytes. The frame comes from the device's
// whole millimetres and is rounded to hundredths, so the size read back may be a pixel off.
Bytes RecordEmf(int w, int h) {
  HDC screen = ::GetDC(nullptr);
  // The frame in hundredths of a millimetre that covers w x h of the reference device.
  const RECT frame{
      0, 0, ::MulDiv(w, ::GetDeviceCaps(screen, HORZSIZE) * 100, ::GetDeviceCaps(screen, HORZRES)),
      ::MulDiv(h, ::GetDeviceCaps(screen, VERTSIZE) * 100, ::GetDeviceCaps(screen, VERTRES))};
  // The description is two strings, each ended by a NUL, with one more NUL after them; the
  // literal's own terminator supplies that last one.
  HDC dc = ::CreateEnhMetaFileA(screen, nullptr, &frame, "test\0halves\0");
  ::ReleaseDC(nullptr, screen);
  DrawHalves(dc, w, h);
  HENHMETAFILE emf = ::CloseEnhMetaFile(dc);
  // The call with a null buffer only returns the size. The parentheses matter: braces would make a
  // vector of one byte instead of that many.
  Bytes bytes(::GetEnhMetaFileBits(emf, 0, nullptr));
  ::GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  ::DeleteEnhMetaFile(emf);
  return bytes;
}

// Without setWindow the records say nothing about their extent, so a reader can learn the size
// only from a header put in front of them.
Bytes RecordWmf(int w, int h, bool setWindow) {
  HDC dc = ::CreateMetaFileA(nullptr);
  if (setWindow) {
    ::SetWindowOrgEx(dc, 0, 0, nullptr);
    ::SetWindowExtEx(dc, w, h, nullptr);
  }
  DrawHalves(dc, w, h);
  HMETAFILE wmf = ::CloseMetaFile(dc);
  Bytes bytes(::GetMetaFileBitsEx(wmf, 0, nullptr));
  ::GetMetaFileBitsEx(wmf, static_cast<UINT>(bytes.size()), bytes.data());
  ::DeleteMetaFile(wmf);
  return bytes;
}

// Puts 22 bytes before the records: ten words, then their checksum. The box runs from (0, 0) to
// (w, h) in units of which perInch make an inch, so at 96 pixels per inch 200 units at 192 give
// 100 pixels.
Bytes WithPlaceableHeader(const Bytes& wmf, int w, int h, unsigned perInch) {
  const std::uint16_t words[10] = {0xCDD7,
                                   0x9AC6,
                                   0,
                                   0,
                                   0,
                                   static_cast<std::uint16_t>(w),
                                   static_cast<std::uint16_t>(h),
                                   static_cast<std::uint16_t>(perInch),
                                   0,
                                   0};
  std::uint16_t checksum = 0;
  // The checksum is the XOR of the ten words before it and must be taken after all of them are
  // set.
  for (std::uint16_t v : words) checksum ^= v;
  Bytes b;
  // Each word goes out low byte first, so 0xCDD7 becomes D7 CD.
  for (std::uint16_t v : words)
    b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  b.insert(b.end(),
           {static_cast<std::uint8_t>(checksum), static_cast<std::uint8_t>(checksum >> 8)});
  b.insert(b.end(), wmf.begin(), wmf.end());
  return b;
}

// "red", "blue", "white" or the colour as RRGGBB.
std::string Colour(const DecodedPicture& p, std::uint32_t x, std::uint32_t y) {
  // Rows are read top first with no padding and pixels as blue, green, red, alpha. The index is
  // unchecked, so callers verify the size first.
  const std::uint8_t* q = &p.bgra[(std::size_t{y} * p.width + x) * 4];
  // Alpha is tested first, so a pixel of the right colour that isn't opaque still fails the
  // comparison.
  if (q[3] != 255) return "alpha " + std::to_string(q[3]);
  if (q[2] == 255 && q[1] == 0 && q[0] == 0) return "red";
  if (q[2] == 0 && q[1] == 0 && q[0] == 255) return "blue";
  if (q[2] == 255 && q[1] == 255 && q[0] == 255) return "white";
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", q[2], q[1], q[0]);
  return text;
}

// The quarter points lie far from the edge between the halves, so a size one pixel off doesn't
// matter there. The two corners show that the drawing fills the whole picture. At 120 x 60 the
// points are (30, 30), (90, 30), (0, 0) and (119, 59).
void ExpectHalves(const DecodedPicture& p) {
  EXPECT_EQ(Colour(p, p.width / 4, p.height / 2), "red");
  EXPECT_EQ(Colour(p, p.width * 3 / 4, p.height / 2), "blue");
  EXPECT_EQ(Colour(p, 0, 0), "red");
  EXPECT_EQ(Colour(p, p.width - 1, p.height - 1), "blue");
}

// The placeable cases expect units * 96 / perInch: 300 x 90 at 1440 gives 20 x 6. The plain file
// has no such scale, and its 64 x 32 window counts as pixels.
TEST(MetafileReader, PlaysEachKindAtItsOwnSize) {
  struct Case {
    const char* name;
    Bytes file;
    std::uint32_t width, height;
  } cases[] = {
      {"enhanced", RecordEmf(120, 60), 120, 60},
      {"placeable, records set no window",
       WithPlaceableHeader(RecordWmf(200, 100, false), 200, 100, 192), 100, 50},
      {"placeable with window", WithPlaceableHeader(RecordWmf(300, 90, true), 300, 90, 1440), 20,
       6},
      {"plain with window", RecordWmf(64, 32, true), 64, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = MetafileReader().Read(c.file, {});
    EXPECT_NEAR(p.width, c.width, 1);
    EXPECT_NEAR(p.height, c.height, 1);
    // An ASSERT, since ExpectHalves would read outside a buffer that is too short.
    ASSERT_EQ(p.bgra.size(), std::size_t{p.width} * p.height * 4);
    ExpectHalves(p);
  }
}

// Both sources are square and the target is not, so this also shows that the drawing is stretched
// to fill the size asked for. That size must be met exactly, unlike the natural size above.
TEST(MetafileReader, RendersStraightAtTheTargetSize) {
  for (const Bytes& file :
       {RecordEmf(100, 100), WithPlaceableHeader(RecordWmf(100, 100, false), 100, 100, 96)}) {
    const DecodedPicture p = RenderMetafile(file, 72, 54);
    ASSERT_EQ(p.width, 72u);
    ASSERT_EQ(p.height, 54u);
    ExpectHalves(p);
  }
}

TEST(MetafileReader, RejectsWhatIsNoMetafile) {
  const Bytes garbage(200, 0x5A);
  Bytes brokenEmf = RecordEmf(10, 10);
  // The cut keeps the start of the header with its signature, but the length recorded there is now
  // larger than the data.
  brokenEmf.resize(100);
  EXPECT_THROW(MetafileReader().Read(garbage, {}), PictureError);
  EXPECT_THROW(MetafileReader().Read(Bytes{}, {}), PictureError);
  // The metafile is valid in this call and the next, so only the requested size can cause the
  // error.
  EXPECT_THROW(RenderMetafile(RecordEmf(10, 10), 0, 10), PictureError);
  EXPECT_THROW(RenderMetafile(RecordEmf(10, 10), 70000, 10), PictureError);
  EXPECT_THROW(MetafileReader().Read(brokenEmf, {}), PictureError);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A scaled draw plays the metafile again at the rectangle's size: the red/blue edge lands on the
// rectangle's middle column exactly, with no blended column between, and only the part of the
// rectangle inside the destination is written.
TEST(MetafilePictureDraw, PlaysStraightIntoTheRectangle) {
  const Bytes emf = RecordEmf(40, 20);
  FakeFileSystem files;
  files.Put("C:\\p\\halves.emf", std::string(emf.begin(), emf.end()));
  TPicture picture;
  picture.LoadFromFile(files, "C:\\p\\halves.emf");
  TBitmap32 target;
  target.SetSize(72, 54);
  // The red/blue edge is at the rectangle's column 50, which is target column 50 - 10 = 40. The
  // rectangle ends at row 50, leaving target rows 50 to 53 outside it.
  picture.Draw(target, {-10, 0, 90, 50});  // 100 x 50, the left 10 columns outside
  // Packs a pixel as 0xRRGGBB and drops its alpha, so the checks below compare colour only.
  auto pixel = [&](int x, int y) {
    const std::uint8_t* p = target.ScanLine(y) + x * 4;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  };
  EXPECT_EQ(pixel(0, 10), 0xFF0000u);
  EXPECT_EQ(pixel(39, 10), 0xFF0000u);  // column 49 of the rectangle
  EXPECT_EQ(pixel(40, 10), 0x0000FFu);  // column 50
  EXPECT_EQ(pixel(71, 49), 0x0000FFu);
  EXPECT_EQ(pixel(10, 52), 0u);  // below the rectangle: untouched
}

}  // namespace
}  // namespace velmora
