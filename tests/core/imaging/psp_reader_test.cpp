// Paint Shop Pro reader: fixtures of the version 3 and version 4+ block layouts written here
// from the format description, and corrupt files.
#include "imaging/psp_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/reader_test_support.h"

namespace velmora {
namespace {

using test::Append;
using test::Bytes;
using test::Pixel;
using test::Put16LE;
using test::Put32LE;

// The numbers are the codes stored in the file, so they can't be renumbered.
enum : unsigned { kNone = 0, kRle = 1, kLz77 = 2 };

// Packs one channel's samples in the chosen form. The run form writes 128 + count for repeats and
// a count of 1 for each lone byte, so {9, 9, 9, 4} becomes {131, 9, 1, 4}. Longer literal
// stretches are not produced.
Bytes Compress(const Bytes& plain, unsigned compression) {
  if (compression == kLz77) {
    // zlib needs room for the worst case up front. The call then sets size to the length actually
    // written, and the buffer is cut down to that.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    compress(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()));
    out.resize(size);
    return out;
  }
  if (compression == kNone) return plain;
  Bytes out;  // runs of repeats (count + 128), literals (count <= 128)
  std::size_t i = 0;
  while (i < plain.size()) {
    // Runs stop at 127 because the stored byte is 128 + run, and 255 is the largest it can hold.
    std::size_t run = 1;
    while (i + run < plain.size() && run < 127 && plain[i + run] == plain[i]) ++run;
    if (run > 1) {
      out.push_back(static_cast<std::uint8_t>(128 + run));
      out.push_back(plain[i]);
    } else {
      out.push_back(1);
      out.push_back(plain[i]);
    }
    i += run;
  }
  return out;
}

// Builds files from the inside out: channels go into a layer, layers into a bank, and the banks
// and attributes into File. Each step returns finished bytes with their length already in front,
// so content can't be added to a block afterwards. The major version picks the layout, and every
// part of one file should come from the same writer.
class PspWriter {
 public:
  explicit PspWriter(unsigned major) : major_(major) {}

