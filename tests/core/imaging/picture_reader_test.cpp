// The reader contract from the caller's side: what Inspect promises, the limits and the budget
// applied before Decode runs, the pixels Decode is handed, and what a reader is given to read.
#include "imaging/picture_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>

#include "imaging/bmp_reader.h"
#include "imaging/codec_readers.h"
#include "imaging/pnm_reader.h"
#include "imaging/tga_reader.h"
#include "support/picture_fixtures.h"

namespace velmora {
namespace {

using namespace fixtures;

// A reader that lays out what it is told and runs a scripted decode.
class ScriptedReader final : public PictureReader {
 public:
  // Set by the test before Read; Inspect hands it back unchanged, whatever the input or the draw
  // size.
  PictureLayout layout;
  bool streams = false;
  // Does nothing by default, so a test that checks limits alone need not supply one.
  std::function<void(const PictureInput&, PictureCanvas&)> decode = [](auto&, auto&) {};
  int decodes = 0;

  bool Streams() const override { return streams; }
  PictureLayout Inspect(const PictureInput&, const DrawSizeFn&) const override { return layout; }
  void Decode(const PictureInput& input, const PictureLayout&, PictureCanvas& canvas,
              ProgressSteps&) const override {
    // Decode is const in the interface, so the count is written through a cast. That is defined as
    // long as the reader object itself is not const, as in the tests here.
    ++const_cast<ScriptedReader*>(this)->decodes;
    decode(input, canvas);
  }
};

// The bytes as an open file that is not in memory.
class FileLikeSource final : public ByteSource {
 public:
  explicit FileLikeSource(const std::string& bytes)
      : bytes_({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) {}
  std::uint64_t Size() const override { return bytes_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) override {
    return bytes_.ReadAt(offset, out, count);
  }

 private:
  MemoryByteSource bytes_;
};

// Sets the decode memory budget for one scope. The budget is shared by the whole process, so it
// must be put back even when an assertion leaves the test early.
class BudgetScope {
 public:
  explicit BudgetScope(std::uint64_t bytes) { SetDecodeMemoryBudget(bytes); }
  ~BudgetScope() { SetDecodeMemoryBudget(saved_); }

