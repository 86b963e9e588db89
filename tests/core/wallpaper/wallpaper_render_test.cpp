// RenderWallpaper: the size of the written file per position mode, the pixels of the scaled
// draw, the preview's filter, and "LastTime" written last and only on success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "imaging/resample.h"
#include "support/engine_fixture.h"

namespace velmora {
namespace {

// Reads a little-endian 32-bit number from its top byte down: 80 07 00 00 gives 0x780, 1920. The
// cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the rest.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

class WallpaperRenderTest : public ::testing::Test, public EngineFixture {
 protected:
  TBitmap32 Picture(int w, int h) {
    TBitmap32 b;
    b.SetSize(w, h);
    Paint(b);
    return b;
  }
  ScreenSize FileSize() {
    const std::string& file = fake.files.Get(kWallpaper);
    // The headers take 54 bytes (14 + 40) and each pixel 4, so rows need no padding. Offset 18
    // holds the width, 22 the height and 2 the size of the whole file; 4ull makes the product 64
    // bits wide.
    EXPECT_EQ(file.size(), 54 + 4ull * U32(file, 18) * U32(file, 22));
    EXPECT_EQ(U32(file, 2), file.size());
    return {static_cast<int>(U32(file, 18)), static_cast<int>(U32(file, 22))};
  }
};

// Mode 0 keeps the proportions and lets the tighter side decide: 1000 x 500 on 1920 x 1080 takes
// the full width and 500 * 1920 / 1000 = 960 rows. The file then has the fitted size, not the
// screen's.
TEST_F(WallpaperRenderTest, TheFileHasTheSizeOfItsMode) {
  struct Case {
    int mode;
    ScreenSize picture, screen, want;
  } cases[] = {
      {0, {1000, 500}, {1920, 1080}, {1920, 960}},   // wider than the screen
      {0, {500, 1000}, {1920, 1080}, {540, 1080}},   // taller
      {0, {1280, 720}, {1920, 1080}, {1920, 1080}},  // the screen's ratio: the second branch
      {0, {64, 48}, {1920, 1080}, {1440, 1080}},     // smaller than the screen: enlarged
      {0, {333, 250}, {1920, 1080}, {1438, 1080}},   // 1438.56 floors, never rounds
      {0, {4000, 1}, {1920, 1080}, {1920, 1}},       // a side that floors to 0 is 1
      {0, {1, 4000}, {1920, 1080}, {1, 1080}},
      {3, {64, 48}, {1920, 1080}, {1920, 1080}},
      {3, {3000, 100}, {800, 600}, {800, 600}},
      {4, {1000, 500}, {1920, 1080}, {1920, 1080}},  // "Fill": the screen, whatever the shape
      {4, {500, 1000}, {1920, 1080}, {1920, 1080}},
      {4, {4000, 1}, {800, 600}, {800, 600}},
      {1, {64, 48}, {1920, 1080}, {64, 48}},  // never scaled
      {2, {3000, 100}, {800, 600}, {3000, 100}},
      {7, {64, 48}, {1920, 1080}, {64, 48}},  // an index outside the list saves as it is
      {-1, {64, 48}, {1920, 1080}, {64, 48}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", picture " + std::to_string(c.picture.width) +
                 "x" + std::to_string(c.picture.height));
    settings.positionMode = c.mode;
    fake.desktop.screen = c.screen;
    TBitmap32 source = Picture(c.picture.width, c.picture.height);
    renderer.RenderWallpaper(source);
    const ScreenSize have = FileSize();
    EXPECT_EQ(have.width, c.want.width);
    EXPECT_EQ(have.height, c.want.height);
    // Only mode 2 sets the tile flag. The rows share one registry, so a flag left over from the
    // mode 2 row would show in the rows after it.
    EXPECT_EQ(*DesktopValue("TileWallpaper"), RegistryValue::String(c.mode == 2 ? "1" : "0"));
  }
}

TEST_F(WallpaperRenderTest, CenteredAndTiledWriteTheSameBytesDifferingOnlyInTheTileFlag) {
  TBitmap32 source = Picture(33, 17);
  settings.positionMode = 1;
  renderer.RenderWallpaper(source);
  // A copy is needed here, because the second render replaces the file.
  const std::string centered = fake.files.Get(kWallpaper);
  EXPECT_EQ(*DesktopValue("TileWallpaper"), RegistryValue::String("0"));
  settings.positionMode = 2;
  renderer.RenderWallpaper(source);
  EXPECT_EQ(fake.files.Get(kWallpaper), centered);
  EXPECT_EQ(*DesktopValue("TileWallpaper"), RegistryValue::String("1"));
  // The source's own pixels, bottom row first.
  EXPECT_EQ(
      centered.compare(54, 33 * 4, reinterpret_cast<const char*>(source.ScanLine(16)), 33 * 4), 0);
}

TEST_F(WallpaperRenderTest, ScaledResizeDrawsOnePixelBeyondTheBitmapStretchAndFillExactly) {
  struct Case {
    int mode;
    ScreenSize file;
    // `wrong` is the near miss for the mode: the exact size where one pixel more is due, the extra
    // pixel where the exact size is due, or a plain stretch where "Fill" must crop.
    TRect rect, wrong;
    ScreenSize picture{10, 4};
  } cases[] = {
      {0, {16, 6}, {0, 0, 17, 7}, {0, 0, 16, 6}},  // 10 x 4 fits as 16 x 6, drawn at 17 x 7
      {3, {16, 9}, {0, 0, 16, 9}, {0, 0, 17, 10}},
      // "Fill" covers the screen keeping the proportions, centred: 10 x 4 at 22 x 9, 3 columns
      // cut off on each side; 4 x 10 at 16 x 40, 15 rows above and 16 below.
      {4, {16, 9}, {-3, 0, 19, 9}, {0, 0, 16, 9}, {10, 4}},
      {4, {16, 9}, {0, -15, 16, 25}, {0, 0, 16, 9}, {4, 10}},
      {4, {16, 9}, {0, 0, 16, 9}, {-1, 0, 17, 9}, {32, 18}},  // the screen's shape: no crop
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", picture " + std::to_string(c.picture.width) +
                 "x" + std::to_string(c.picture.height));
    settings.positionMode = c.mode;
    fake.desktop.screen = {16, 9};
    TBitmap32 source = Picture(c.picture.width, c.picture.height);
    renderer.RenderWallpaper(source);
    ASSERT_EQ(FileSize().width, c.file.width);
    ASSERT_EQ(FileSize().height, c.file.height);
    // Builds the expected pixels by calling the resampler directly with a given rectangle and
    // filter, then lists the rows from the bottom up, as the file stores them.
    auto drawn = [&](TRect rect, TStretchFilter filter) {
      TBitmap32 want;
      want.SetSize(c.file.width, c.file.height);
      ResampleInto(std::as_const(source).View(), want.View(), rect, filter);
      std::string rows;
      for (int y = c.file.height - 1; y >= 0; --y)
        rows.append(reinterpret_cast<const char*>(want.ScanLine(y)), 4 * c.file.width);
      return rows;
    };
    const std::string pixels = fake.files.Get(kWallpaper).substr(54);
    EXPECT_EQ(pixels, drawn(c.rect, TStretchFilter::Spline));
    // These two show that the picture can tell rectangles and filters apart. Without them the
    // equality above could hold for the wrong draw as well.
    EXPECT_NE(pixels, drawn(c.wrong, TStretchFilter::Spline));
    EXPECT_NE(pixels, drawn(c.rect, TStretchFilter::Linear));
  }
}

// Mode 0 gives 6000 * 1080 / 4000 = 1620 by 1080, plus one each way. Mode 4 lets the side that
// would fall short decide: 3000 x 4000 at width 1920 is 4000 * 1920 / 3000 = 2560 high, well over
// the screen's 1080.
TEST_F(WallpaperRenderTest, TheDrawSizeIsWhatTheModeDrawsSoADecodeCanStopThere) {
  struct Case {
    int mode;
    PictureSize picture, want;
  } cases[] = {
      {0, {6000, 4000}, {1621, 1081}},  // fitted, one beyond
      {3, {6000, 4000}, {1920, 1080}},
      {4, {6000, 4000}, {1920, 1280}},  // covering: the full width, the height cropped
      {4, {3000, 4000}, {1920, 2560}},  // a portrait photo on the landscape screen
      {4, {192, 108}, {1920, 1080}},    // enlarged
  };
  fake.desktop.screen = {1920, 1080};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", picture " + std::to_string(c.picture.width) +
                 "x" + std::to_string(c.picture.height));
    settings.positionMode = c.mode;
    const DrawSizeFn drawSize = renderer.WallpaperDrawSize();
    // Stops the test here, as an empty function cannot be called on the next line.
    ASSERT_TRUE(drawSize);
    const PictureSize have = drawSize(c.picture);
    EXPECT_EQ(have.width, c.want.width);
    EXPECT_EQ(have.height, c.want.height);
  }
  // Modes drawn 1:1 give no function at all, which tells the loader to decode the picture whole.
  for (int oneToOne : {1, 2}) {
    settings.positionMode = oneToOne;
    EXPECT_FALSE(renderer.WallpaperDrawSize()) << "mode " << oneToOne;
  }
}

