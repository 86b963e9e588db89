#include "imaging/autodesk_reader.h"

#include <gtest/gtest.h>

#include "support/picture_test_support.h"

namespace velmora {
namespace {

using test::Bytes;

// The original Animator's picture: 32-byte header, 6-bit palette, one byte a pixel.
Bytes Animator(std::uint16_t width, std::uint16_t height, const Bytes& palette, const Bytes& pixels,
               std::uint8_t bits = 8, std::uint8_t compression = 0) {
  Bytes out;
  test::Put16LE(out, 0x9119);
  test::Put16LE(out, width);
  test::Put16LE(out, height);
  test::Put16LE(out, 0);
  test::Put16LE(out, 0);
  out.push_back(bits);
  out.push_back(compression);
  test::Put32LE(out, static_cast<std::uint32_t>(pixels.size()));
  out.resize(32);
  Bytes map = palette;
  map.resize(768);
  out.insert(out.end(), map.begin(), map.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

struct Chunk {
  std::uint16_t type;
  Bytes body;
};

// The Animator Pro picture: 64-byte header, then chunks.
Bytes AnimatorPro(std::uint16_t width, std::uint16_t height, const std::vector<Chunk>& chunks,
                  std::uint8_t bits = 8) {
  Bytes out;
  test::Put32LE(out, 0);
  test::Put16LE(out, 0x9500);
  test::Put16LE(out, width);
  test::Put16LE(out, height);
  out.resize(18);
  out.push_back(bits);
  out.resize(64);
  for (const auto& c : chunks) {
    test::Put32LE(out, static_cast<std::uint32_t>(c.body.size() + 6));
    test::Put16LE(out, c.type);
    out.insert(out.end(), c.body.begin(), c.body.end());
  }
  return out;
}

Bytes ProPalette() {  // version word, then entry 5 = (10, 20, 30)
  Bytes out(2 + 768, 0);
  out[2 + 15] = 10;
  out[2 + 16] = 20;
  out[2 + 17] = 30;
  return out;
}

TEST(AutodeskReader, DecodesBothPictureKinds) {
  const Bytes sixBit = {0, 0, 0, 63, 0, 0, 0, 63, 0, 32, 32, 32, 70, 0, 63};
  struct Case {
    const char* name;
    Bytes file;
    std::vector<std::uint32_t> want;
  } cases[] = {
      {"Animator picture with a 6-bit palette",
       Animator(3, 2, sixBit, {0, 1, 2, 3, 4, 1}),
       {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF828282, 0xFFFF00FF, 0xFFFF0000}},
      {"Animator Pro picture, an unknown chunk passed over",
       AnimatorPro(2, 2, {{7, {1, 2}}, {0, ProPalette()}, {1, {5, 0, 0, 5}}}),
       {0xFF0A141E, 0xFF000000, 0xFF000000, 0xFF0A141E}},
      {"Animator Pro picture without a palette is grey",
       AnimatorPro(2, 1, {{1, {0, 200}}}),
       {0xFF000000, 0xFFC8C8C8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture p = test::Decode(AutodeskReader(), c.file);
    EXPECT_EQ(test::ArgbPixels(p), c.want);
    EXPECT_EQ(p.sourceBitsPerPixel, 8);
  }
}

Bytes ProWithChunkSize(std::uint8_t size) {
  Bytes b = AnimatorPro(2, 1, {{1, {0, 1}}});
  b[64] = size;
  return b;
}

TEST(AutodeskReader, RejectsCorruptFiles) {
  const Bytes good = Animator(3, 2, {}, Bytes(6));
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"unknown kind", Bytes(800, 0)},
      {"4 bits per pixel", Animator(3, 2, {}, Bytes(6), 4)},
      {"compressed", Animator(3, 2, {}, Bytes(6), 8, 1)},
      {"palette cut", Bytes(good.begin(), good.begin() + 500)},
      {"pixels cut", Bytes(good.begin(), good.end() - 1)},
      {"huge picture", Animator(16384, 16384, {}, Bytes(6))},
      {"Pro mask", AnimatorPro(2, 1, {{1, {0, 1}}}, 1)},
      {"Pro chunk below its header", ProWithChunkSize(3)},
      {"Pro chunk past the end", ProWithChunkSize(200)},
      {"Pro without pixels", AnimatorPro(2, 1, {{0, ProPalette()}})},
      {"Pro pixels cut", AnimatorPro(2, 2, {{1, {0, 1, 2}}})},
      {"Pro palette cut", AnimatorPro(2, 1, {{0, {0, 0, 1}}, {1, {0, 1}}})},
  };
  for (const auto& c : cases)
    EXPECT_THROW(AutodeskReader().Read(c.data, {}), PictureError) << c.name;
}

}  // namespace
}  // namespace velmora
