// A wallpaper over several monitors: the layout on the virtual screen with its wrap-around, the
// pictures the monitors take by orientation, and the one tiled bitmap that carries them.
#include <gtest/gtest.h>

#include "imaging/picture.h"
#include "support/engine_fixture.h"
#include "support/picture_fixtures.h"
#include "wallpaper/monitor_layout.h"

namespace velmora {
namespace {

// Monitors small enough to check pixel by pixel: a 16 x 9 primary and a 9 x 16 portrait one.
constexpr MonitorRect kPrimary{0, 0, 16, 9, true};
constexpr MonitorRect kPortraitRight{16, 0, 25, 16, false};
constexpr MonitorRect kPortraitLeft{-9, 0, 0, 16, false};

std::uint32_t ColorOf(int picture) { return 0x101010u * static_cast<std::uint32_t>(picture + 1); }

// The program's loader and header readers over solid-coloured bitmap files.
struct MonitorFixture : EngineFixture {
  MonitorFixture()
      : realCycle(ChangeCycleParts(state), settings, LoadPictureFile(fake.files), renderer) {
    settings.positionMode = 3;  // "Stretch": a monitor is one colour
    settings.monitors = 1;
    settings.showProgress = false;
    fake.desktop.monitors = {kPrimary, kPortraitRight};
  }
  // Pictures in list order, "L" landscape (8 x 6), "P" portrait (6 x 8).
  void AddPictures(const std::string& orientations) {
    for (char o : orientations) {
      const int i = state.ListView1.Count();
      const int w = o == 'P' ? 6 : 8, h = o == 'P' ? 8 : 6;
      const std::string path = "C:\\pics\\p" + std::to_string(i) + ".bmp";
      fake.files.Put(path, fixtures::BmpFile(
                               {.width = w,
                                .height = h,
                                .bits = 24,
                                .pixels = fixtures::BmpRows(
                                    w, 24, std::vector<std::uint32_t>(w * h, ColorOf(i)), true)}));
      state.ListView1.Add({FileNamePart(path), path});
    }
  }
  TBitmap32 Wallpaper() {
    TBitmap32 b;
    LoadBitmapFile(b, fake.files, kWallpaper);
    return b;
  }
  static std::uint32_t At(const TBitmap32& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + 4 * x;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
  // Which picture fills each monitor (its centre's colour), in the monitors' order.
  std::vector<int> Shown(const std::vector<MonitorRect>& areas) {
    const TBitmap32 b = Wallpaper();
    std::vector<int> shown;
    for (const MonitorRect& m : areas) {
      const int x = ((m.left + m.right) / 2 % b.Width() + b.Width()) % b.Width();
      const int y = ((m.top + m.bottom) / 2 % b.Height() + b.Height()) % b.Height();
      shown.push_back(static_cast<int>(At(b, x, y) / 0x101010u) - 1);
    }
    return shown;
  }

  ChangeCycle realCycle;
};

TEST(MonitorLayout, ThePrimaryComesFirstThenLeftToRightAndTheBoundsHoldThemAll) {
  const MonitorRect above{-4, -9, 12, 0, false};
  const MonitorLayout layout = ArrangeMonitors(
      {kPortraitRight, above, kPortraitLeft, kPrimary, {30, 0, 30, 9, false}});  // empty: dropped
  const std::vector<MonitorRect> want{kPrimary, kPortraitLeft, above, kPortraitRight};
  EXPECT_EQ(layout.monitors, want);
  EXPECT_EQ(layout.bounds, (MonitorRect{-9, -9, 25, 16, false}));
  EXPECT_EQ(layout.originX, 0);
  EXPECT_EQ(layout.originY, 0);
  // Without a flagged primary the system's first monitor serves.
  EXPECT_EQ(ArrangeMonitors({kPortraitRight, {0, 0, 16, 9, false}}).monitors.front(),
            kPortraitRight);
}

TEST(MonitorLayout, MonitorsLeftOfOrAboveThePrimaryWrapAroundToTheFarEdge) {
  struct Case {
    const char* what;
    MonitorRect other;
    // The wallpaper pixels that must show the other monitor's colour, and ones that must not.
    std::vector<std::pair<int, int>> other_, primary;
  } cases[] = {
      {"right", kPortraitRight, {{16, 0}, {24, 15}}, {{0, 0}, {15, 8}}},
      {"left", kPortraitLeft, {{16, 0}, {24, 15}}, {{0, 0}, {15, 8}}},
      {"above", {0, -9, 16, 0, false}, {{0, 9}, {15, 17}}, {{0, 0}, {15, 8}}},
      // Straddling the primary's left edge: its left part at the far right, the rest at the left.
      {"above, across the edge",
       {-4, -9, 12, 0, false},
       {{16, 9}, {19, 17}, {0, 9}, {11, 17}},
       {{0, 0}, {15, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MonitorLayout layout = ArrangeMonitors({kPrimary, c.other});
    TBitmap32 wallpaper;
    wallpaper.SetSize(AreaWidth(layout.bounds), AreaHeight(layout.bounds));
    TBitmap32 red, blue;
    red.SetSize(AreaWidth(kPrimary), AreaHeight(kPrimary));
    blue.SetSize(AreaWidth(c.other), AreaHeight(c.other));
    for (TBitmap32* b : {&red, &blue})
      for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x) b->ScanLine(y)[4 * x + (b == &red ? 2 : 0)] = 255;
    PlaceWrapped(red, kPrimary, layout, wallpaper);
    PlaceWrapped(blue, c.other, layout, wallpaper);
    for (auto [x, y] : c.other_)
      EXPECT_EQ(MonitorFixture::At(wallpaper, x, y), 0xFFu) << x << "," << y;
    for (auto [x, y] : c.primary)
      EXPECT_EQ(MonitorFixture::At(wallpaper, x, y), 0xFF0000u) << x << "," << y;
  }
}

TEST(MonitorLayout, AMonitorLeftOfThePrimaryLandsRightOfItInTheWallpaper) {
  MonitorFixture f;
  f.fake.desktop.monitors = {kPortraitLeft, kPrimary};
  f.AddPictures("LP");
  f.realCycle.LastWallpaperIndex = 1;
  f.realCycle.ChangeWallpaper();
  const TBitmap32 b = f.Wallpaper();
  EXPECT_EQ(b.Width(), 25);
  EXPECT_EQ(b.Height(), 16);
  EXPECT_EQ(MonitorFixture::At(b, 0, 0), ColorOf(0));
  EXPECT_EQ(MonitorFixture::At(b, 16, 0), ColorOf(1));
  EXPECT_EQ(MonitorFixture::At(b, 24, 15), ColorOf(1));
  // Off every monitor: the background colour (0x00BBGGRR 0x00345678).
  EXPECT_EQ(MonitorFixture::At(b, 0, 15), 0x785634u);
}

TEST(PicturePerMonitor, EachMonitorTakesTheNextOfItsOrientationAndSkippedOnesComeFirstNextTime) {
  MonitorFixture f;
  f.AddPictures("LLPLP");
  f.realCycle.LastWallpaperIndex = 4;
  struct Turn {
    std::vector<int> shown;
    int last;
  } turns[] = {
      {{0, 2}, 2},  // the portrait monitor passes over 1
      {{1, 4}, 4},  // 1 first; 3 passed over
      {{3, 2}, 2},  // 3 first; then 0 and 1 passed over to reach 2
      {{0, 4}, 4},
  };
  for (const Turn& t : turns) {
    f.realCycle.ChangeWallpaper();
    EXPECT_EQ(f.Shown({kPrimary, kPortraitRight}), t.shown);
    EXPECT_EQ(f.realCycle.LastWallpaperIndex, t.last);
  }
  const TBitmap32 b = f.Wallpaper();
  EXPECT_EQ(b.Width(), 25);
  EXPECT_EQ(b.Height(), 16);
  ASSERT_NE(f.DesktopValue("TileWallpaper"), nullptr);
  EXPECT_EQ(*f.DesktopValue("TileWallpaper"), RegistryValue::String("1"));
  EXPECT_NE(f.LastTime(), nullptr);
}

TEST(PicturePerMonitor, WithoutAPortraitPictureThePortraitMonitorTakesThePlainNextAfterFiftyLooks) {
  MonitorFixture f;
  f.AddPictures(std::string(120, 'L'));
  int reads = 0;
  f.realCycle.SetHeaderSizeReader([&](const std::string&) {
    ++reads;
    return std::optional<PictureSize>(PictureSize{8, 6});
  });
  f.realCycle.LastWallpaperIndex = 119;
  f.realCycle.ChangeWallpaper();
  EXPECT_EQ(f.Shown({kPrimary, kPortraitRight}), (std::vector<int>{0, 1}));
  EXPECT_EQ(f.realCycle.LastWallpaperIndex, 1);
  EXPECT_LE(reads, 1 + kOrientationLookAhead);
  // Nothing was passed over: the next change goes on at 2.
  f.realCycle.ChangeWallpaper();
  EXPECT_EQ(f.Shown({kPrimary, kPortraitRight}), (std::vector<int>{2, 3}));
}

TEST(PicturePerMonitor, RandomDrawsFindEachMonitorItsOrientation) {
  MonitorFixture f;
  f.settings.selectionMode = 1;
  f.AddPictures("LLLPLLLL");
  for (int change = 0; change < 20; ++change) {
    f.realCycle.ChangeWallpaper();
    const std::vector<int> shown = f.Shown({kPrimary, kPortraitRight});
    EXPECT_NE(shown[0], 3);
    EXPECT_EQ(shown[1], 3);
    EXPECT_EQ(f.realCycle.LastWallpaperIndex, 3);
  }
  // One picture: both monitors show it, and the draws end.
  MonitorFixture one;
  one.settings.selectionMode = 1;
  one.AddPictures("L");
  one.realCycle.ChangeWallpaper();
  EXPECT_EQ(one.Shown({kPrimary, kPortraitRight}), (std::vector<int>{0, 0}));
}

TEST(PicturePerMonitor, APictureAppliedFromThePreviewGoesOnEveryMonitorFittedToEach) {
  MonitorFixture f;
  f.AddPictures("LP");
  f.realCycle.LastWallpaperIndex = 0;
  f.realCycle.RenderPictureFile(f.state.ListView1.Item(1).path);
  EXPECT_EQ(f.Shown({kPrimary, kPortraitRight}), (std::vector<int>{1, 1}));
  EXPECT_EQ(f.realCycle.LastWallpaperIndex, 0);
  EXPECT_EQ(f.Wallpaper().Width(), 25);
}

TEST(PicturePerMonitor, WithOneMonitorBothModesWriteWhatTheSamePictureModeWrites) {
  for (int mode : {1, 2}) {
    MonitorFixture f;
    f.fake.desktop.monitors = {};
    f.fake.desktop.screen = {16, 9};
    f.AddPictures("LP");
    f.settings.monitors = 0;
    f.realCycle.LastWallpaperIndex = 0;
    f.realCycle.ChangeWallpaper();
    const std::string same = f.fake.files.Get(f.kWallpaper);
    f.settings.monitors = mode;
    f.realCycle.LastWallpaperIndex = 0;
    f.realCycle.ChangeWallpaper();
    EXPECT_EQ(f.fake.files.Get(f.kWallpaper), same) << "mode " << mode;
    EXPECT_EQ(*f.DesktopValue("TileWallpaper"), RegistryValue::String("0"));
  }
}

TEST(PictureAcrossMonitors, OnePictureCoversTheVirtualScreenEachMonitorShowingItsPart) {
  MonitorFixture f;
  f.settings.monitors = 2;
  f.settings.positionMode = 1;  // "Centered": drawn 1:1, so every pixel can be checked
  f.fake.desktop.monitors = {kPortraitLeft, kPrimary};
  // A picture of the virtual screen's size whose every column has its own colour.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 25; ++x) pixels.push_back(0x010203u * static_cast<std::uint32_t>(x + 1));
  f.fake.files.Put("C:\\pics\\wide.bmp",
                   fixtures::BmpFile({.width = 25,
                                      .height = 16,
                                      .bits = 24,
                                      .pixels = fixtures::BmpRows(25, 24, pixels, true)}));
  f.state.ListView1.Add({"wide", "C:\\pics\\wide.bmp"});
  f.realCycle.ChangeWallpaper();
  const TBitmap32 b = f.Wallpaper();
  ASSERT_EQ(b.Width(), 25);
  // Wallpaper column x shows the desktop's column x (from the primary), so the picture's
  // column x + 9 (the picture starts at the left monitor's edge, 9 left of the primary).
  for (int x = 0; x < 25; ++x)
    EXPECT_EQ(MonitorFixture::At(b, x, 4), 0x010203u * static_cast<std::uint32_t>((x + 9) % 25 + 1))
        << x;
  EXPECT_EQ(*f.DesktopValue("TileWallpaper"), RegistryValue::String("1"));
}

TEST(PicturePerMonitor, AScreenChangeRendersEachMonitorsPictureAgainForItsNewSize) {
  MonitorFixture f;
  f.AddPictures("LLPL");
  f.realCycle.LastWallpaperIndex = 3;
  f.realCycle.ChangeWallpaper();
  ASSERT_EQ(f.Shown({kPrimary, kPortraitRight}), (std::vector<int>{0, 2}));
  f.fake.registry.Key(kSettingsKeyPath).erase(kLastTimeName);
  const MonitorRect wider{16, 0, 28, 20, false};
  f.fake.desktop.monitors = {kPrimary, wider};
  f.realCycle.RenderAgainForScreen();
  EXPECT_EQ(f.Wallpaper().Width(), 28);
  EXPECT_EQ(f.Wallpaper().Height(), 20);
  EXPECT_EQ(f.Shown({kPrimary, wider}), (std::vector<int>{0, 2}));
  EXPECT_EQ(f.realCycle.LastWallpaperIndex, 2);
  EXPECT_EQ(f.LastTime(), nullptr) << "a refit is no change";
}

}  // namespace
}  // namespace velmora