  Bytes Block(unsigned id, const Bytes& content) const {
    Bytes b = {'~', 'B', 'K', 0};
    Put16LE(b, id);
    // This extra length makes the block header 14 bytes long in version 3 and 10 in later ones.
    if (major_ == 3) Put32LE(b, 0);  // initial chunk length, not needed to read
    Put32LE(b, static_cast<std::uint32_t>(content.size()));
    Append(b, content);
    return b;
  }
  // Version 4 on: fields in a chunk led by its size.
  Bytes Fields(const Bytes& fields) const {
    if (major_ == 3) return fields;
    Bytes b;
    // The stored size counts its own 4 bytes, so a 12-byte field group is written with the size
    // 16.
    Put32LE(b, static_cast<std::uint32_t>(fields.size() + 4));
    Append(b, fields);
    return b;
  }
  // The signature is padded with zeros to 32 bytes and followed by the two version numbers, so the
  // blocks start at offset 36. No total length is stored, which lets tests append further blocks
  // to a finished file.
  Bytes File(const Bytes& blocks) const {
    const std::string signature = "Paint Shop Pro Image File\n\x1a";
    Bytes b(signature.begin(), signature.end());
    b.resize(32, 0);
    Put16LE(b, major_);
    Put16LE(b, 0);
    Append(b, blocks);
    return b;
  }
  Bytes Attributes(std::uint32_t w, std::uint32_t h, unsigned compression, unsigned depth,
                   bool grey = false) const {
    Bytes f;
    Put32LE(f, w);
    Put32LE(f, h);
    // These nine bytes put the compression code at offset 17 of the fields and the depth at 19,
    // the places RejectsCorruptFiles overwrites.
    f.insert(f.end(), 9, 0);  // resolution, unit
    Put16LE(f, compression);
    Put16LE(f, depth);
    Put16LE(f, 1);
    // The colour count is 2 to the power of the depth, capped at 24 bits, since shifting a 32-bit
    // value by 48 would be undefined.
    Put32LE(f, depth >= 24 ? 1u << 24 : 1u << depth);
    f.push_back(grey ? 1 : 0);
    Put32LE(f, 0);
    Put32LE(f, 0);
    Put16LE(f, 1);
    if (major_ > 3) Put32LE(f, 0);
    return Block(0, Fields(f));
  }
  // Takes colours as 0xRRGGBB and stores blue, green, red and a zero, so 0xFF0000 becomes 0, 0,
  // 255, 0.
  Bytes Palette(const std::vector<std::uint32_t>& rgb) const {
    Bytes b;
    // The size covers itself and the entry count only. The entries follow outside this chunk.
    if (major_ > 3) Put32LE(b, 8);
    Put32LE(b, static_cast<std::uint32_t>(rgb.size()));
    for (std::uint32_t c : rgb) {
      b.push_back(static_cast<std::uint8_t>(c));
      b.push_back(static_cast<std::uint8_t>(c >> 8));
      b.push_back(static_cast<std::uint8_t>(c >> 16));
      b.push_back(0);
    }
    return Block(2, b);
  }
  // Writes the packed length before the plain length, then the two type codes, then the data. The
  // data lies outside the sized fields but inside the block. In the layers below, channel types 1,
  // 2 and 3 are red, green and blue, and bitmap type 1 marks a transparency mask.
  Bytes Channel(const Bytes& plain, unsigned compression, unsigned bitmapType,
                unsigned channelType) const {
    const Bytes data = Compress(plain, compression);
    Bytes f;
    Put32LE(f, static_cast<std::uint32_t>(data.size()));
    Put32LE(f, static_cast<std::uint32_t>(plain.size()));
    Put16LE(f, bitmapType);
    Put16LE(f, channelType);
    Bytes b = Fields(f);
    Append(b, data);
    return Block(5, b);
  }
  // A raster layer at (left, top) whose channels are already written.
  Bytes Layer(int left, int top, int w, int h, unsigned opacity, const std::vector<Bytes>& channels,
              bool visible = true) const {
    Bytes f;
    // Later versions store the name with its length in front, here "L1", while version 3 takes a
    // fixed 257 bytes, left zero.
    if (major_ > 3) {
      Put16LE(f, 2);
      f.push_back('L');
      f.push_back('1');
      f.push_back(1);  // raster
    } else {
      f.resize(257, 0);
    }
    f.insert(f.end(), 16, 0);
    // Right and bottom are exclusive. Negative positions are stored in two's complement, so a
    // layer of width 2 at -5 is written with the edges -5 and -3.
    for (int v : {left, top, left + w, top + h}) Put32LE(f, static_cast<std::uint32_t>(v));
    f.push_back(static_cast<std::uint8_t>(opacity));
    f.push_back(0);
    f.push_back(visible ? 1 : 0);
    f.insert(f.end(), 2 + 32 + 3, 0);
    f.insert(f.end(), 2 + 40, 0);
    Bytes content;
    if (major_ > 3) {
      content = Fields(f);
      // It stands between the layer fields and the channel counts, so a reader has to step over it
      // by its length to find the counts.
      Append(content, Block(0x21, {1, 2, 3}));  // an extension block, as later versions write
      Bytes info;
      Put16LE(info, 1);
      Put16LE(info, static_cast<unsigned>(channels.size()));
      Append(content, Fields(info));
    } else {
      content = f;
      // Version 3 has neither chunk sizes nor an extension block, so the counts directly follow
      // the fields.
      Put16LE(content, 1);
      Put16LE(content, static_cast<unsigned>(channels.size()));
    }
    for (const auto& ch : channels) Append(content, ch);
    return Block(4, content);
  }
  // The order given is the stacking order, with the first layer at the bottom.
  Bytes LayerBank(const std::vector<Bytes>& layers) const {
    Bytes b;
    for (const auto& l : layers) Append(b, l);
    return Block(3, b);
  }
  // Writes two attribute blocks and then two images in the same order, so the second image belongs
  // to the second attributes. The leading counts use the chunked layout whatever the version is,
  // so call this only on writers above version 3.
  Bytes CompositeBank(std::uint32_t w, std::uint32_t h, unsigned depth, unsigned compression,
                      const std::vector<Bytes>& channels) const {
    Bytes bank;
    // The first value is the size of this chunk, two 4-byte numbers, and the second is the number
    // of images.
    Put32LE(bank, 8);
    Put32LE(bank, 2);
    for (unsigned type : {1u, 0u}) {  // a thumbnail first, then the composite
      Bytes a;
      Put32LE(a, type == 0 ? w : 1);
      Put32LE(a, type == 0 ? h : 1);
      Put16LE(a, depth);
      Put16LE(a, compression);
      Put16LE(a, 1);
      Put32LE(a, 0);
      Put16LE(a, type);
      Append(bank, Block(17, Fields(a)));
    }
    Append(bank, Block(18, {0xFF, 0xD8}));  // the thumbnail as JPEG
    Bytes image;
    Put16LE(image, 1);
    Put16LE(image, static_cast<unsigned>(channels.size()));
    image = Fields(image);
    for (const auto& ch : channels) Append(image, ch);
    Append(bank, Block(9, image));
    return Block(16, bank);
  }

