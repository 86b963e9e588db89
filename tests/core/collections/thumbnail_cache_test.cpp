/*
 * Exercises the thumbnail cache, a pair of files in which line k of a text file names the picture
 * whose 72 by 54 thumbnail is cell k of a bitmap. The tests plant a database and such a pair in a
 * fake file system, load the first collection, and compare the image list, the entries' image
 * indexes and the queue of thumbnails still to make. Storing the collection writes the pair back
 * when thumbnails are marked dirty and frees the loaded ones, so a second load shows what was
 * written. Further tests damage, reorder, oversize or interrupt the files and check that no entry
 * gets another picture's cell.
 */
#include "collections/thumbnail_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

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

// Reads one pixel well inside the cell. The bytes lie in blue, green, red order and are put
// together as 0xRRGGBB, so the result compares directly with the colours the tests paint with.
std::uint32_t CellColour(const TImageList& images, int k) {
  const std::uint8_t* p = images.Image(k).Pixel(30, 20);
  return (p[2] << 16) | (p[1] << 8) | p[0];
}

// The static helpers take the fixture as a parameter so that a test can run each of its cases on a
// fresh one; the overloads without it work on the test's own fixture.
class ThumbnailCacheTest : public ::testing::Test, public ThumbnailFixture {
 protected:
  // Both paths carry the hash of "My Wallpaper Collection", the name PutDatabase writes, so they
  // fit that collection alone; tests with other names compute their paths.
  static constexpr const char* kNames = "C:\\Velmora\\57183.thumb";
  static constexpr const char* kImages = "C:\\Velmora\\57183.thumbmp";

  // The database of `f` holding the default collection of `pictures`.
  static void PutDatabase(ThumbnailFixture& f, const Lines& pictures) {
    // A "*" line opens the collection, its picture paths stand between ":enddir" and ":endcol",
    // one to a line.
    Lines lines{"*My Wallpaper Collection", ":enddir"};
    lines.insert(lines.end(), pictures.begin(), pictures.end());
    lines.push_back(":endcol");
    f.fake.files.Put(kDatabase, JoinLines(lines));
  }
  // Shows the first collection of `f`'s database, as the start does.
  static void Start(ThumbnailFixture& f) {
    // The order matters: the database has to be loaded before the combo has a first item to
    // select, and the selected text becomes the current name before that collection is located and
    // loaded.
    LoadCollectionDatabase(f.collections);
    f.state.Combo.SetItemIndex(0);
    f.state.CurCollectionName = f.state.Combo.Text();
    LocateCollection(f.collections);
    LoadCollection(f.collections);
  }
  void PutDatabase(const Lines& pictures) { PutDatabase(*this, pictures); }
  void Start() { Start(*this); }
  // An image file of `colours.size()` cells, `columns` to a row, as another writer might lay it.
  static std::string Sheet(const std::vector<std::uint32_t>& colours, int columns, int extraW = 0,
                           int extraH = 0) {
    // Rounds up so that a partly filled last row gets its space: 5 cells at 3 to a row give (5 +
    // 2) / 3 = 2 rows.
    const int rows = (static_cast<int>(colours.size()) + columns - 1) / columns;
    const int w = columns * 72 + extraW, h = rows * 54 + extraH;
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    // Cell k starts at column k % columns and row k / columns. With 3 to a row, cell 4 has its top
    // left corner at x = 72, y = 54. Pixels outside the cells stay black.
    for (std::size_t k = 0; k < colours.size(); ++k)
      for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 72; ++x)
          px[(k / columns * 54 + y) * w + k % columns * 72 + x] = colours[k];
    fixtures::BmpSpec spec;
    spec.width = w;
    spec.height = h;
    // The last argument asks for bottom-up rows, which is what the positive height in the header
    // declares.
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
    // Each picture gets its own grey, from 0x010101 to 0x141414, so that a cell loaded into the
    // wrong place shows up in the colour check below.
    PutPicture(pictures.back(), 40, 30, 0x010101u * (i + 1));
  }
  PutDatabase(pictures);
  Start();
  EXPECT_EQ(state.PendingThumbs.Count(), 20);
  for (int i = 0; i < 20; ++i) queue.MakeNextThumbnails();
  ASSERT_EQ(state.ImageList.Count(), 20);
  StoreCollection(collections);
  // The store empties the image list and the name lines, so whatever the next load shows has to
  // come from the two files.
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
  // The database is still in memory, so locating and loading the collection is enough here.
  LocateCollection(collections);
  LoadCollection(collections);
  EXPECT_TRUE(state.PendingThumbs.Empty());
  ASSERT_EQ(state.ImageList.Count(), 20);
  EXPECT_TRUE(state.ImageList.Attached());
  for (int i = 0; i < 20; ++i) {
    // The names were stored in the order of the entries, so after the reload the image index
    // equals the entry's position.
    EXPECT_EQ(state.ListView1.Item(i).imageIndex, i);
    EXPECT_EQ(CellColour(state.ImageList, i), 0x010101u * (i + 1)) << i;
  }
  EXPECT_FALSE(state.ThumbsDirty);
  // Left without a new thumbnail: nothing is written.
  StoreCollection(collections);
  EXPECT_EQ(fake.files.writes, writes);
}

