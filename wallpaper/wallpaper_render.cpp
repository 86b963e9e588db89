#include <algorithm>
#include <cmath>
#include <cstdint>

#include "settings/last_time.h"
#include "wallpaper/wallpaper_engine.h"

namespace velmora {

namespace {

enum PositionMode { kScaledResize = 0, kCentered = 1, kTiled = 2, kStretch = 3 };

// The picture fitted into the screen with its aspect kept; a side that would come out as 0
// pixels is made 1, so the file is never empty.
ScreenSize FitToScreen(int pw, int ph, ScreenSize screen) {
  const std::int64_t sw = screen.width, sh = screen.height;
  std::int64_t w, h;
  if (static_cast<double>(pw) / ph > static_cast<double>(sw) / static_cast<double>(sh)) {
    w = sw;
    h = static_cast<std::int64_t>(std::floor(static_cast<double>(sw * ph) / pw));
  } else {
    h = sh;
    w = static_cast<std::int64_t>(std::floor(static_cast<double>(sh * pw) / ph));
  }
  return {static_cast<int>(std::max<std::int64_t>(w, 1)),
          static_cast<int>(std::max<std::int64_t>(h, 1))};
}

// The bitmap made in modes 0 and 3, and the rectangle the picture is drawn into.
struct Placement {
  ScreenSize size;
  TRect rect;
};

Placement PlaceOnScreen(int mode, int pw, int ph, ScreenSize screen) {
  ScreenSize size{std::max(screen.width, 1), std::max(screen.height, 1)};
  TRect rect{0, 0, size.width, size.height};
  if (mode == kScaledResize) {
    size = FitToScreen(pw, ph, size);
    // One pixel beyond the bitmap on both sides: the last column and row are cut off.
    rect = {0, 0, size.width + 1, size.height + 1};
  }
  return {size, rect};
}

}  // namespace

DrawSizeFn WallpaperEngine::WallpaperDrawSize() const {
  const int mode = settings_.PositionMode();
  if (mode != kScaledResize && mode != kStretch) return {};
  const ScreenSize screen = state_.platform.desktop->PrimaryScreenSize();
  return [mode, screen](PictureSize full) {
    const TRect rect =
        PlaceOnScreen(mode, static_cast<int>(full.width), static_cast<int>(full.height), screen)
            .rect;
    return PictureSize{static_cast<std::uint32_t>(rect.Right - rect.Left),
                       static_cast<std::uint32_t>(rect.Bottom - rect.Top)};
  };
}

void WallpaperEngine::RenderWallpaper(TBitmap32& source) {
  Render(source,
         {static_cast<std::uint32_t>(source.Width()), static_cast<std::uint32_t>(source.Height())});
}

void WallpaperEngine::Render(TBitmap32& source, PictureSize picture) {
  if (source.Empty()) return;
  // After the shutdown sequence (a change that ran nested inside it) nothing more is written.
  if (!state_.SettingsKey) throw Error("the settings key is closed");
  Platform& platform = state_.platform;
  const std::string path = state_.WindowsDir + kWallpaperFileName;

  const int mode = settings_.PositionMode();
  if (mode == kScaledResize || mode == kStretch) {
    const auto [size, rect] =
        PlaceOnScreen(mode, static_cast<int>(picture.width), static_cast<int>(picture.height),
                      platform.desktop->PrimaryScreenSize());
    TBitmap32 rendered;
    rendered.SetSize(size.width, size.height);
    source.SetStretchFilter(TStretchFilter::Spline);
    source.DrawTo(rendered, rect);
    if (&source == preview_) source.SetStretchFilter(TStretchFilter::Linear);
    rendered.SaveToFile(*platform.files, path);
  } else {
    // Centring and tiling are the desktop's.
    source.SaveToFile(*platform.files, path);
  }

  ApplyDesktopWallpaper(path, settings_.PositionMode() == kTiled);

  WriteLastTime(*state_.SettingsKey, platform.clock->LocalNow());
}

}  // namespace velmora
