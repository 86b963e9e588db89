#include "collections/thumbnail_cache.h"

#include <gtest/gtest.h>

#include "base/text_lines.h"
#include "collections/collection_database.h"
#include "collections/collection_management.h"
#include "collections/name_hash.h"
#include "core/image_list.h"
#include "imaging/bmp_reader.h"
#include "support/picture_fixtures.h"
#include "support/thumbnail_fixture.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

TEST(NameHashTest, KnownValues) {
  EXPECT_EQ(NameHash(""), "0");
  EXPECT_EQ(NameHash("abc"), "10361");
  EXPECT_EQ(NameHash("My Wallpaper Collection"), "57183");
  EXPECT_EQ(NameHash("\xFF"), "122");  // bytes count as unsigned
  // Only the last five bytes and their positions count.
  EXPECT_EQ(NameHash("xxxxx-Beach"), NameHash("yyyyy-Beach"));
}

std::uint32_t CellColour(const TImageList& images, int k) {
  const std::uint8_t* p = images.Image(k).Pixel(30, 20);
  return (p[2] << 16) | (p[1] << 8) | p[0];
}

class ThumbnailCacheTest : public ::testing::Test, public ThumbnailFixture {
 protected:
  static constexpr const char* kNames = "C:\\Velmora\\57183.thumb";
  static constexpr const char* kImages = "C:\\Velmora\\57183.thumbmp";

  // The database of `f` holding the default collection of `pictures`.
  static void PutDatabase(ThumbnailFixture& f, const Lines& pictures) {
    Lines lines{"*My Wallpaper Collection", ":enddir"};
    lines.insert(lines.end(), pictures.begin(), pictures.end());
    lines.push_back(":endcol");
    f.fake.files.Put(kDatabase, JoinLines(lines));
  }
  // Shows the first collection of `f`'s database, as the start does.
  static void Start(ThumbnailFixture& f) {
    LoadCollectionDatabase(f.state);
    f.state.Combo.SetItemIndex(0);
    f.state.CurCollectionName = f.state.Combo.Text();
    LocateCollection(f.state);
    LoadCollection(f.state);
  }
  void PutDatabase(const Lines& pictures) { PutDatabase(*this, pictures); }
  void Start() { Start(*this); }
  // An image file of `colours.size()` cells, `columns` to a row, as another writer might lay it.
  static std::string Sheet(const std::vector<std::uint32_t>& colours, int columns, int extraW = 0,
                           int extraH = 0) {
    const int rows = (static_cast<int>(colours.size()) + columns - 1) / columns;
    const int w = columns * 72 + extraW, h = rows * 54 + extraH;
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    for (std::size_t k = 0; k < colours.size(); ++k)
      for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 72; ++x)
          px[(k / columns * 54 + y) * w + k % columns * 72 + x] = colours[k];
    fixtures::BmpSpec spec;
    spec.width = w;
    spec.height = h;
    spec.pixels = fixtures::BmpRows(w, 24, px, true);
    return fixtures::BmpFile(spec);
  }
};

TEST_F(ThumbnailCacheTest, TheDefaultCollectionsFilesAreNamedByItsHash) {
  const ThumbCacheFiles files = ThumbCachePaths("C:\\Velmora\\", "My Wallpaper Collection");
  EXPECT_EQ(files.names, kNames);
  EXPECT_EQ(files.images, kImages);
}

TEST_F(ThumbnailCacheTest, SaveAndLoadRoundTrip) {
  Lines pictures;
  for (int i = 0; i < 20; ++i) {
    pictures.push_back("C:\\p\\" + std::to_string(i) + ".bmp");
    PutPicture(pictures.back(), 40, 30, 0x010101u * (i + 1));
  }
  PutDatabase(pictures);
  Start();
  EXPECT_EQ(state.PendingThumbs.Count(), 20);
  for (int i = 0; i < 20; ++i) queue.Timer2Timer();
  ASSERT_EQ(state.ImageList.Count(), 20);
  StoreCollection(state);
  EXPECT_EQ(state.ImageList.Count(), 0);
  EXPECT_TRUE(state.ThumbFiles.Empty());
  ASSERT_TRUE(fake.files.Has(kNames));
  EXPECT_EQ(SplitLines(fake.files.Get(kNames)), pictures);
  // 20 cells at 16 to a row: 1152 by 108.
  const std::string sheet = fake.files.Get(kImages);
  const DecodedPicture read = BmpReader().Read(fixtures::Bytes(sheet), {});
  EXPECT_EQ(read.width, 1152u);
  EXPECT_EQ(read.height, 108u);

  // The next load makes nothing: every picture has its cached image.
  const int writes = fake.files.writes;
  LocateCollection(state);
  LoadCollection(state);
  EXPECT_TRUE(state.PendingThumbs.Empty());
  ASSERT_EQ(state.ImageList.Count(), 20);
  EXPECT_TRUE(state.ImageList.Attached());
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(state.ListView1.Item(i).imageIndex, i);
    EXPECT_EQ(CellColour(state.ImageList, i), 0x010101u * (i + 1)) << i;
  }
  EXPECT_FALSE(state.ThumbsDirty);
  // Left without a new thumbnail: nothing is written.
  StoreCollection(state);
  EXPECT_EQ(fake.files.writes, writes);
}