TEST_F(ThumbnailCacheTest, LoadTakesAnyCellsPerRowAndIgnoresPartialCells) {
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg"});
  // The sheet is 3 * 72 + 50 = 266 pixels wide and 2 * 54 + 20 = 128 high. Neither the 50 nor the
  // 20 spare pixels hold a whole cell, so counting cells by whole divisions must still find 3 to a
  // row.
  fake.files.Put(kImages, Sheet({0x111111, 0x222222, 0x333333, 0x444444, 0x555555}, 3, 50, 20));
  // Four lines meet five cells, so the fifth cell is left out. The line for gone.jpg keeps its
  // cell although the collection has no such entry, which is why four images are expected and not
  // three.
  fake.files.Put(kNames, JoinLines({"C:\\d.jpg", "C:\\A.JPG", "C:\\b.jpg", "C:\\gone.jpg"}));
  int pumps = fake.pump.calls;
  Start();
  pumps = fake.pump.calls - pumps;
  ASSERT_EQ(state.ImageList.Count(), 4);
  EXPECT_EQ(pumps, 1);  // before the first cell
  // Cell 3 is the first one of the second row, so its colour is right only if the load breaks the
  // rows after three cells.
  EXPECT_EQ(CellColour(state.ImageList, 3), 0x444444u);
  EXPECT_EQ(state.ListView1.Item(3).imageIndex, 0);   // d.jpg
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, -1);  // listed as A.JPG: not exact
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 2);
  EXPECT_EQ(state.PendingThumbs.Lines(), Lines{"C:\\c.jpg"});  // a.jpg matches without case
}

TEST_F(ThumbnailCacheTest, LinesWithoutCellsAreDroppedAndQueuedAgain) {
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"});
  // One cell for three lines: the lines past the cell must go, because a line kept without a cell
  // would make its picture look cached and keep it out of the queue.
  fake.files.Put(kImages, Sheet({0x111111}, 1));
  fake.files.Put(kNames, JoinLines({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"}));
  Start();
  EXPECT_EQ(state.ImageList.Count(), 1);
  EXPECT_EQ(state.ThumbFiles.Lines(), Lines{"C:\\a.jpg"});
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 0);
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, -1);
  EXPECT_EQ(state.PendingThumbs.Lines(), (Lines{"C:\\b.jpg", "C:\\c.jpg"}));
}

// Found by fuzzing the image file: the picture was neither shown with a thumbnail nor queued.
TEST_F(ThumbnailCacheTest, ACaseVariantLineWithoutACellIsQueuedAgain) {
  // The bytes E9 and C9 are the small and capital form of one accented letter in Windows-1252, so
  // the comparison without case is tried beyond ASCII too.
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg", "C:\\\xE9t\xE9.jpg"});
  fake.files.Put(kImages, Sheet({0x111111}, 1));
  fake.files.Put(kNames, JoinLines({"C:\\b.jpg", "C:\\A.JPG", "C:\\\xC9T\xC9.JPG"}));
  Start();
  // The single cell goes to the first line, b.jpg. The two case variants behind it are dropped,
  // and their entries must be queued even though a variant of each name stood in the file.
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
  // Width and height sit at bytes 18 to 25 of a bitmap file, four little-endian bytes each, so the
  // replacement below changes both at once.
  std::string hugeRle = Sheet({0x111111}, 1);
  // Declares 60000 by 60000 RLE8 pixels in a few bytes.
  hugeRle.replace(18, 8, fixtures::Le(60000, 4) + fixtures::Le(60000, 4));
  std::string zeroCells = Sheet({0x111111}, 1);
  // A width of 71 is one pixel short of a cell, so not a single whole column fits.
  zeroCells.replace(18, 4, fixtures::Le(71, 4));
  std::string truncated = Sheet({0x111111, 0x222222}, 2);
  // The header is at the front and survives the cut, still declaring two cells, while about half
  // of the pixel rows are gone.
  truncated.resize(truncated.size() / 2);
  std::string pixelsPastTheEnd = Sheet({0x111111}, 1);
  // Byte 10 holds the offset of the pixel data; this value points far beyond the end of the file.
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
    if (c.images) f.fake.files.Put(kImages, c.imageBytes);
    if (c.names) f.fake.files.Put(kNames, JoinLines({"C:\\a.jpg", "C:\\b.jpg"}));
    // The fake's failure sets are filled with folded paths, so a path has to go through Fold
    // before it is inserted.
    if (c.unreadable) f.fake.files.failRead.insert(FakeFileSystem::Fold(kImages));
    Start(f);
    EXPECT_EQ(f.state.ListView1.Count(), 2);
    EXPECT_EQ(f.state.ImageList.Count(), 0);
    // The list is attached even when it stays empty, unlike after a load that a close cuts short.
    EXPECT_TRUE(f.state.ImageList.Attached());
    EXPECT_TRUE(f.state.ThumbFiles.Empty());
    // Either file alone is worth nothing: without a usable partner the names are discarded and
    // both pictures are queued as if they had no cache.
    EXPECT_EQ(f.state.PendingThumbs.Lines(), (Lines{"C:\\a.jpg", "C:\\b.jpg"}));
    EXPECT_TRUE(f.view.timers[MainTimer::Timer2]);
  }
}

