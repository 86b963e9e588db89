// One picture on the wallpaper list of a fake program whose files are real ones on the disk:
// ChangeWallpaper on a 1920 x 1080 screen in "Scaled resize", writing folder + "Velmora.bmp".
#pragma once

#include <string>

#include "app/app_root.h"
#include "bench/disk_files.h"
#include "platform/fake/fake_platform.h"
#include "wallpaper/change_cycle.h"

namespace velmora {

struct ScaledResizeSettings : WallpaperSettings {
  WallpaperPosition PositionMode() override { return WallpaperPosition::ScaledResize; }
  WallpaperSelection SelectionMode() override { return WallpaperSelection::NextFile; }
  bool ShowProgressWindow() override { return false; }
  std::uint32_t BackgroundColor() override { return 0; }
  ChangeOrderMode ChangeOrder() override { return ChangeOrderMode::TimePeriods; }
  TimePeriodUnit TimeUnit() override { return TimePeriodUnit::Minutes; }
  int PeriodMinutes() override { return 30; }
  int PeriodHours() override { return 1; }
  int PeriodDays() override { return 1; }
};

class ChangeRig {
 public:
  // `folder` ends with a slash.
  ChangeRig(const std::string& picture, const std::string& folder) {
    fake_.desktop.screen = {1920, 1080};
    app_.WindowsDir = folder;
    app_.SettingsKey = fake_.registry.OpenCurrentUserKey(kSettingsKeyPath);
    app_.ListView1.Add({"picture", picture});
  }
  void ChangeWallpaper() { cycle_.ChangeWallpaper(); }

 private:
  FakePlatform fake_;
  DiskFiles disk_;
  Platform platform_ = WithDisk(fake_.View(), disk_);
  AppState app_{platform_};
  ScaledResizeSettings settings_;
  // The program's own loader: once the change passes the screen size to it for a scaled decode,
  // the benchmarks measure that too.
  DesktopWallpaper desktop_{*platform_.registry, *platform_.desktop, *platform_.windowing,
                            settings_};
  WallpaperRenderer renderer_{WallpaperRendererParts(app_), settings_, desktop_};
  ChangeCycle cycle_{ChangeCycleParts(app_), settings_, LoadPictureFile(disk_), renderer_};

  static Platform WithDisk(Platform platform, FileSystem& files) {
    platform.files = &files;
    return platform;
  }
};

}  // namespace velmora