TEST_F(ThumbnailCacheTest, LoadTakesAnyCellsPerRowAndIgnoresPartialCells) {
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg"});
  fake.files.Put(kNames, JoinLines({"C:\\d.jpg", "C:\\A.JPG", "C:\\b.jpg", "C:\\gone.jpg"}));
  fake.files.Put(kImages, Sheet({0x111111, 0x222222, 0x333333, 0x444444, 0x555555}, 3, 50, 20));
  int pumps = fake.pump.calls;
  Start();
  pumps = fake.pump.calls - pumps;
  ASSERT_EQ(state.ImageList.Count(), 4);
  EXPECT_EQ(pumps, 1);  // before the first cell
  EXPECT_EQ(CellColour(state.ImageList, 3), 0x444444u);
  EXPECT_EQ(state.ListView1.Item(3).imageIndex, 0);   // d.jpg
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, -1);  // listed as A.JPG: not exact
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 2);
  EXPECT_EQ(state.PendingThumbs.Lines(), Lines{"C:\\c.jpg"});  // a.jpg matches without case
}

TEST_F(ThumbnailCacheTest, LinesWithoutCellsAreDroppedAndQueuedAgain) {
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"});
  fake.files.Put(kNames, JoinLines({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"}));
  fake.files.Put(kImages, Sheet({0x111111}, 1));
  Start();
  EXPECT_EQ(state.ImageList.Count(), 1);
  EXPECT_EQ(state.ThumbFiles.Lines(), Lines{"C:\\a.jpg"});
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, -1);
  EXPECT_EQ(state.PendingThumbs.Lines(), (Lines{"C:\\b.jpg", "C:\\c.jpg"}));
}

// Found by fuzzing the image file: the picture was neither shown with a thumbnail nor queued.
TEST_F(ThumbnailCacheTest, ACaseVariantLineWithoutACellIsQueuedAgain) {
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg", "C:\\\xE9t\xE9.jpg"});
  fake.files.Put(kImages, Sheet({0x111111}, 1));
  fake.files.Put(kNames, JoinLines({"C:\\b.jpg", "C:\\A.JPG", "C:\\\xC9T\xC9.JPG"}));
  Start();
  EXPECT_EQ(state.ThumbFiles.Lines(), Lines{"C:\\b.jpg"});
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 0);
  EXPECT_EQ(state.PendingThumbs.Lines(), (Lines{"C:\\a.jpg", "C:\\\xE9t\xE9.jpg"}));
}

TEST_F(ThumbnailCacheTest, AMissingOrDamagedFileIsAMissingCache) {
  struct Case {
    const char* name;
    bool names, images;
    std::string imageBytes;
    bool unreadable;
  };
  std::string hugeRle = Sheet({0x111111}, 1);
  // Declares 60000 by 60000 RLE8 pixels in a few bytes.
  hugeRle.replace(18, 8, fixtures::Le(60000, 4) + fixtures::Le(60000, 4));
  std::string zeroCells = Sheet({0x111111}, 1);
  zeroCells.replace(18, 4, fixtures::Le(71, 4));
  std::string truncated = Sheet({0x111111, 0x222222}, 2);
  truncated.resize(truncated.size() / 2);
  std::string pixelsPastTheEnd = Sheet({0x111111}, 1);
  pixelsPastTheEnd.replace(10, 4, fixtures::Le(0x7FFFFF00, 4));
  const Case cases[] = {
      {"name file missing", false, true, Sheet({0x111111}, 1), false},
      {"image file missing", true, false, "", false},
      {"image file unreadable", true, true, Sheet({0x111111}, 1), true},
      {"not a bitmap", true, true, "GIF89a", false},
      {"truncated", true, true, truncated, false},
      {"huge declared size", true, true, hugeRle, false},
      {"zero cells", true, true, zeroCells, false},
      {"pixels past the end", true, true, pixelsPastTheEnd, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThumbnailFixture f;
    PutDatabase(f, {"C:\\a.jpg", "C:\\b.jpg"});
    if (c.names) f.fake.files.Put(kNames, JoinLines({"C:\\a.jpg", "C:\\b.jpg"}));
    if (c.images) f.fake.files.Put(kImages, c.imageBytes);
    if (c.unreadable) f.fake.files.failRead.insert(FakeFileSystem::Fold(kImages));
    Start(f);
    EXPECT_EQ(f.state.ListView1.Count(), 2);
    EXPECT_EQ(f.state.ImageList.Count(), 0);
    EXPECT_TRUE(f.state.ImageList.Attached());
    EXPECT_TRUE(f.state.ThumbFiles.Empty());
    EXPECT_EQ(f.state.PendingThumbs.Lines(), (Lines{"C:\\a.jpg", "C:\\b.jpg"}));
    EXPECT_TRUE(f.view.timers[MainTimer::Timer2]);
  }
}

TEST_F(ThumbnailCacheTest, AFailedCacheWriteStillWritesTheCollectionBack) {
  PutPicture("C:\\a.bmp");
  PutDatabase({"C:\\a.bmp"});
  Start();
  queue.Timer2Timer();
  fake.files.failWrite.insert(FakeFileSystem::Fold(std::string(kNames) + ".tmp"));
  fake.files.failWrite.insert(FakeFileSystem::Fold(std::string(kImages) + ".tmp"));
  state.ListView1.Add({"b.bmp", "C:\\b.bmp", -1, false});
  StoreCollection(state);
  SaveCollectionDatabase(state);
  EXPECT_FALSE(fake.files.Has(kNames));
  EXPECT_EQ(SplitLines(fake.files.Get(kDatabase)),
            (Lines{"*My Wallpaper Collection", ":enddir", "C:\\a.bmp", "C:\\b.bmp", ":endcol"}));
}

TEST_F(ThumbnailCacheTest, ThumbnailsAllDroppedWritesOnlyTheNameFile) {
  PutDatabase({"C:\\a.bmp"});
  fake.files.Put(kImages, Sheet({0x111111}, 1));
  Start();
  state.ThumbsDirty = true;  // made, then thrown away again
  StoreCollection(state);
  EXPECT_EQ(fake.files.Get(kNames), "");
  EXPECT_EQ(fake.files.Get(kImages), Sheet({0x111111}, 1));
}

// A pixel of cell k that differs along both axes, so a flipped or shifted cell shows.
std::uint32_t Pattern(int k, int x, int y) {
  return std::uint32_t(k & 0xFF) << 16 | std::uint32_t(x * 3 + k / 1024) << 8 |
         std::uint32_t(y * 4 + (k / 256) % 4);
}

TEST_F(ThumbnailCacheTest, EveryLayoutOfTheImageFileGivesTheSameCells) {
  constexpr int kCells = 1100;  // more than one sheet of rows in each layout
  Lines pictures;
  TImageList written;
  std::vector<std::uint8_t> cell(72 * 54 * 4);
  for (int k = 0; k < kCells; ++k) {
    pictures.push_back("C:\\p\\" + std::to_string(k) + ".jpg");
    for (int y = 0; y < 54; ++y)
      for (int x = 0; x < 72; ++x) {
        const std::uint32_t v = Pattern(k, x, y);
        std::uint8_t* px = cell.data() + (y * 72 + x) * 4;
        px[0] = v & 0xFF;
        px[1] = (v >> 8) & 0xFF;
        px[2] = v >> 16;
      }
    written.Add(cell.data(), 72 * 4);
  }
  // As another writer might lay them out: `columns` to a row, any depth and row order.
  const auto other = [&](int columns, int bits, bool bottomUp, int extraW) {
    const int rows = (kCells + columns - 1) / columns;
    const int w = columns * 72 + extraW, h = rows * 54;
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    for (int k = 0; k < kCells; ++k)
      for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 72; ++x)
          px[std::size_t(k / columns * 54 + y) * w + k % columns * 72 + x] = Pattern(k, x, y);
    fixtures::BmpSpec spec;
    spec.width = w;
    spec.height = bottomUp ? h : -h;
    spec.bits = bits;
    spec.pixels = fixtures::BmpRows(w, bits, px, bottomUp);
    return fixtures::BmpFile(spec);
  };
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"as we write it", EncodeThumbImageFile(written)},
      {"top-down", other(16, 24, false, 0)},
      {"32 bits, 5 to a row", other(5, 32, true, 0)},
      {"partial cells at the edge", other(7, 24, true, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThumbnailFixture f;
    PutDatabase(f, pictures);
    f.fake.files.Put(kNames, JoinLines(pictures));
    f.fake.files.Put(kImages, c.file);
    Start(f);
    ASSERT_EQ(f.state.ImageList.Count(), kCells);
    int wrong = 0;
    for (int k = 0; k < kCells; ++k)
      for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 72; ++x) {
          const std::uint8_t* p = f.state.ImageList.Image(k).Pixel(x, y);
          wrong += ((p[2] << 16) | (p[1] << 8) | p[0]) != static_cast<int>(Pattern(k, x, y));
        }
    EXPECT_EQ(wrong, 0);
    // Saved again unchanged, the file is what we write.
    f.state.ThumbsDirty = true;
    StoreCollection(f.state);
    EXPECT_EQ(f.fake.files.Get(kImages), cases[0].file);
  }
}