TEST_F(ThumbnailCacheTest, AFailedCacheWriteStillWritesTheCollectionBack) {
  PutPicture("C:\\a.bmp");
  PutDatabase({"C:\\a.bmp"});
  Start();
  queue.MakeNextThumbnails();
  // Cache files are written to a ".tmp" name first and then moved into place, so failing these two
  // paths stops the save before it reaches the real files.
  fake.files.failWrite.insert(FakeFileSystem::Fold(std::string(kNames) + ".tmp"));
  fake.files.failWrite.insert(FakeFileSystem::Fold(std::string(kImages) + ".tmp"));
  // This entry is not in the database file yet. Finding it there at the end shows that the failed
  // cache writes did not keep the changed list from being saved.
  state.ListView1.Add({"b.bmp", "C:\\b.bmp", -1, false});
  StoreCollection(collections);
  SaveCollectionDatabase(collections);
  EXPECT_FALSE(fake.files.Has(kNames));
  EXPECT_EQ(SplitLines(fake.files.Get(kDatabase)),
            (Lines{"*My Wallpaper Collection", ":enddir", "C:\\a.bmp", "C:\\b.bmp", ":endcol"}));
}

TEST_F(ThumbnailCacheTest, ThumbnailsAllDroppedWritesOnlyTheNameFile) {
  PutDatabase({"C:\\a.bmp"});
  // There is an image file but no name file, so the load takes no cell and the list stays empty.
  fake.files.Put(kImages, Sheet({0x111111}, 1));
  Start();
  // A dirty flag with an empty image list makes the store write an empty name file. With no cells
  // to put in a bitmap, the old image file stays as it was; the empty name list gives none of its
  // cells to an entry.
  state.ThumbsDirty = true;  // made, then thrown away again
  StoreCollection(collections);
  EXPECT_EQ(fake.files.Get(kNames), "");
  EXPECT_EQ(fake.files.Get(kImages), Sheet({0x111111}, 1));
}

// A pixel of cell k that differs along both axes, so a flipped or shifted cell shows.
std::uint32_t Pattern(int k, int x, int y) {
  // The steps leave room for the cell number's higher parts: x * 3 has space for 0 to 2 and y * 4
  // for 0 to 3, and the largest sums, 214 and 215 here, fit a byte. The first pixel of cell 1099
  // is 0x4B0100: 1099 & 0xFF is 75, 1099 / 1024 is 1 and (1099 / 256) % 4 is 0.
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
    // The 1100 cells take 69 rows at 16 to a row, 220 at 5 and 158 at 7.
    const int rows = (kCells + columns - 1) / columns;
    const int w = columns * 72 + extraW, h = rows * 54;
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    for (int k = 0; k < kCells; ++k)
      for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 72; ++x)
          px[std::size_t(k / columns * 54 + y) * w + k % columns * 72 + x] = Pattern(k, x, y);
    fixtures::BmpSpec spec;
    spec.width = w;
    // A negative height declares that the top row comes first. BmpRows gets the same flag, so the
    // header and the order of the rows agree.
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
  // Mapped where the file system maps it, read into sheets where it does not.
  for (const bool canMap : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (canMap ? ", mapped" : ", read"));
      ThumbnailFixture f;
      // Both ways of reading have to give the same pixels, so each layout runs once with mapping
      // allowed and once without.
      f.fake.files.canMap = canMap;
      PutDatabase(f, pictures);
      f.fake.files.Put(kImages, c.file);
      f.fake.files.Put(kNames, JoinLines(pictures));
      Start(f);
      ASSERT_EQ(f.state.ImageList.Count(), kCells);
      // Mismatches are counted and checked once, as one pass compares 1100 * 72 * 54 = 4,276,800
      // pixels and a failure message for each would bury the result.
      int wrong = 0;
      for (int k = 0; k < kCells; ++k)
        for (int y = 0; y < 54; ++y)
          for (int x = 0; x < 72; ++x) {
            const std::uint8_t* p = f.state.ImageList.Image(k).Pixel(x, y);
            wrong += ((p[2] << 16) | (p[1] << 8) | p[0]) != static_cast<int>(Pattern(k, x, y));
          }
      EXPECT_EQ(wrong, 0);
      // Rows the cells use as they lie are at least half used.
      EXPECT_LE(f.state.ImageList.SheetBytesInUse(), 2 * kCells * TImageList::kImageBytes);
      // Saved again unchanged, the file is what we write.
      f.state.ThumbsDirty = true;
      StoreCollection(f.collections);
      // Whatever layout was loaded, the save has to produce the file of the first case byte for
      // byte. The flag is set by hand because a load that drops nothing leaves nothing to write.
      EXPECT_EQ(f.fake.files.Get(kImages), cases[0].file);
    }
}