 private:
  // The initialiser runs before the constructor's body, so this holds the budget from before the
  // change.
  std::uint64_t saved_ = DecodeMemoryBudget();
};

// A picture of 100 by 100 takes 100 * 100 * 4 = 40000 bytes, so a budget of 39999 is one byte
// short and 40000 just fits. Claimed whole, the short budget fails before Decode runs. Claimed by
// rows, Decode runs first, and since the script asks for no rows the failure comes after it
// returns.
TEST(ReaderContract, LimitsAndBudgetAreAppliedBeforeTheDecodeRuns) {
  constexpr std::uint64_t kBig = kDefaultDecodeMemoryBudget;
  struct Case {
    const char* name;
    PictureSize size;
    PixelClaim claim;
    std::uint64_t budget;
    bool decodes;
    const char* why;  // null: read
  } cases[] = {
      {"a side over the limit", {65536, 1}, PixelClaim::Whole, kBig, false, "side over"},
      {"no pixels", {0, 3}, PixelClaim::RowsTopDown, kBig, false, "no pixels"},
      {"more than the budget gives", {100, 100}, PixelClaim::Whole, 39999, false, "decode memory"},
      {"rows beyond the budget, claimed as they come",
       {100, 100},
       PixelClaim::RowsTopDown,
       39999,
       true,
       "decode memory"},
      {"within the budget", {100, 100}, PixelClaim::Whole, 40000, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BudgetScope budget(c.budget);
    ScriptedReader reader;
    reader.layout.size = c.size;
    reader.layout.claim = c.claim;
    std::uint64_t heldAtDecode = 0;
    // Samples the memory in use from inside the decode, the one moment that tells an early claim
    // from a late one.
    reader.decode = [&](const PictureInput&, PictureCanvas&) {
      heldAtDecode = DecodeMemoryInUse();
    };
    try {
      reader.Read({}, nullptr);
      // Reached only when Read returned, which is right only for a case with no expected error.
      EXPECT_EQ(c.why, nullptr) << "read";
    } catch (const PictureError& e) {
      // Stops here for an unexpected error, because the search below cannot take a null text.
      ASSERT_NE(c.why, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
    EXPECT_EQ(reader.decodes, c.decodes ? 1 : 0);
    if (c.decodes) {
      // The whole claim is already held when Decode starts; a claim by rows holds nothing until a
      // row is asked for.
      EXPECT_EQ(heldAtDecode, c.claim == PixelClaim::Whole ? 40000u : 0u);
    }
    // The result of Read was dropped or never made, so nothing may stay claimed in either case.
    EXPECT_EQ(DecodeMemoryInUse(), 0u);
  }
}

// With blankColour 255 and blankAlpha 0, a blank pixel is the bytes FF FF FF 00, in the order
// blue, green, red, alpha.
TEST(ReaderContract, TheDecodeWritesIntoBlankPixelsOfTheLayout) {
  ScriptedReader reader;
  reader.layout.size = {3, 2};
  reader.layout.sourceBitsPerPixel = 8;
  reader.layout.alphaFromSource = true;
  reader.layout.blankColour = 255;
  reader.layout.blankAlpha = 0;
  std::string seen;
  reader.decode = [&](const PictureInput&, PictureCanvas& canvas) {
    // Copies the 3 * 2 * 4 = 24 bytes before the write below, so the comparison sees the pixels as
    // Decode received them.
    seen.assign(reinterpret_cast<const char*>(canvas.Pixels()), 24);
    canvas.Pixels()[0] = 7;
  };
  const DecodedPicture p = reader.Read({}, nullptr);
  std::string blank;
  // The length is given because the literal ends in a zero byte that would otherwise be dropped.
  for (int i = 0; i < 6; ++i) blank += std::string("\xFF\xFF\xFF\x00", 4);
  EXPECT_EQ(seen, blank);
  EXPECT_EQ(p.width, 3u);
  EXPECT_EQ(p.height, 2u);
  EXPECT_EQ(p.sourceBitsPerPixel, 8);
  EXPECT_TRUE(p.alphaFromSource);
  EXPECT_EQ(p.bgra[0], 7);
  ASSERT_TRUE(p.memory);
  // The finished picture carries its own claim, here the full 24 bytes, so its pixels still count
  // against the budget after Read has returned.
  EXPECT_EQ(p.memory->Held(), 24u);
}

TEST(ReaderContract, RowsAreClaimedAsTheyArriveAndEndTopDown) {
  ScriptedReader reader;
  reader.layout.size = {1, 40};
  reader.layout.claim = PixelClaim::RowsBottomUp;
  {
    std::vector<std::uint64_t> held;
    // Captures held by reference, so the script must be replaced before the reader is used outside
    // this block, as it is below.
    reader.decode = [&](const PictureInput&, PictureCanvas& canvas) {
      for (std::uint32_t row = 0; row < 40; ++row) {
        canvas.Row(row)[0] = static_cast<std::uint8_t>(row);
        held.push_back(DecodeMemoryInUse());
      }
    };
    // The picture lives until the block ends. Its 160 bytes must be given back by then, or the
    // check for zero at the end of the test would count them.
    const DecodedPicture p = reader.Read({}, nullptr);
    // A row is 1 * 4 bytes, so the first request claims 16 rows, or 64 bytes. By the last row the
    // claim has grown to 40 rows, or 160 bytes.
    EXPECT_EQ(held.front(), 16u * 4) << "the first rows claim a block, not the picture";
    EXPECT_EQ(held.back(), 40u * 4);
    // Rows arrive from the bottom up and are turned round in the result: arrival 0 ends at y = 39
    // and arrival 39 at y = 0, hence 39 - y.
    for (std::uint32_t y = 0; y < 40; ++y) EXPECT_EQ(p.bgra[y * 4], 39 - y) << "row " << y;
  }

  // A decode that fails gives back what its rows held.
  reader.decode = [](const PictureInput&, PictureCanvas& canvas) {
    // Asking for row 20 makes the canvas claim memory, so there is something to give back when the
    // throw follows.
    canvas.Row(20);
    throw PictureError("rows give out");
  };
  EXPECT_THROW(reader.Read({}, nullptr), PictureError);
  EXPECT_EQ(DecodeMemoryInUse(), 0u);
}

TEST(ReaderContract, AReaderIsHandedTheWholeFileUnlessItStreams) {
  const std::string file = "picture bytes";
  for (const bool streams : {false, true}) {
    SCOPED_TRACE(streams ? "streams" : "takes the whole file");
    ScriptedReader reader;
    reader.streams = streams;
    reader.layout.size = {1, 1};
    FileLikeSource source(file);
    reader.decode = [&](const PictureInput& input, PictureCanvas&) {
      // The two ways of input exclude each other: a streaming reader gets the source and empty
      // data, any other gets the file's bytes and a null source.
      EXPECT_EQ(input.source != nullptr, streams);
      EXPECT_EQ(std::string(input.data.begin(), input.data.end()), streams ? "" : file);
    };
    reader.ReadFrom(source, nullptr, nullptr);
    // The expectations above sit inside the script, so the test would pass without checking them
    // if Decode never ran.
    EXPECT_EQ(reader.decodes, 1);
  }
}

// Inspect reads the headers alone: the size and depth the decode then gives, and no pixels.
TEST(ReaderContract, InspectTellsTheDecodedSizeAndClaimsNothing) {
  // An 18-byte Targa header and its pixels: uncompressed true colour, 3 by 2, 24 bits, rows from
  // the top. The pixels take 3 * 2 * 3 = 18 bytes.
  const std::string tga = std::string("\0\0\x02", 3) + std::string(9, '\0') + Le(3, 2) + Le(2, 2) +
                          std::string("\x18\x20", 2) + std::string(18, '\x40');
  // Each file is complete, since the same bytes go through Inspect and then Read. The bitmap's 24
  // bytes are 3 rows of 2 * 3 = 6 bytes, each padded to 8.
  struct Case {
    const char* name;
    const PictureReader& reader;
    std::string file;
    PictureSize size;
    int bits;
  } cases[] = {
      {"PGM", PnmReader(), "P5 3 2 255\n" + std::string(6, '\x10'), {3, 2}, 8},
      {"bitmap",
       BmpReader(),
       BmpFile({.width = 2, .height = 3, .bits = 24, .pixels = std::string(24, '\x20')}),
       {2, 3},
       24},
      {"Targa", TargaReader(), tga, {3, 2}, 24},
      {"PNG",
       PngReader(),
       PngFile(4, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(4, 9)),
       {4, 1},
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = Bytes(c.file);
    const PictureLayout layout = c.reader.Inspect({.data = bytes}, nullptr);
    EXPECT_EQ(layout.size, c.size);
    // Checked before Read, whose picture holds memory of its own.
    EXPECT_EQ(DecodeMemoryInUse(), 0u);
    const DecodedPicture p = c.reader.Read(bytes, nullptr);
    EXPECT_EQ((PictureSize{p.width, p.height}), c.size);
    EXPECT_EQ(p.sourceBitsPerPixel, c.bits);
  }
}

// The codec readers size their decode at Inspect, a scaled decode's rounding included, and claim
// nothing there; the decode fills exactly that, turned upright after.
TEST(PictureReader, CodecInspectGivesTheSizeTheDecodeWrites) {
  // Both sides are one more than a multiple of 8, so rounding up and rounding down give different
  // sizes at 1/8.
  const std::string jpeg = JpegFile(33, 17, 3, std::vector<std::uint8_t>(33 * 17 * 3, 90));
  const std::string tiff = TiffFile(33, 17, 3, 8, 2, std::vector<std::uint8_t>(33 * 17 * 3, 90));
  // Asks for 4 by 2 whatever the stored size. At 1/8 the sides are 33 / 8 = 4.125 and 17 / 8 =
  // 2.125, rounded up to 5 by 3.
  const DrawSizeFn eighth = [](PictureSize) { return PictureSize{4, 2}; };
  struct Case {
    const char* name;
    const PictureReader& reader;
    std::string file;
    DrawSizeFn drawSize;
    // Inspect reports the size as stored, the read gives the upright one. They differ only for the
    // quarter turn, where 33 by 17 becomes 17 by 33.
    PictureSize stored, upright;
  } cases[] = {
      {"JPEG", JpegReader(), jpeg, nullptr, {33, 17}, {33, 17}},
      {"JPEG at 1/8", JpegReader(), jpeg, eighth, {5, 3}, {5, 3}},
      {"JPEG a quarter turned",
       JpegReader(),
       WithExifOrientation(jpeg, 6),
       nullptr,
       {33, 17},
       {17, 33}},
      {"TIFF", TiffReader(), tiff, nullptr, {33, 17}, {33, 17}},
      {"TIFF at 1/8", TiffReader(), tiff, eighth, {5, 3}, {5, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = Bytes(c.file);
    {
      const PictureLayout layout = c.reader.Inspect({.data = bytes}, c.drawSize);
      EXPECT_EQ(layout.size, c.stored);
      EXPECT_NE(layout.claim, PixelClaim::Adopted);
      EXPECT_EQ(DecodeMemoryInUse(), 0u);
    }
    // Takes the same size function as Inspect did; with another one the two could settle on
    // different scales.
    const DecodedPicture p = c.reader.ReadForSize(bytes, nullptr, c.drawSize);
    EXPECT_EQ((PictureSize{p.width, p.height}), c.upright);
    // Rows follow each other without padding: 5 by 3 takes exactly 60 bytes.
    EXPECT_EQ(p.bgra.size(), std::size_t{p.width} * p.height * 4);
  }
}

}  // namespace
}  // namespace velmora