TEST_F(ThumbnailCacheTest, ASwitchBetweenCollectionsOfOneSizeShowsEachOnesOwnCells) {
  const auto put = [&](const std::string& name, std::uint8_t value) {
    Lines pictures;
    TImageList written;
    const std::vector<std::uint8_t> cell(72 * 54 * 4, value);
    for (int k = 0; k < 1500; ++k) {
      pictures.push_back("C:\\" + name + "\\" + std::to_string(k) + ".jpg");
      written.Add(cell.data(), 72 * 4);
    }
    fake.files.Put(ThumbCacheNamePath("C:\\Velmora\\", name), JoinLines(pictures));
    fake.files.Put(ThumbCacheImagePath("C:\\Velmora\\", name), EncodeThumbImageFile(written));
    return pictures;
  };
  const Lines a = put("A", 0x0A), b = put("B", 0x0B);
  Lines lines{"*A", ":enddir"};
  lines.insert(lines.end(), a.begin(), a.end());
  lines.insert(lines.end(), {":endcol", "*B", ":enddir"});
  lines.insert(lines.end(), b.begin(), b.end());
  lines.push_back(":endcol");
  fake.files.Put(kDatabase, JoinLines(lines));
  Start();
  for (const int shown : {1, 0, 1}) {
    state.Combo.SetItemIndex(shown);
    ComboSelect(state);
    ASSERT_EQ(state.ImageList.Count(), 1500);
    int wrong = 0;
    for (int k = 0; k < 1500; ++k)
      for (int y = 0; y < 54; ++y) wrong += state.ImageList.Image(k).Pixel(71, y)[1] != 10 + shown;
    EXPECT_EQ(wrong, 0) << shown;
  }
}