TEST_F(ThumbnailCacheTest, ASwitchBetweenCollectionsOfOneSizeShowsEachOnesOwnCells) {
  // Writes the cache pair of one collection, 1500 lines and as many cells with each byte set to
  // `value`. Equal counts are the point: cells left over from the other collection could not be
  // told by their number.
  const auto put = [&](const std::string& name, std::uint8_t value) {
    Lines pictures;
    TImageList written;
    const std::vector<std::uint8_t> cell(72 * 54 * 4, value);
    for (int k = 0; k < 1500; ++k) {
      pictures.push_back("C:\\" + name + "\\" + std::to_string(k) + ".jpg");
      written.Add(cell.data(), 72 * 4);
    }
    fake.files.Put(ThumbCacheImagePath("C:\\Velmora\\", name), EncodeThumbImageFile(written));
    fake.files.Put(ThumbCacheNamePath("C:\\Velmora\\", name), JoinLines(pictures));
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
  // The start shows collection 0, so each step of 1, 0, 1 switches away from the other collection.
  for (const int shown : {1, 0, 1}) {
    state.Combo.SetItemIndex(shown);
    ShowSelectedCollection(collections);
    ASSERT_EQ(state.ImageList.Count(), 1500);
    int wrong = 0;
    // A holds 0x0A = 10 and B holds 0x0B = 11, hence 10 + shown. The cells are of one colour, so a
    // single pixel in each row, here in the last column, is enough.
    for (int k = 0; k < 1500; ++k)
      for (int y = 0; y < 54; ++y) wrong += state.ImageList.Image(k).Pixel(71, y)[1] != 10 + shown;
    EXPECT_EQ(wrong, 0) << shown;
  }
}

// Windows refuses to replace, overwrite or delete a mapped file, and so does the fake.
TEST_F(ThumbnailCacheTest, TheMappedImageFileIsLetGoBeforeItIsReplacedOrDeleted) {
  const Lines cached{"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"};
  // The fourth picture has no line in the cache, so it is queued, and making its thumbnail is what
  // forces the later save to write.
  const Lines all{cached[0], cached[1], cached[2], "C:\\new.bmp"};
  const std::uint32_t colours[] = {0xAA0000, 0x00BB00, 0x0000CC, 0x123456};
  const auto start = [&](ThumbnailFixture& f) {
    TImageList written;
    for (int k = 0; k < 3; ++k) {
      std::vector<std::uint8_t> cell(72 * 54 * 4);
      for (std::size_t i = 0; i < cell.size(); i += 4) {
        cell[i] = colours[k] & 0xFF;
        cell[i + 1] = (colours[k] >> 8) & 0xFF;
        cell[i + 2] = colours[k] >> 16;
      }
      written.Add(cell.data(), 72 * 4);
    }
    PutDatabase(f, all);
    f.fake.files.Put(kImages, EncodeThumbImageFile(written));
    f.fake.files.Put(kNames, JoinLines(cached));
    f.PutPicture(all[3], 40, 30, colours[3]);
    Start(f);
    ASSERT_TRUE(f.fake.files.IsMapped(kImages));
    // No sheet memory is in use because the three cells are shown straight from the mapped file.
    // That is why the mapping has to last as long as the cells do.
    EXPECT_EQ(f.state.ImageList.SheetBytesInUse(), 0u);
    f.queue.MakeNextThumbnails();  // new.bmp's thumbnail: the cache is written at the next save
    ASSERT_EQ(f.state.ImageList.Count(), 4);
  };
  // What a save wrote, loaded again: every entry with its own cell.
  const auto reloaded = [&](ThumbnailFixture& f, const std::string& names) {
    EXPECT_EQ(SplitLines(f.fake.files.Get(names)), all);
    LocateCollection(f.collections);
    LoadCollection(f.collections);
    ASSERT_EQ(f.state.ImageList.Count(), 4);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f.state.ListView1.Item(k).imageIndex, k);
      EXPECT_EQ(CellColour(f.state.ImageList, k), colours[k]) << k;
    }
  };
  {
    SCOPED_TRACE("exit replaces both files");
    ThumbnailFixture f;
    start(f);
    StoreCollection(f.collections);
    // The save needs the old cells to write the new file and can replace it only after the mapping
    // is gone, so the mapping is given up between the two.
    EXPECT_FALSE(f.fake.files.IsMapped(kImages));
    reloaded(f, kNames);
  }
  {
    SCOPED_TRACE("delete removes both files");
    ThumbnailFixture f;
    start(f);
    // The answer is queued beforehand because the deletion asks for confirmation and the fake
    // dialog has to have a reply ready.
    f.fake.dialogs.messageAnswers.push_back(DialogAnswer::Yes);
    DeleteCollection(f.collections);
    EXPECT_FALSE(f.fake.files.Has(kImages));
    EXPECT_FALSE(f.fake.files.Has(kNames));
  }
  {
    SCOPED_TRACE("rename moves the mapped file, and exit replaces it there");
    ThumbnailFixture f;
    start(f);
    f.fake.dialogs.inputAnswers.push_back("Renamed");
    RenameCollection(f.collections);
    const ThumbCacheFiles renamed = ThumbCachePaths("C:\\Velmora\\", "Renamed");
    // The mapping follows the file to its new name, so the cells stay usable after the rename, and
    // the next store has to release it under that name.
    EXPECT_TRUE(f.fake.files.IsMapped(renamed.images));
    EXPECT_FALSE(f.fake.files.Has(kImages));
    StoreCollection(f.collections);
    EXPECT_FALSE(f.fake.files.IsMapped(renamed.images));
    reloaded(f, renamed.names);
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
  fake.files.Put(kImages, EncodeThumbImageFile(written));
  fake.files.Put(kNames, JoinLines(pictures));
  int pumps = fake.pump.calls;
  Start();
  // The pumps come before cells 0, 256 and 512.
  EXPECT_EQ(fake.pump.calls - pumps, 3);
  EXPECT_EQ(state.ImageList.Count(), 600);

  // A close inside the second pump: the load stops there and attaches nothing.
  state.ImageList.Clear();
  int seen = -1, calls = 0;
  // The hook runs inside each faked call. The second pump comes before cell 256, so 256 cells are
  // in the list when Closing is set, and none may be added after it.
  fake.calls.inside = [&](const std::string& call) {
    if (call == "MessagePump::ProcessPendingMessages" && ++calls == 2) {
      seen = state.ImageList.Count();
      state.Closing = true;
    }
  };
  // Just the image step runs again; the name lines are still there from the first load, as the
  // image list alone was cleared.
  LoadThumbImages(collections);
  // The hook refers to local variables of this test and the fixture outlives them, so it is
  // removed as soon as it has served.
  fake.calls.inside = nullptr;
  EXPECT_EQ(seen, 256);
  EXPECT_EQ(state.ImageList.Count(), 256);
  EXPECT_FALSE(state.ImageList.Attached());
}