TEST_F(WallpaperRenderTest, AShrunkPhotoIsFilteredOverEverySourcePixelItCovers) {
  // A 24 Mpx photo fitted to the screen: 6000 x 4000 drawn at 1621 x 1081 into 1620 x 1080, 3.7
  // source pixels to one. Blue holds one-pixel stripes across, green along. Filtered over all the
  // pixels each one covers, every pixel is the stripes' mean, 127.5; a filter that kept its width
  // of 4 source pixels would show the stripes (up to 85 apart).
  TBitmap32 source;
  source.SetSize(6000, 4000);
  for (int y = 0; y < 4000; ++y) {
    std::uint8_t* row = source.ScanLine(y);
    for (int x = 0; x < 6000; ++x) {
      row[4 * x + 0] = x % 2 ? 255 : 0;
      row[4 * x + 1] = y % 2 ? 255 : 0;
      row[4 * x + 2] = 0;
      row[4 * x + 3] = 255;
    }
  }
  renderer.RenderWallpaper(source);
  // The test sets neither mode nor screen, so these sizes also confirm that the fixture's defaults
  // give the fitted draw described above.
  ASSERT_EQ(FileSize().width, 1620);
  ASSERT_EQ(FileSize().height, 1080);
  // Away from the edges, where the filter has fewer pixels to cover: 127 or 128.
  const std::string& file = fake.files.Get(kWallpaper);
  int worstBlue = 0, worstGreen = 0;
  for (int y = 3; y < 1080 - 3; ++y) {
    for (int x = 3; x < 1620 - 3; ++x) {
      // Blue is the first byte of a pixel and green the second. The file's rows run from the
      // bottom up, but every row must meet the same limit, so y needs no flipping.
      const std::size_t at = 54 + 4 * (static_cast<std::size_t>(y) * 1620 + x);
      // Doubling keeps the distance from 127.5 in whole numbers: 127 gives |254 - 255| = 1 and 128
      // gives |256 - 255| = 1.
      worstBlue = std::max(worstBlue, std::abs(2 * static_cast<unsigned char>(file[at]) - 255));
      worstGreen =
          std::max(worstGreen, std::abs(2 * static_cast<unsigned char>(file[at + 1]) - 255));
    }
  }
  // In half steps: 127 and 128 are 1 away from the mean.
  EXPECT_LE(worstBlue, 1) << "have a blue pixel " << worstBlue / 2.0 << " away from 127.5";
  EXPECT_LE(worstGreen, 1) << "have a green pixel " << worstGreen / 2.0 << " away from 127.5";
}