TEST_F(ThumbnailCacheTest, PendingMessagesRunBeforeTheFirstCellAndEvery256th) {
  Lines pictures;
  TImageList written;
  const std::vector<std::uint8_t> cell(72 * 54 * 4, 0x40);
  for (int k = 0; k < 600; ++k) {
    pictures.push_back("C:\\p\\" + std::to_string(k) + ".jpg");
    written.Add(cell.data(), 72 * 4);
  }
  PutDatabase(pictures);
  fake.files.Put(kNames, JoinLines(pictures));
  fake.files.Put(kImages, EncodeThumbImageFile(written));
  int pumps = fake.pump.calls;
  Start();
  EXPECT_EQ(fake.pump.calls - pumps, 3);
  EXPECT_EQ(state.ImageList.Count(), 600);

  // A close inside the second pump: the load stops there and attaches nothing.
  state.ImageList.Clear();
  int seen = -1, calls = 0;
  fake.calls.inside = [&](const std::string& call) {
    if (call == "MessagePump::ProcessPendingMessages" && ++calls == 2) {
      seen = state.ImageList.Count();
      state.Closing = true;
    }
  };
  LoadThumbImages(state);
  fake.calls.inside = nullptr;
  EXPECT_EQ(seen, 256);
  EXPECT_EQ(state.ImageList.Count(), 256);
  EXPECT_FALSE(state.ImageList.Attached());
}

TEST_F(ThumbnailCacheTest, ACellIsTriedThreeTimesThenItAndTheRestCountAsMissing) {
  const struct {
    int refused;
    int images;
  } cases[] = {{2, 3}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    ThumbnailFixture f;
    const Lines pictures{"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"};
    PutDatabase(f, pictures);
    f.fake.files.Put(kNames, JoinLines(pictures));
    f.fake.files.Put(kImages, Sheet({0x111111, 0x222222, 0x333333}, 16));
    f.state.ImageList.refuseAdds = c.refused;
    Start(f);
    EXPECT_EQ(f.state.ImageList.Count(), c.images);
    EXPECT_EQ(f.state.ThumbFiles.Count(), c.images);
    EXPECT_EQ(f.state.PendingThumbs.Count(), 3 - c.images);
  }
}

TEST_F(ThumbnailCacheTest, ExitDuringTheImageLoadLeavesWhatItFreed) {
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg"});
  fake.files.Put(kNames, JoinLines({"C:\\a.jpg", "C:\\b.jpg"}));
  fake.files.Put(kImages, Sheet({0x111111, 0x222222}, 2));
  fake.pump.pending.push_back([&] {
    state.Closing = true;
    state.ThumbFiles.Clear();
  });
  Start();
  EXPECT_EQ(state.ImageList.Count(), 0);
}

}  // namespace
}  // namespace velmora