TEST_F(ThumbnailCacheTest, ACellIsTriedThreeTimesThenItAndTheRestCountAsMissing) {
  const struct {
    int refused;
    // With two refusals the first cell gets in on its third try and the others follow. With three
    // its tries are used up, and the load gives up on the later cells as well, though the list
    // would take them by then.
    int images;
  } cases[] = {{2, 3}, {3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    ThumbnailFixture f;
    const Lines pictures{"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"};
    PutDatabase(f, pictures);
    f.fake.files.Put(kImages, Sheet({0x111111, 0x222222, 0x333333}, 16));
    f.fake.files.Put(kNames, JoinLines(pictures));
    f.state.ImageList.refuseAdds = c.refused;
    Start(f);
    EXPECT_EQ(f.state.ImageList.Count(), c.images);
    EXPECT_EQ(f.state.ThumbFiles.Count(), c.images);
    EXPECT_EQ(f.state.PendingThumbs.Count(), 3 - c.images);
  }
}

TEST_F(ThumbnailCacheTest, ExitDuringTheImageLoadLeavesWhatItFreed) {
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg"});
  fake.files.Put(kImages, Sheet({0x111111, 0x222222}, 2));
  fake.files.Put(kNames, JoinLines({"C:\\a.jpg", "C:\\b.jpg"}));
  // The message runs at the pump before the first cell and clears the name lines the load is
  // working from. The load has to look at Closing when the pump returns, before it uses them
  // again.
  fake.pump.pending.push_back([&] {
    state.Closing = true;
    state.ThumbFiles.Clear();
  });
  Start();
  EXPECT_EQ(state.ImageList.Count(), 0);
}

// The grey that cell (band, column) of the hostile image files below holds.
std::uint32_t HostileGrey(std::uint64_t band, std::uint64_t column) {
  // The result runs from 0x010101 to 0xFAFAFA, so a held cell cannot be mistaken for a black one.
  // Band 0, column 5 gives 0x060606; cell 60000 at 910 to a row is band 65, column 850, and gives
  // 1 + 1305 % 250 = 56, or 0x383838.
  return 0x010101u * std::uint32_t(1 + (band * 7 + column) % 250);
}

// A run-length bitmap of 65520 x 4050 pixels (910 x 75 cells, 1 GiB decoded) in which `cells`
// hold their HostileGrey and the others black, with padding enough for its declared size.
std::string HostileRle(const std::vector<std::uint64_t>& cells) {
  constexpr int kColumns = 910, kHeight = 75 * 54;
  std::vector<std::uint32_t> palette(256);
  // Index i is grey i, so the index byte written for a run is the grey itself.
  for (std::uint32_t i = 0; i < 256; ++i) palette[i] = 0x010101u * i;
  std::string data;
  for (int y = 0; y < kHeight; ++y) {  // bottom-up
    // The first row in the data is the lowest of the picture, so y = 0 belongs to band 74 and the
    // bands count down from there.
    const std::uint64_t band = std::uint64_t(kHeight - 1 - y) / 54;
    // Rows of a band without a held cell get no runs, just the end of line below, and their pixels
    // stay at index 0. This keeps the data small however large the declared picture is.
    if (std::any_of(cells.begin(), cells.end(),
                    [&](std::uint64_t c) { return c / kColumns == band; }))
      for (std::uint64_t column = 0; column < kColumns; ++column) {
        const bool held = std::count(cells.begin(), cells.end(), band * kColumns + column) > 0;
        data += '\x48';  // 72 pixels of one index
        data += static_cast<char>(held ? HostileGrey(band, column) & 0xFF : 0);
      }
    // In run-length data a zero byte starts an escape: 0 0 ends the row and 0 1 below ends the
    // bitmap. The explicit length is needed because the string constructor would otherwise stop at
    // the first zero.
    data += std::string("\0\0", 2);
  }
  data += std::string("\0\1", 2);
  // For cells 5 and 60000 the real data is 2 * 54 rows of 1820 bytes, plus two bytes for each of
  // the 4050 rows and two at the end: 204,662 bytes. The rest up to 3 MiB is padding.
  data.resize(std::size_t{3} << 20, '\0');
  fixtures::BmpSpec spec;
  spec.width = kColumns * 72;
  spec.height = kHeight;
  spec.bits = 8;
  spec.compression = 1;
  spec.palette = palette;
  spec.pixels = data;
  return fixtures::BmpFile(spec);
}

// The image file as we write it, `columns` by `rows` cells, with `cells` holding their
// HostileGrey and the others black.
std::string HostileOwnLayout(std::uint64_t columns, std::uint64_t rows,
                             const std::vector<std::uint64_t>& cells) {
  // A cell is 72 * 3 = 216 bytes wide, a multiple of four, so the rows need no padding for any
  // number of columns.
  const std::uint64_t width = columns * 72, height = rows * 54, stride = width * 3;
  // The fields add up to the 54 bytes of the two bitmap headers; the 24 zero bytes at the end
  // cover the fields from the compression on, where zero means uncompressed.
  std::string file = "BM" + fixtures::Le(std::uint32_t(54 + stride * height), 4) +
                     fixtures::Le(0, 4) + fixtures::Le(54, 4) + fixtures::Le(40, 4) +
                     fixtures::Le(std::uint32_t(width), 4) +
                     fixtures::Le(std::uint32_t(height), 4) + fixtures::Le(1, 2) +
                     fixtures::Le(24, 2) + std::string(24, '\0');
  file.resize(54 + stride * height, '\0');
  for (std::uint64_t cell : cells) {
    const std::uint64_t band = cell / columns, column = cell % columns;
    for (std::uint64_t y = 0; y < 54; ++y) {
      // Rows are stored from the bottom up. With 4 bands the height is 216, so the top row of band
      // 3, picture row 162, is file row 53, and its last row is file row 0.
      const std::uint64_t fileRow = height - 1 - (band * 54 + y);
      std::fill_n(file.begin() + std::ptrdiff_t(54 + fileRow * stride + column * 216), 216,
                  static_cast<char>(HostileGrey(band, column) & 0xFF));
    }
  }
  return file;
}

TEST_F(ThumbnailCacheTest, AHostilePairHoldsOnlyWhatTheCollectionBounds) {
  constexpr std::uint64_t kLines = 100000;
  Lines names;
  for (std::uint64_t k = 0; k < kLines; ++k)
    names.push_back("C:\\h\\" + std::to_string(k) + ".jpg");
  const struct {
    const char* name;
    std::uint64_t columns, cellLine;  // a second line with an entry and a cell
    std::string file;
  } cases[] = {
      {"run-length, 910 x 75 cells", 910, 60000, HostileRle({5, 60000})},
      // Its bands are wider than a sheet: the cells are read on their own.
      {"as we write it, 1100 x 4 cells", 1100, 4000, HostileOwnLayout(1100, 4, {5, 4000})},
  };
  // The decode budget is not part of the fixture, so the old value is kept here and put back at
  // the end for the tests that run later.
  const std::uint64_t budget = DecodeMemoryBudget();
  SetDecodeMemoryBudget(std::uint64_t{64} << 20);  // a whole decode of the bitmap fails
  for (const bool canMap : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (canMap ? ", mapped" : ", read"));
      ThumbnailFixture f;
      f.fake.files.canMap = canMap;
      const Lines kept{names[5], names[c.cellLine]};
      // The four entries cover different fates: two have a line and a cell, one has a line beyond
      // the last cell, and new.jpg has no line.
      PutDatabase(f, {names[5], names[c.cellLine], names[kLines - 1], "C:\\new.jpg"});
      f.fake.files.Put(kImages, c.file);
      f.fake.files.Put(kNames, JoinLines(names));
      Start(f);
      // Of the 4,100 lines the bound keeps, the ones past the cells go too.
      EXPECT_EQ(f.state.ThumbFiles.Lines(), kept);
      ASSERT_EQ(f.state.ImageList.Count(), 2);
      EXPECT_LE(f.state.ImageList.SheetBytesInUse(), 2 * TImageList::kImageBytes);
      EXPECT_EQ(CellColour(f.state.ImageList, 0), HostileGrey(0, 5));
      EXPECT_EQ(CellColour(f.state.ImageList, 1),
                HostileGrey(c.cellLine / c.columns, c.cellLine % c.columns));
      EXPECT_EQ(f.state.ListView1.Item(0).imageIndex, 0);
      EXPECT_EQ(f.state.ListView1.Item(1).imageIndex, 1);
      // The picture without a line is queued ahead of the one whose line has no cell, although the
      // database lists them the other way round.
      EXPECT_EQ(f.state.PendingThumbs.Lines(), (Lines{"C:\\new.jpg", names[kLines - 1]}));
      // Dropping lines marks the cache dirty, which is what makes the store below replace the
      // oversized pair.
      EXPECT_TRUE(f.state.ThumbsDirty);

      // Exit writes the kept pair, small, and the next load takes it as it is.
      StoreCollection(f.collections);
      EXPECT_EQ(SplitLines(f.fake.files.Get(kNames)), kept);
      // Two cells still take a full row of 16: 16 * 216 bytes by 54 rows plus the 54 header bytes
      // are 186,678.
      EXPECT_EQ(f.fake.files.Get(kImages).size(), 54u + 16 * 216 * 54);
      LocateCollection(f.collections);
      LoadCollection(f.collections);
      ASSERT_EQ(f.state.ImageList.Count(), 2);
      EXPECT_EQ(CellColour(f.state.ImageList, 0), HostileGrey(0, 5));
      EXPECT_FALSE(f.state.ThumbsDirty);
    }
  SetDecodeMemoryBudget(budget);
}

