// ApplyDesktopWallpaper against the fake platform: what is written and called, in which order.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace velmora {
namespace {

// Google Test builds a new object for each TEST_F, so no log, window list or planned failure
// carries over from one test to the next.
class DesktopWallpaperTest : public ::testing::Test, public EngineFixture {};

TEST_F(DesktopWallpaperTest, WritesTextValuesThenColourWallpaperAndF5DownUpEachLookedUp) {
  for (bool tile : {true, false}) {
    // Both tile values run on the same fixture, so the three logs are emptied first; otherwise the
    // second round would compare against the writes and posts of the first.
    fake.registry.writeLog.clear();
    fake.desktop.log.clear();
    fake.windowing.posted.clear();
    fake.windowing.windows = {{0x500, "Progman", ""}};
    // The shell's window is replaced after the first lookup: the key-up must find the new one.
    int finds = 0;
    // The hook runs after a lookup has its answer, so the first find still gives 0x500 and only
    // the second sees 0x600. The new entry is spelt "progman" and has a title, so the lookup must
    // match whatever the case or the title.
    fake.desktop.afterFind = [&] {
      if (++finds == 1) fake.windowing.windows = {{0x600, "progman", "Program Manager"}};
    };

    desktop.ApplyDesktopWallpaper("C:\\windows\\Velmora.bmp", tile);

    EXPECT_EQ(fake.registry.writeLog,
              (std::vector<std::string>{"Control Panel\\Desktop\\TileWallpaper",
                                        "Control Panel\\Desktop\\WallpaperStyle",
                                        "Control Panel\\Desktop\\Wallpaper"}));
    EXPECT_EQ(*DesktopValue("TileWallpaper"), RegistryValue::String(tile ? "1" : "0"));
    EXPECT_EQ(*DesktopValue("WallpaperStyle"), RegistryValue::String("0"));
    EXPECT_EQ(*DesktopValue("Wallpaper"), RegistryValue::String("C:\\windows\\Velmora.bmp"));
    EXPECT_EQ(fake.desktop.log,
              (std::vector<std::string>{"color 0x00345678", "wallpaper C:\\windows\\Velmora.bmp",
                                        "find Progman", "find Progman"}));
    // An assertion, because indexing the two entries below would be out of range if fewer were
    // posted.
    ASSERT_EQ(fake.windowing.posted.size(), 2u);
    const auto& down = fake.windowing.posted[0];
    const auto& up = fake.windowing.posted[1];
    EXPECT_EQ(down.window, 0x500u);
    EXPECT_EQ(down.message, 0x0100u);
    EXPECT_EQ(up.window, 0x600u);
    EXPECT_EQ(up.message, 0x0101u);
    for (const auto& p : fake.windowing.posted) {
      EXPECT_EQ(p.wParam, 0x74u);
      EXPECT_EQ(p.lParam, 0);
    }
  }
}

TEST_F(DesktopWallpaperTest, AFailingRegistryStepEndsItThere) {
  struct Case {
    const char* failing;  // a value name, or "" for the key's open
    // Successful writes expected before the failure: with "WallpaperStyle" failing,
    // "TileWallpaper" has already gone in, hence 1.
    std::size_t writesBefore;
  } cases[] = {{"", 0}, {"TileWallpaper", 0}, {"WallpaperStyle", 1}, {"Wallpaper", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    fake.registry.writeLog.clear();
    fake.registry.failOpen.clear();
    fake.registry.failWriteValue.clear();
    if (*c.failing)
      fake.registry.failWriteValue.insert(c.failing);
    else
      fake.registry.failOpen.insert(kDesktopKeyPath);
    EXPECT_THROW(desktop.ApplyDesktopWallpaper(kWallpaper, false), PlatformError);
    EXPECT_EQ(fake.registry.writeLog.size(), c.writesBefore);
    EXPECT_TRUE(fake.desktop.log.empty());
    EXPECT_TRUE(fake.windowing.posted.empty());
  }
}

TEST_F(DesktopWallpaperTest, WithoutTheShellsWindowNothingIsPostedAndNothingFails) {
  fake.windowing.windows.clear();
  desktop.ApplyDesktopWallpaper(kWallpaper, false);
  // Colour, wallpaper and two lookups: the key-up looks for the window again even though the
  // key-down found none.
  EXPECT_EQ(fake.desktop.log.size(), 4u);
  EXPECT_TRUE(fake.windowing.posted.empty());
}

}  // namespace
}  // namespace velmora
