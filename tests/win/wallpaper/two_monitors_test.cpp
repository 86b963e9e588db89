// A wallpaper for two monitors through the Win32 platform: the monitors as the system reports
// them, and the change that gives each its own picture in one tiled bitmap. It needs a desktop of
// a 1920 x 1080 primary and a 1080 x 1920 monitor to its right, which scripts/test.sh makes and
// names in VELMORA_TWO_MONITORS; on other desktops it is skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "app/app_root.h"
#include "imaging/picture.h"
#include "platform/win32/win32_platform.h"
#include "support/temp_tree.h"
#include "wallpaper/change_cycle.h"

namespace velmora {
namespace {

constexpr char kTestKey[] = "Software\\Velmora Tests\\TwoMonitors";

struct PerMonitorSettings : WallpaperSettings {
  WallpaperPosition PositionMode() override { return WallpaperPosition::ScaledResize; }
  WallpaperSelection SelectionMode() override { return WallpaperSelection::NextFile; }
  bool ShowProgressWindow() override { return false; }
  std::uint32_t BackgroundColor() override { return 0x00102030; }
  ChangeOrderMode ChangeOrder() override { return ChangeOrderMode::ManualOnly; }
  TimePeriodUnit TimeUnit() override { return TimePeriodUnit::Minutes; }
  int PeriodMinutes() override { return 30; }
  int PeriodHours() override { return 1; }
  int PeriodDays() override { return 1; }
  MonitorMode Monitors() override { return MonitorMode::PerMonitor; }
};

std::uint32_t At(const TBitmap32& b, int x, int y) {
  const std::uint8_t* p = b.ScanLine(y) + 4 * x;
  return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

class TwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VELMORA_TWO_MONITORS")) GTEST_SKIP() << "not on the two-monitor desktop";
  }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Velmora Tests"); }

  // A solid picture file in the program's own bitmap format.
  void Picture(const std::string& path, int width, int height, std::uint32_t rgb) {
    TBitmap32 b;
    b.SetSize(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = b.ScanLine(y) + 4 * x;
        p[0] = static_cast<std::uint8_t>(rgb);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb >> 16);
        p[3] = 255;
      }
    SaveBitmapFile(b, platform.files, platform.clock, path);
  }

  Win32Platform platform;
};

TEST_F(TwoMonitors, TheSystemReportsBothMonitorsOnAVirtualScreenOf3000By1920) {
  const MonitorLayout layout = ArrangeMonitors(platform.desktop.Monitors());
  ASSERT_EQ(layout.monitors.size(), 2u);
  EXPECT_EQ(layout.monitors[0], (MonitorRect{0, 0, 1920, 1080, true}));
  EXPECT_EQ(layout.monitors[1], (MonitorRect{1920, 0, 3000, 1920, false}));
  EXPECT_EQ(::GetSystemMetrics(SM_CXVIRTUALSCREEN), 3000);
  EXPECT_EQ(::GetSystemMetrics(SM_CYVIRTUALSCREEN), 1920);
}

TEST_F(TwoMonitors, APictureForEachMonitorFillsEachWithItsOrientationInOneTiledWallpaper) {
  TempTree tree;
  const std::string landscape = tree.Root() + "\\wide.bmp", portrait = tree.Root() + "\\tall.bmp";
  Picture(portrait, 90, 160, 0x0000FF);
  Picture(landscape, 160, 90, 0xFF0000);

  AppState state(platform.View());
  state.WindowsDir = tree.Root() + "\\";
  state.SettingsKey = platform.registry.OpenCurrentUserKey(kTestKey);
  PerMonitorSettings settings;
  DesktopWallpaper desktop(*state.platform.registry, *state.platform.desktop,
                           *state.platform.windowing, settings);
  WallpaperRenderer renderer(WallpaperRendererParts(state), settings, desktop);
  ChangeCycle cycle(ChangeCycleParts(state), settings, LoadPictureFile(platform.files), renderer);
  // The portrait picture comes first in the list: the primary passes over it.
  state.ListView1.Add({"tall", portrait});
  state.ListView1.Add({"wide", landscape});
  cycle.LastWallpaperIndex = 1;
  cycle.ChangeWallpaper();

  TBitmap32 wallpaper;
  LoadBitmapFile(wallpaper, platform.files, state.WindowsDir + kWallpaperFileName);
  ASSERT_EQ(wallpaper.Width(), 3000);
  ASSERT_EQ(wallpaper.Height(), 1920);
  // "Scaled resize" of pictures with their monitors' proportions: each fills its monitor.
  for (auto [x, y] : {std::pair{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}, {960, 540}})
    EXPECT_EQ(At(wallpaper, x, y), 0xFF0000u) << x << "," << y;
  for (auto [x, y] : {std::pair{1920, 0}, {2999, 0}, {1920, 1919}, {2999, 1919}, {2460, 960}})
    EXPECT_EQ(At(wallpaper, x, y), 0x0000FFu) << x << "," << y;
  // Below the primary, on no monitor: the background colour.
  EXPECT_EQ(At(wallpaper, 960, 1500), 0x302010u);

  char tile[8] = {};
  DWORD size = sizeof tile;
  ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper",
                           RRF_RT_REG_SZ, nullptr, tile, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(tile, "1");
  EXPECT_EQ(renderer.LastAppliedFiles(), (std::vector<std::string>{landscape, portrait}));
}

}  // namespace
}  // namespace velmora