TEST_F(ThumbnailCacheTest, ABoundDropKeepsTheNewestLinesOfRemovedPicturesWithTheirCells) {
  // 4,100 lines for a collection of two entries (a bound of 4,098 lines, 4,096 to spare): the
  // two oldest lines that give no entry its image go.
  Lines names{"C:\\gone0.jpg", "C:\\a.jpg", "C:\\gone1.jpg", "C:\\a.jpg", "C:\\gone2.jpg"};
  // Filling up to 4,099 names leaves the last of the 4,100 places for b.jpg, the newest line.
  for (int k = 3; names.size() < 4099; ++k)
    names.push_back("C:\\gone" + std::to_string(k) + ".jpg");
  names.push_back("C:\\b.jpg");
  std::vector<std::uint32_t> colours;
  // Green counts 1 to 200 and blue the full rounds of 200, so no two cells share a colour: cell
  // 4099 has green 100 and blue 20.
  for (std::size_t k = 0; k < names.size(); ++k)
    colours.push_back(0x000100u * std::uint32_t(k % 200 + 1) + std::uint32_t(k / 200));
  PutDatabase({"C:\\a.jpg", "C:\\b.jpg"});
  fake.files.Put(kImages, Sheet(colours, 64));
  fake.files.Put(kNames, JoinLines(names));
  Start();
  // gone0 and the first a.jpg (a later line names it again) go; gone1 on stays.
  ASSERT_EQ(state.ThumbFiles.Count(), 4098);
  EXPECT_EQ(state.ThumbFiles[0], "C:\\gone1.jpg");
  EXPECT_EQ(state.ThumbFiles[1], "C:\\a.jpg");
  ASSERT_EQ(state.ImageList.Count(), 4098);
  for (int j : {0, 1, 2, 4097})
    EXPECT_EQ(CellColour(state.ImageList, j), colours[std::size_t(j) + 2]) << j;
  EXPECT_EQ(state.ListView1.Item(0).imageIndex, 1);
  EXPECT_EQ(state.ListView1.Item(1).imageIndex, 4097);
  EXPECT_TRUE(state.PendingThumbs.Empty());
  EXPECT_TRUE(state.ThumbsDirty);
}

