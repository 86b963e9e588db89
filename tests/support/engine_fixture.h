// A program in memory with the wallpaper engine's parts over the fake platform: fixed settings, a
// recording progress window and a picture loader that makes bitmaps from a table of sizes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app_root.h"
#include "support/app_fixture.h"
#include "wallpaper/change_cycle.h"
#include "wallpaper/change_scheduler.h"
#include "wallpaper/desktop_wallpaper.h"
#include "wallpaper/last_time.h"
#include "wallpaper/wallpaper_render.h"

namespace velmora {

// Each call reads the field afresh, so a test can change a setting between two steps. The modes
// are held as plain indexes and converted on the way out.
struct FixedWallpaperSettings : WallpaperSettings {
  WallpaperPosition PositionMode() override { return PositionFromIndex(positionMode); }
  WallpaperSelection SelectionMode() override { return SelectionFromIndex(selectionMode); }
  bool ShowProgressWindow() override { return showProgress; }
  std::uint32_t BackgroundColor() override { return color; }
  ChangeOrderMode ChangeOrder() override { return ChangeOrderFromIndex(changeOrder); }
  TimePeriodUnit TimeUnit() override { return TimeUnitFromIndex(timeUnit); }
  int PeriodMinutes() override { return minutes; }
  int PeriodHours() override { return hours; }
  int PeriodDays() override { return days; }
  MonitorMode Monitors() override { return MonitorModeFromIndex(monitors); }

  int positionMode = 0, selectionMode = 0, monitors = 0;
  bool showProgress = true;
  std::uint32_t color = 0x00345678;
  int changeOrder = 0, timeUnit = 0, minutes = 30, hours = 1, days = 1;
};

// Has its own log, separate from the main window view's, so the order between the two cannot be
// read from them.
struct RecordingProgressView : ProgressView {
  void ShowProgress() override { log.push_back("show"); }
  void RepaintProgressNow() override { log.push_back("repaint"); }
  void SetProgressPosition(std::uint8_t p) override { log.push_back("at " + std::to_string(p)); }
  void HideProgress() override { log.push_back("hide"); }
  std::vector<std::string> log;
};

// The real cycle, renderer, desktop and scheduler run here; only the platform, settings, views and
// picture loader are replaced. The loader captures `this`, so a fixture must not be copied or
// moved.
struct EngineFixture : AppFixture {
  static constexpr const char* kWallpaper = "C:\\windows\\Velmora.bmp";

  EngineFixture()
      : cycle(
            ChangeCycleParts(state), settings,
            [this](const std::string& path, TBitmap32& bitmap, const ProgressFn& progress,
                   const DrawSizeFn&) {
              Load(path, bitmap, progress);
              // The returned size is left empty whatever was loaded; the picture's real size is
              // found only in the bitmap.
              return PictureSize{};
            },
            renderer) {
    // This body runs after all members are built, so the parts were constructed before these
    // values were set.
    state.WindowsDir = "C:\\windows\\";
    state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
    fake.windowing.windows.push_back({0x500, "Progman", "Program Manager"});
    cycle.SetProgressView(&progress);
  }

  // Pictures are 4 by 3 unless `sizes` says otherwise; a path in `broken` fails to load.
  void Load(const std::string& path, TBitmap32& bitmap, const ProgressFn& progressFn) {
    // Recorded before anything can throw, so a broken picture still counts as a load.
    loads.push_back(path);
    loadHadProgress.push_back(static_cast<bool>(progressFn));
    if (progressFn) progressFn(40);
    // Thrown after the progress report and before the bitmap is touched, so a failed load leaves
    // the bitmap as it came in.
    if (broken.count(path)) throw PictureError("Unknown picture file extension (.xyz)");
    auto it = sizes.find(path);
    const ScreenSize size = it != sizes.end() ? it->second : ScreenSize{4, 3};
    bitmap.SetSize(size.width, size.height);
    Paint(bitmap);
  }
  // A pattern that differs in every pixel, so resampling shows.
  static void Paint(TBitmap32& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) {
        std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
        // The casts keep the low 8 bits: pixel x = 2, y = 1 gets 85, 81, 26, and at x = 7, y = 0
        // the first byte is 259 - 256 = 3.
        p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
        p[1] = static_cast<std::uint8_t>(x * 5 + y * 71);
        p[2] = static_cast<std::uint8_t>(x * y * 13);
        p[3] = 255;
      }
  }
  // Numbering starts at 0 on every call, so a second call hands over the same paths again.
  void AddPictures(int n) {
    for (int i = 0; i < n; ++i) state.ListView1.Add({FileNamePart(Path(i)), Path(i)});
  }
  static std::string Path(int i) {
    std::string path = "C:\\pics\\p";
    path += std::to_string(i);
    path += ".jpg";
    return path;
  }
  // Undoes Path(): in C:\pics\p12.jpg the last "\p" is the one before 12, and stoi stops at the
  // dot, giving 12. A load that never happened makes at() throw.
  int LoadedIndex(std::size_t load) const {
    const std::string& p = loads.at(load);
    return std::stoi(p.substr(p.rfind("\\p") + 2));
  }
  const RegistryValue* LastTime() const {
    return fake.registry.Find(kSettingsKeyPath, kLastTimeName);
  }
  const RegistryValue* DesktopValue(const std::string& name) const {
    return fake.registry.Find(kDesktopKeyPath, name);
  }

  // Keep this order: `desktop` uses `settings`, `renderer` uses `desktop`, `cycle` uses `renderer`
  // and `scheduler` uses `cycle`.
  FixedWallpaperSettings settings;
  RecordingProgressView progress;
  DesktopWallpaper desktop{*state.platform.registry, *state.platform.desktop,
                           *state.platform.windowing, settings};
  WallpaperRenderer renderer{WallpaperRendererParts(state), settings, desktop};
  ChangeCycle cycle;
  ChangeScheduler scheduler{ChangeSchedulerParts(state, view), settings, cycle};
  // Keyed by the full path, as Path() spells it; the match is exact, case included.
  std::map<std::string, ScreenSize> sizes;
  std::set<std::string> broken;
  std::vector<std::string> loads;
  // Runs in step with `loads`: entries at the same index belong to the same load.
  std::vector<bool> loadHadProgress;
};

}  // namespace velmora
