// Metafile sizes are read on every system; playing them needs Windows (see tests/win).
#include "imaging/metafile_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/reader_test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Put16LE;
using test::Put32LE;

// Makes the 22-byte header that goes before a plain metafile. The mask keeps the low 16 bits, so
// negative edges are stored in two's complement.
Bytes Placeable(int left, int top, int right, int bottom, unsigned perInch) {
  Bytes b;
  Put32LE(b, 0x9AC6CDD7);
  Put16LE(b, 0);
  for (int v : {left, top, right, bottom}) Put16LE(b, static_cast<unsigned>(v) & 0xFFFF);
  Put16LE(b, perInch);
  Put32LE(b, 0);
  Put16LE(b, 0);  // checksum, not checked
  return b;
}

// A 16-bit metafile header and records: {function, params...}.
Bytes Wmf(const std::vector<std::vector<int>>& records) {
  // The size fields of this 18-byte header stay zero, so measuring has to walk the records rather
  // than rely on them.
  Bytes b;
  for (unsigned v : {1u, 9u, 0x300u}) Put16LE(b, v);
  Put32LE(b, 0);
  Put16LE(b, 0);
  Put32LE(b, 0);
  Put16LE(b, 0);
  for (const auto& r : records) {
    // Record sizes count 16-bit words and include the two words of the size itself: {0x020C, 40,
    // 120} is three words and is stored as 5. The closing record is therefore 3 with function 0.
    Put32LE(b, static_cast<std::uint32_t>(r.size() + 2));
    for (int v : r) Put16LE(b, static_cast<unsigned>(v) & 0xFFFF);
  }
  Put32LE(b, 3);
  Put16LE(b, 0);
  return b;
}

Bytes EmfHeader(std::vector<int> frame, int deviceX, int millimetresX) {
  Bytes b;
  Put32LE(b, 1);
  Put32LE(b, 88);
  for (int v : {0, 0, 99, 49}) Put32LE(b, static_cast<std::uint32_t>(v));
  for (int v : frame) Put32LE(b, static_cast<std::uint32_t>(v));
  Put32LE(b, 0x464D4520);
  // Zeros fill bytes 44 to 71, which puts the device size in pixels at 72 and in millimetres at
  // 80, ending at the stated 88 bytes.
  b.resize(72, 0);
  for (int v : {deviceX, deviceX, millimetresX, millimetresX})
    Put32LE(b, static_cast<std::uint32_t>(v));
  return b;
}

TEST(MetafileSize, FollowsHeaderOrWindowExtent) {
  auto cat = [](Bytes a, const Bytes& b) {
    test::Append(a, b);
    return a;
  };
  // Sizes come out at 96 pixels per inch: 200 units at 192 per inch give 100. An enhanced frame is
  // in hundredths of a millimetre, so 2540 is 25.4 mm, and 960 pixels over 254 mm make that 96.
  // Bounds include both edges, so 0 to 99 is 100 wide. Window extents store height before width.
  struct Case {
    const char* name;
    Bytes file;
    std::uint32_t width, height;
  } cases[] = {
      {"placeable at 192 per inch", cat(Placeable(0, 0, 200, 100, 192), Wmf({})), 100, 50},
      {"placeable in twips, flipped", cat(Placeable(0, 1440, 2880, 0, 1440), Wmf({})), 192, 96},
      {"enhanced at its device", EmfHeader({0, 0, 2540, 1270}, 960, 254), 96, 48},
      {"enhanced without device", EmfHeader({0, 0, 2540, 1270}, 0, 0), 96, 48},
      {"enhanced without frame uses bounds", EmfHeader({0, 0, 0, 0}, 960, 254), 100, 50},
      {"plain, last window extent", Wmf({{0x020C, 10, 10}, {0x020C, 40, 120}}), 120, 40},
      {"plain, large extent brought down", Wmf({{0x020C, 10000, 20000}}), 2048, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MetafileSize size = MeasureMetafile(c.file);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
  // Besides empty and garbled data, these are a plain metafile without a window extent, a
  // placeable one of zero width, and one with zero units per inch, which could only lead to a
  // division by zero.
  for (const Bytes& bad :
       {Bytes{}, Bytes(40, 7), Wmf({{0x0103, 8}}), cat(Placeable(0, 0, 0, 10, 96), Wmf({})),
        cat(Placeable(0, 0, 10, 10, 0), Wmf({}))})
    EXPECT_THROW(MeasureMetafile(bad), PictureError);
}

TEST(MetafileReader, SaysMetafilesNeedWindowsHere) {
  // The file is well formed and measurable, so the refusal has to come from the attempt to play
  // it.
  Bytes whole = Placeable(0, 0, 96, 96, 96);
  test::Append(whole, Wmf({}));
  try {
    MetafileReader().Read(whole, {});
    FAIL() << "a metafile was played without Windows";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find("only be shown on Windows"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(RenderMetafile(whole, 72, 54), PictureError);
}

}  // namespace
}  // namespace velmora
