// The engine over the real Options dialog: its controls are read at each use; the tray menu, the
// global hot key (in every change order) and Timer3 reach it.
#include "app/options_wallpaper_settings.h"

#include <gtest/gtest.h>

#include "app/app_root.h"
#include "support/app_fixture.h"
#include "wallpaper/last_time.h"

namespace velmora {
namespace {

class OptionsWallpaperSettingsTest : public ::testing::Test, public AppFixture {
 protected:
  OptionsWallpaperSettingsTest()
      : root(state, [this](const std::string& path, TBitmap32& bitmap, const ProgressFn&,
                           const DrawSizeFn&) {
          loads.push_back(path);
          bitmap.SetSize(4, 2);
          return PictureSize{};
        }) {
    root.Views.main.Bind(&view);
    state.WindowsDir = "C:\\windows\\";
    state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
    state.ListView1.Add({"a.jpg", "C:\\a.jpg"});
    root.Views.main.Bind(&view);
    options.FormCreate();
  }
  std::string DesktopText(const char* name) {
    return fake.registry.Find(kDesktopKeyPath, name)->data;
  }
  std::vector<std::string> loads;
  AppRoot root;
  TOptions& options = root.Options;
  ChangeCycle& cycle = root.Cycle;
  TMainForm& form = root.MainForm;
};

TEST_F(OptionsWallpaperSettingsTest, TheTrayAndTheHotKeyChangeInEveryChangeOrder) {
  const FakeHotKeys::Combination ctrlShiftW{kModControl | kModShift, 0x57};
  for (int order : {0, 1, 2, -1}) {
    options.Radio1.SetItemIndex(order);
    loads.clear();
    EXPECT_TRUE(fake.hotKeys.Press(ctrlShiftW));
    form.ChangeWallpaper1Click();
    EXPECT_EQ(loads.size(), 2u) << "order " << order;
  }
}

// A game or a presentation holds back only the scheduled change: what the user asks for comes at
// once, and the first tick after it ends makes the change that waited.
TEST_F(OptionsWallpaperSettingsTest, AFullScreenProgramHoldsBackOnlyTheScheduledChange) {
  const FakeHotKeys::Combination ctrlShiftW{kModControl | kModShift, 0x57};
  options.Radio1.SetItemIndex(0);
  options.Radio3.SetItemIndex(0);
  options.Spin1.SetValue(1);
  WriteLastTime(*state.SettingsKey, {2026, 12, 20, 10, 0, 0, 0});
  fake.desktop.notificationState = UserNotificationState::RunningFullScreenDirect3D;
  form.Timer3Timer();
  form.Timer3Timer();
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(fake.hotKeys.Press(ctrlShiftW));
  form.ChangeWallpaper1Click();
  EXPECT_EQ(loads.size(), 2u);

  WriteLastTime(*state.SettingsKey, {2026, 12, 20, 10, 0, 0, 0});
  fake.desktop.notificationState = UserNotificationState::AcceptsNotifications;
  form.Timer3Timer();
  EXPECT_EQ(loads.size(), 3u);
}

TEST_F(OptionsWallpaperSettingsTest, TheControlsAreReadAtTheMomentOfUse) {
  options.Radio4.SetItemIndex(2);
  options.ColorEdit.SetText("$00102030");
  options.Check3.Checked = false;
  cycle.ChangeWallpaper();
  EXPECT_EQ(DesktopText("TileWallpaper"), "1");
  EXPECT_EQ(fake.desktop.SystemColor(kColorBackground), 0x00102030u);
  EXPECT_EQ(fake.pump.calls, 0);  // no progress window, so no wait

  options.Radio4.SetItemIndex(3);
  options.Radio1.SetItemIndex(0);
  options.Radio3.SetItemIndex(1);  // hours: Spin2
  options.Spin1.SetValue(1000);
  options.Spin2.SetValue(2);
  WriteLastTime(*state.SettingsKey, {2026, 12, 20, 10, 0, 0, 0});  // two hours before the clock
  loads.clear();
  form.Timer3Timer();
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_TRUE(view.TimerEnabled(MainTimer::Timer3));
  EXPECT_EQ(DesktopText("TileWallpaper"), "0");
  EXPECT_EQ(fake.files.Get("C:\\windows\\Velmora.bmp").size(), 54u + 4 * 1920 * 1080);
}

}  // namespace
}  // namespace velmora