TEST_F(ThumbnailCacheTest, AnEntryWhoseLineHasNoCellIsQueuedWhateverTheLinesCase) {
  const struct {
    const char* name;
    Lines names;
    int cells;
    // A picture is queued when no line that kept its cell names it, compared without case. In the
    // fourth case c:\B.jpg has the second cell, so b.jpg is not queued although C:\b.JPG is
    // dropped.
    Lines queued;
  } cases[] = {
      {"case variant beyond the cells", {"C:\\a.jpg", "C:\\B.JPG"}, 1, {"C:\\b.jpg"}},
      {"exact line beyond the cells", {"C:\\a.jpg", "C:\\b.jpg"}, 1, {"C:\\b.jpg"}},
      {"case variant with a cell stays listed", {"C:\\a.jpg", "C:\\B.JPG"}, 2, {}},
      {"a variant beyond the cells beside one with a cell",
       {"C:\\a.jpg", "c:\\B.jpg", "C:\\b.JPG"},
       2,
       {}},
      {"no image file", {"C:\\A.jpg", "C:\\B.JPG"}, 0, {"C:\\a.jpg", "C:\\b.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThumbnailFixture f;
    PutDatabase(f, {"C:\\a.jpg", "C:\\b.jpg"});
    // Zero cells would give a sheet with no rows, so that case leaves the image file out instead.
    if (c.cells > 0)
      f.fake.files.Put(kImages,
                       Sheet(std::vector<std::uint32_t>(std::size_t(c.cells), 0x111111), 1));
    f.fake.files.Put(kNames, JoinLines(c.names));
    Start(f);
    EXPECT_EQ(f.state.ImageList.Count(), std::min<int>(c.cells, int(c.names.size())));
    EXPECT_EQ(f.state.ThumbFiles.Count(), f.state.ImageList.Count());
    EXPECT_EQ(f.state.PendingThumbs.Lines(), c.queued);
  }
}

// The cache files of the default collection as they lie, with their write times.
struct CacheSnapshot {
  std::string step;
  std::vector<std::tuple<std::string, std::string, std::uint64_t>> files;
};

TEST_F(ThumbnailCacheTest, ASaveCutShortAtAnyStepShowsNoPictureWithAnothersThumbnail) {
  // The new order c, a, b shares no position with the old a, b, c. New cells read with the old
  // names would therefore give every picture a wrong colour, and a mixed pair cannot pass by luck.
  const Lines pictures{"C:\\c.bmp", "C:\\a.bmp", "C:\\b.bmp"};
  const std::uint32_t colourOf[] = {0x0000CC, 0x0000AA, 0x0000BB};
  // The pair an earlier save left: a, b, c in cells 0, 1, 2.
  std::string oldImages, oldNames;
  {
    ThumbnailFixture f;
    for (int i : {1, 2, 0}) f.PutPicture(pictures[std::size_t(i)], 40, 30, colourOf[i]);
    PutDatabase(f, {pictures[1], pictures[2], pictures[0]});
    Start(f);
    for (int i = 0; i < 3; ++i) f.queue.MakeNextThumbnails();
    StoreCollection(f.collections);
    oldImages = f.fake.files.Get(kImages);
    oldNames = f.fake.files.Get(kNames);
  }
  // The collection now in another order: a Refresh makes the cells c, a, b.
  const auto refreshed = [&](ThumbnailFixture& f) {
    // Entry i of `pictures` is painted with colourOf[i], the same pairing as in the old cache, so
    // a colour identifies its picture whichever save it came from.
    for (int i = 0; i < 3; ++i) f.PutPicture(pictures[std::size_t(i)], 40, 30, colourOf[i]);
    PutDatabase(f, pictures);
    f.fake.files.Put(kImages, oldImages);
    f.fake.files.Put(kNames, oldNames);
    Start(f);
    f.queue.RefreshThumbnails();
    for (int i = 0; i < 3; ++i) f.queue.MakeNextThumbnails();
    ASSERT_EQ(f.state.ThumbFiles.Lines(), pictures);
  };
  const auto snapshot = [](ThumbnailFixture& f, const std::string& step) {
    CacheSnapshot s{step, {}};
    // The hash is part of both file names and of their ".tmp" forms, so a temporary file left
    // behind by a broken save is carried along too.
    for (const std::string& path : f.fake.files.Paths())
      if (path.find("57183") != std::string::npos)
        s.files.emplace_back(path, f.fake.files.Get(path), *f.fake.files.LastWriteTime(path));
    return s;
  };
  // Loads the pair as it lay and counts the entries that show a thumbnail, each its own.
  const auto shown = [&](const CacheSnapshot& s) {
    // A fresh fixture stands for the next start of the program: it gets the files and nothing of
    // the earlier state.
    ThumbnailFixture f;
    PutDatabase(f, pictures);
    for (const auto& [path, bytes, time] : s.files) {
      f.fake.files.Put(path, bytes);
      // The write times are restored after the contents. An old name file beside a new image file
      // has three lines for three cells, so the contents alone do not show that the two do not
      // belong together.
      f.fake.files.SetLastWriteTime(path, time);
    }
    Start(f);
    int count = 0;
    for (int i = 0; i < 3; ++i) {
      const int image = f.state.ListView1.Item(i).imageIndex;
      // An entry without an image is acceptable, as its thumbnail can be made again; an entry with
      // another picture's colour is the failure looked for.
      if (image < 0) continue;
      ++count;
      EXPECT_EQ(CellColour(f.state.ImageList, image), colourOf[i]) << pictures[std::size_t(i)];
    }
    return count;
  };

  // A kill before each call of the save: the files as that call found them.
  const struct {
    const char* step;
    // The image file is replaced first and the name file second. Up to the first replacement the
    // old pair is whole and shows 3, between the two the pair is mixed and must show 0, and after
    // the second the new pair shows 3.
    int shown;
  } kills[] = {
      {"FileSystem::WriteWholeFile", 3},  // the image file's temporary: the old pair
      {"FileSystem::MoveOver", 3},
      {"FileSystem::WriteWholeFile", 0},  // the name file's temporary: a new image file
      {"FileSystem::MoveOver", 0},
      {"after the save", 3},
  };
  {
    ThumbnailFixture f;
    refreshed(f);
    std::vector<CacheSnapshot> steps;
    // The snapshot is taken as each write or move is called, before it has changed anything, so
    // step k holds the result of the calls before it.
    f.fake.calls.inside = [&](const std::string& call) {
      if (call == "FileSystem::WriteWholeFile" || call == "FileSystem::MoveOver")
        steps.push_back(snapshot(f, call));
    };
    StoreCollection(f.collections);
    f.fake.calls.inside = nullptr;
    steps.push_back(snapshot(f, "after the save"));
    // The number of steps is checked first because the loop uses the same index for both lists.
    ASSERT_EQ(steps.size(), std::size(kills));
    for (std::size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(steps[k].step, kills[k].step);
      EXPECT_EQ(shown(steps[k]), kills[k].shown);
    }
  }

  // A write that fails at each step and the save goes on.
  const struct {
    const char* step;
    std::string path;
    // Chooses between a write that fails outright and one that fails after part of the data is
    // written.
    bool midway;
    int shown;
  } failures[] = {
      {"image file's temporary", std::string(kImages) + ".tmp", false, 3},
      {"image file's temporary, half written", std::string(kImages) + ".tmp", true, 3},
      {"image file's replace", kImages, false, 3},
      {"name file's temporary", std::string(kNames) + ".tmp", false, 0},
      {"name file's replace", kNames, false, 0},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.step);
    ThumbnailFixture f;
    // The thumbnails are made before the failure is armed, so that it hits the save and not the
    // preparation.
    refreshed(f);
    (c.midway ? f.fake.files.failWriteMidway : f.fake.files.failWrite)
        .insert(FakeFileSystem::Fold(c.path));
    StoreCollection(f.collections);
    f.fake.files.failWrite.clear();
    f.fake.files.failWriteMidway.clear();
    // A failure on the image file's side leaves the old pair in place and shows 3. Once the image
    // file is replaced, a failure on the name file's side leaves a mixed pair, which must show
    // nothing.
    EXPECT_EQ(shown(snapshot(f, c.step)), c.shown);
  }
}

}  // namespace
}  // namespace velmora