 private:
  unsigned major_;
};

TEST(PspReader, ReadsTheSingleLayerOfEachVersionAndCompression) {
  for (unsigned major : {3u, 4u, 5u, 6u, 10u}) {
    for (unsigned compression : {kNone, kRle, kLz77}) {
      SCOPED_TRACE("version " + std::to_string(major) + " compression " +
                   std::to_string(compression));
      const PspWriter w(major);
      // Blue differs in every pixel and green marks the middle column, so swapped rows, columns or
      // channels would show. Pixel (2, 1) is sample 5 of each channel: ff, 00, 06.
      Bytes red(6, 0xFF), green = {0, 0x80, 0, 0, 0x80, 0}, blue = {1, 2, 3, 4, 5, 6};
      Bytes blocks = w.Attributes(3, 2, compression, 24);
      Append(blocks, w.LayerBank({w.Layer(
                         0, 0, 3, 2, 255,
                         {w.Channel(red, compression, 0, 1), w.Channel(green, compression, 0, 2),
                          w.Channel(blue, compression, 0, 3)})}));
      test::ProgressLog log;
      const DecodedPicture p = PspReader().Read(w.File(blocks), log.Fn());
      ASSERT_EQ(p.width, 3u);
      ASSERT_EQ(p.height, 2u);
      EXPECT_EQ(p.sourceBitsPerPixel, 24);
      EXPECT_EQ(Pixel(p, 0, 0), "ff0001ff");
      EXPECT_EQ(Pixel(p, 1, 0), "ff8002ff");
      EXPECT_EQ(Pixel(p, 2, 1), "ff0006ff");
      EXPECT_TRUE(log.RanFromZeroTo100()) << log.Summary();
    }
  }
}

TEST(PspReader, PrefersTheCompositeImageOverTheLayers) {
  const PspWriter w(5);
  // The layers use LZ77 and the composite uses runs, so the composite has to be unpacked by the
  // compression in its own attributes. Had the layers been used, the pixels would be 090909.
  Bytes blocks = w.Attributes(2, 1, kLz77, 24);
  Append(blocks,
         w.LayerBank({w.Layer(0, 0, 2, 1, 255,
                              {w.Channel({9, 9}, kLz77, 0, 1), w.Channel({9, 9}, kLz77, 0, 2),
                               w.Channel({9, 9}, kLz77, 0, 3)})}));
  Append(blocks, w.CompositeBank(
                     2, 1, 24, kRle,
                     {w.Channel({0x10, 0x11}, kRle, 8, 1), w.Channel({0x20, 0x21}, kRle, 8, 2),
                      w.Channel({0x30, 0x31}, kRle, 8, 3), w.Channel({0xFF, 0x40}, kRle, 9, 0)}));
  const DecodedPicture p = PspReader().Read(w.File(blocks), {});
  EXPECT_EQ(Pixel(p, 0, 0), "102030ff");
  EXPECT_EQ(Pixel(p, 1, 0), "11213140");
  EXPECT_TRUE(p.alphaFromSource);
}

TEST(PspReader, ComposesVisibleLayersWithMaskAndOpacity) {
  const PspWriter w(4);
  // Makes the red, green and blue channels of a one-colour layer with n pixels. The count has to
  // match the layer's width times its height.
  auto solid = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::size_t n) {
    return std::vector<Bytes>{w.Channel(Bytes(n, r), kNone, 0, 1),
                              w.Channel(Bytes(n, g), kNone, 0, 2),
                              w.Channel(Bytes(n, b), kNone, 0, 3)};
  };
  std::vector<Bytes> top = solid(0, 0, 255, 2);
  top.push_back(w.Channel({255, 0}, kNone, 1, 0));  // transparency mask: left opaque
  Bytes blocks = w.Attributes(3, 1, kNone, 24);
  // Pixel 1 gets blue at 128 / 255 over red, leaving 127 of red and 128 of blue: 7f0080. Pixel 2
  // lies under the same layer but its mask is 0, so it stays red, and pixel 0 lies outside it.
  // Were the hidden green layer drawn, it would cover the whole row.
  Append(blocks, w.LayerBank({
                     w.Layer(0, 0, 3, 1, 255, solid(255, 0, 0, 3)),
                     w.Layer(1, 0, 2, 1, 128, top),                         // half opacity
                     w.Layer(0, 0, 3, 1, 255, solid(0, 255, 0, 3), false),  // hidden
                     w.Layer(-5, 0, 2, 1, 255, solid(1, 1, 1, 2)),          // off the canvas
                 }));
  const DecodedPicture p = PspReader().Read(w.File(blocks), {});
  EXPECT_EQ(Pixel(p, 0, 0), "ff0000ff");
  EXPECT_EQ(Pixel(p, 1, 0), "7f0080ff");
  EXPECT_EQ(Pixel(p, 2, 0), "ff0000ff");
}

TEST(PspReader, ReadsPaletteGreyAndDeepBitmaps) {
  const PspWriter w(5);
  // Samples index the palette red, green, blue written below. Packed samples start at the high
  // bits: 0x21 gives index 2, then 1. Three 4-bit pixels need 2 bytes, and that row is padded to
  // 4. Index 200 is past the three entries and must give black.
  struct Case {
    const char* name;
    unsigned depth;
    bool grey;
    std::uint32_t width;
    Bytes samples;  // one row
    std::vector<std::string> want;
  } cases[] = {
      {"8-bit palette", 8, false, 3, {2, 0, 1}, {"0000ffff", "ff0000ff", "00ff00ff"}},
      {"4-bit palette, padded row",
       4,
       false,
       3,
       {0x21, 0x00, 0, 0},
       {"0000ffff", "00ff00ff", "ff0000ff"}},
      {"1-bit palette", 1, false, 10, {0b10000000, 0b01000000}, {"00ff00ff", "ff0000ff"}},
      {"8-bit grey without palette", 8, true, 2, {0x00, 0x7F}, {"000000ff", "7f7f7fff"}},
      {"index past the palette", 8, false, 1, {200}, {"000000ff"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes blocks = w.Attributes(c.width, 1, kRle, c.depth, c.grey);
    if (!c.grey) Append(blocks, w.Palette({0xFF0000, 0x00FF00, 0x0000FF}));
    Append(blocks, w.LayerBank({w.Layer(0, 0, static_cast<int>(c.width), 1, 255,
                                        {w.Channel(c.samples, kRle, 0, 0)})}));
    const DecodedPicture p = PspReader().Read(w.File(blocks), {});
    EXPECT_EQ(p.sourceBitsPerPixel, static_cast<int>(c.depth));
    // Only the listed pixels are compared. The 1-bit row is 10 wide but names its first two.
    for (std::size_t x = 0; x < c.want.size(); ++x)
      EXPECT_EQ(Pixel(p, static_cast<std::uint32_t>(x), 0), c.want[x]) << "pixel " << x;
  }
  // 16-bit samples are stored low byte first, so {0x00, 0x80} is 0x8000 and comes out as 80, while
  // {0x80, 0x00} is 0x0080 and comes out as 00.
  Bytes blocks = w.Attributes(1, 1, kNone, 48);
  Append(blocks, w.LayerBank({w.Layer(
                     0, 0, 1, 1, 255,
                     {w.Channel({0xFF, 0xFF}, kNone, 0, 1), w.Channel({0x00, 0x80}, kNone, 0, 2),
                      w.Channel({0x80, 0x00}, kNone, 0, 3)})}));
  EXPECT_EQ(Pixel(PspReader().Read(w.File(blocks), {}), 0, 0), "ff8000ff") << "48-bit";
}

TEST(PspReader, RejectsCorruptFiles) {
  const PspWriter w(5);
  Bytes blocks = w.Attributes(2, 2, kLz77, 8, true);
  Append(blocks, w.LayerBank({w.Layer(0, 0, 2, 2, 255, {w.Channel({1, 2, 3, 4}, kLz77, 0, 0)})}));
  const Bytes good = w.File(blocks);
  ASSERT_NO_THROW(PspReader().Read(good, {}));
  auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // Skips the 36-byte file header, the 10-byte block header and the 4-byte chunk size. The version
  // is fixed at 5 here, since version 3 would shift all of this.
  const std::size_t attributes = 36 + 10 + 4;  // fields of the image block
  Bytes noLayers = w.File(w.Attributes(2, 2, kNone, 24));
  Bytes noPalette = w.File(w.Attributes(1, 1, kNone, 8));
  Append(noPalette, w.LayerBank({w.Layer(0, 0, 1, 1, 255, {w.Channel({0}, kNone, 0, 0)})}));
  // One sample is stored for a layer of 16 pixels. The channel's own lengths agree with each
  // other, so the fault shows only against the layer's size.
  Bytes shortChannel = w.File(w.Attributes(4, 4, kNone, 8, true));
  Append(shortChannel, w.LayerBank({w.Layer(0, 0, 4, 4, 255, {w.Channel({1}, kNone, 0, 0)})}));
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"signature", with(0, {'p'})},
      {"version 2", with(32, {2, 0})},
      {"block signature", with(36, {'~', 'B', 'X'})},
      {"zero width", with(attributes, {0, 0, 0, 0})},
      {"too tall", with(attributes + 4, {0, 0, 1, 0})},
      {"unknown compression", with(attributes + 17, {3, 0})},
      {"16-bit depth", with(attributes + 19, {16, 0})},
      {"no layers", noLayers},
      {"palette picture without palette", noPalette},
      {"channel smaller than its layer", shortChannel},
  };
  for (const auto& c : cases) EXPECT_THROW(PspReader().Read(c.file, {}), PictureError) << c.name;
  // Blocks can end at a cut, so some prefixes hold complete attributes but no complete layer.
  // Those must be refused too.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(PspReader().Read(Bytes(good.begin(), good.begin() + n), {}), PictureError)
        << "cut at " << n;
}

}  // namespace
}  // namespace velmora