TEST_F(WallpaperRenderTest, AWindowsFolderThatRefusesTheFileSendsItToTheLocalAppDataFolder) {
  const std::string own = "C:\\Users\\user\\AppData\\Local\\Velmora\\Velmora.bmp";
  struct Case {
    const char* what;
    int mode;
    bool denied;
    const char* appData;
    std::string want;  // empty: the change fails
  } cases[] = {
      {"the Windows folder takes it", 0, false, "C:\\Users\\user\\AppData\\Local", kWallpaper},
      {"access denied, scaled", 0, true, "C:\\Users\\user\\AppData\\Local", own},
      {"access denied, centred", 1, true, "C:\\Users\\user\\AppData\\Local", own},
      {"access denied and no local app data folder", 0, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own platform, so a denied folder or a file already written cannot affect
    // the next. Only Picture comes from the test's own fixture.
    EngineFixture f;
    if (c.denied) f.fake.files.deniedFolders.insert("c:\\WINDOWS\\");
    f.fake.system.localAppDataDir = c.appData;
    f.settings.positionMode = c.mode;
    TBitmap32 source = Picture(8, 6);
    if (c.want.empty()) {
      // With no second place to go, the original refusal reaches the caller, and no file, desktop
      // call or "LastTime" is left behind.
      EXPECT_THROW(f.renderer.RenderWallpaper(source), AccessDeniedError);
      EXPECT_TRUE(f.fake.files.Paths().empty());
      EXPECT_TRUE(f.fake.desktop.log.empty());
      EXPECT_EQ(f.LastTime(), nullptr);
      continue;
    }
    f.renderer.RenderWallpaper(source);
    // Comparing the whole list also rules out a temporary file or a second copy in the other
    // folder.
    EXPECT_EQ(f.fake.files.Paths(), std::vector<std::string>{c.want});
    // The program's own folder is made only when the Windows folder refuses, not ahead of need.
    EXPECT_EQ(f.fake.files.HasFolder("C:\\Users\\user\\AppData\\Local\\Velmora"), c.denied);
    // The registry and the desktop call must both name the path that was really written, or the
    // shell would look for the picture in the wrong folder.
    EXPECT_EQ(*f.DesktopValue("Wallpaper"), RegistryValue::String(c.want));
    EXPECT_NE(
        std::find(f.fake.desktop.log.begin(), f.fake.desktop.log.end(), "wallpaper " + c.want),
        f.fake.desktop.log.end());
    EXPECT_NE(f.LastTime(), nullptr);
  }
}

// Spline is for the draw alone. The preview's bitmap goes back to Linear afterwards, any other
// bitmap keeps Spline, and the 1:1 modes leave the filter at Nearest, as they never resample.
TEST_F(WallpaperRenderTest, OnlyThePreviewsBitmapIsLeftOnLinearAndOnlyWhenScaled) {
  struct Case {
    int mode;
    bool preview;
    TStretchFilter want;
  } cases[] = {
      {0, true, TStretchFilter::Linear},  {3, true, TStretchFilter::Linear},
      {0, false, TStretchFilter::Spline}, {3, false, TStretchFilter::Spline},
      {1, true, TStretchFilter::Nearest}, {2, true, TStretchFilter::Nearest},
  };
  for (const auto& c : cases) {
    settings.positionMode = c.mode;
    TBitmap32 source = Picture(8, 8);
    // `source` lives for one round only, so the pointer has to be set again before each render, to
    // null where the bitmap is not the preview's.
    renderer.SetPreviewBitmap(c.preview ? &source : nullptr);
    renderer.RenderWallpaper(source);
    EXPECT_EQ(source.StretchFilter(), c.want) << "mode " << c.mode << " preview " << c.preview;
  }
}

TEST_F(WallpaperRenderTest, LastTimeIsTheLocalTimeWrittenLast) {
  fake.clock.now = {2027, 3, 4, 18, 30, 0, 0};
  TBitmap32 source = Picture(8, 8);
  renderer.RenderWallpaper(source);
  ASSERT_FALSE(fake.registry.writeLog.empty());
  // The desktop values come before it in the log, so a new "LastTime" means that the wallpaper has
  // already been applied.
  EXPECT_EQ(fake.registry.writeLog.back(), std::string(kSettingsKeyPath) + "\\LastTime");
  EXPECT_EQ(ReadLastTime(*state.SettingsKey), DayCount(fake.clock.now));
}

// The bitmap is also the preview's here, so a filter still at Nearest shows that the render
// returned before touching even that.
TEST_F(WallpaperRenderTest, AnEmptySourceDoesNothing) {
  TBitmap32 empty;
  renderer.SetPreviewBitmap(&empty);
  renderer.RenderWallpaper(empty);
  EXPECT_EQ(fake.files.writes, 0);
  EXPECT_TRUE(fake.registry.writeLog.empty());
  EXPECT_TRUE(fake.desktop.log.empty());
  EXPECT_EQ(empty.StretchFilter(), TStretchFilter::Nearest);
}

TEST_F(WallpaperRenderTest, NothingIsWrittenOnceTheSettingsKeyIsClosed) {
  // "LastTime" is written last, yet a closed key must be noticed first: otherwise the file and the
  // desktop would change before the error came.
  state.SettingsKey.reset();
  TBitmap32 source = Picture(8, 8);
  EXPECT_THROW(renderer.RenderWallpaper(source), Error);
  EXPECT_EQ(fake.files.writes, 0);
  EXPECT_TRUE(fake.desktop.log.empty());
}

TEST_F(WallpaperRenderTest, AFailureLeavesTheFileTheDesktopAndLastTimeAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> fail;
    // Whether the new file is already in place when the step fails. The desktop key is opened
    // after the save, so in that case the old picture is gone.
    bool fileReplaced;
  } cases[] = {
      {"the file cannot be replaced",
       [](FakePlatform& f) { f.files.failWrite.insert(FakeFileSystem::Fold(kWallpaper)); }, false},
      {"the temporary file cannot be written",
       [](FakePlatform& f) {
         // This write breaks off partway, so a partial temporary file exists and has to be removed
         // again.
         f.files.failWriteMidway.insert(FakeFileSystem::Fold(std::string(kWallpaper) + ".tmp"));
       },
       false},
      {"the desktop key cannot be opened",
       [](FakePlatform& f) { f.registry.failOpen.insert(kDesktopKeyPath); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform& f = fake;
    // A new file system also drops the failures planned by the case before; the registry's are
    // cleared separately.
    f.files = FakeFileSystem();
    f.registry.failOpen.clear();
    f.files.Put(kWallpaper, "old wallpaper");
    // 1234.5 is noon and exact in binary, so it survives the way through calendar time and can be
    // compared exactly below.
    WriteLastTime(*state.SettingsKey, CivilFromDayCount(1234.5));
    f.desktop.log.clear();
    // Planned last, so that the old file and the old "LastTime" are stored without meeting the
    // failure.
    c.fail(f);
    settings.positionMode = 0;
    TBitmap32 source = Picture(8, 8);
    renderer.SetPreviewBitmap(&source);
    EXPECT_ANY_THROW(renderer.RenderWallpaper(source));
    EXPECT_EQ(ReadLastTime(*state.SettingsKey), 1234.5);
    EXPECT_TRUE(f.desktop.log.empty());
    if (!c.fileReplaced) {
      EXPECT_EQ(f.files.Get(kWallpaper), "old wallpaper");
      EXPECT_EQ(f.files.Paths().size(), 1u) << "a temporary file was left behind";
    }
    EXPECT_EQ(source.StretchFilter(), TStretchFilter::Linear);  // reset before the save
  }
}

}  // namespace
}  // namespace velmora
