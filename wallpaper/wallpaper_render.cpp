#include "wallpaper/wallpaper_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/picture.h"
#include "wallpaper/last_time.h"

namespace velmora {

namespace {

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

// The picture scaled to cover the whole screen with its aspect kept, centred; the sides that
// reach beyond the screen are cut off.
TRect CoverScreen(int pw, int ph, ScreenSize screen) {
  const std::int64_t sw = screen.width, sh = screen.height;
  std::int64_t w = sw, h = sh;
  if (static_cast<double>(pw) / ph > static_cast<double>(sw) / static_cast<double>(sh))
    w = std::max<std::int64_t>(
        sw, static_cast<std::int64_t>(std::floor(static_cast<double>(sh * pw) / ph)));
  else
    h = std::max<std::int64_t>(
        sh, static_cast<std::int64_t>(std::floor(static_cast<double>(sw * ph) / pw)));
  // A sliver of a picture on a wall of screens: kept within the coordinates' range.
  w = std::min<std::int64_t>(w, 1 << 29);
  h = std::min<std::int64_t>(h, 1 << 29);
  const auto left = static_cast<int>((sw - w) / 2), top = static_cast<int>((sh - h) / 2);
  return {left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

// The bitmap made in the modes that resample, and the rectangle the picture is drawn into.
struct Placement {
  ScreenSize size;
  TRect rect;
};

Placement PlaceOnScreen(WallpaperPosition mode, int pw, int ph, ScreenSize screen);

// The areas a spread wallpaper draws one picture into: the virtual screen, or each monitor.
std::vector<ScreenSize> SpreadAreas(const MonitorLayout& layout, MonitorMode monitors) {
  if (monitors == MonitorMode::Spanning)
    return {{AreaWidth(layout.bounds), AreaHeight(layout.bounds)}};
  std::vector<ScreenSize> areas;
  for (const MonitorRect& m : layout.monitors) areas.push_back({AreaWidth(m), AreaHeight(m)});
  return areas;
}

// A picture shown on every area is decoded for the largest drawing of it.
DrawSizeFn SpreadDrawSize(const MonitorLayout& layout, WallpaperPosition mode,
                          MonitorMode monitors) {
  return [mode, areas = SpreadAreas(layout, monitors)](PictureSize full) {
    PictureSize draw;
    for (const ScreenSize area : areas) {
      const TRect rect =
          PlaceOnScreen(mode, static_cast<int>(full.width), static_cast<int>(full.height), area)
              .rect;
      draw.width = std::max(draw.width, static_cast<std::uint32_t>(rect.Right - rect.Left));
      draw.height = std::max(draw.height, static_cast<std::uint32_t>(rect.Bottom - rect.Top));
    }
    return draw;
  };
}

void FillBitmap(TBitmap32& bitmap, std::uint32_t color) {
  const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(color >> 16),
                                 static_cast<std::uint8_t>(color >> 8),
                                 static_cast<std::uint8_t>(color), 255};
  std::uint8_t* p = bitmap.Bits();
  const std::size_t bytes = static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 4;
  for (std::size_t i = 0; i < bytes; i += 4) std::copy(pixel, pixel + 4, p + i);
}

Placement PlaceOnScreen(WallpaperPosition mode, int pw, int ph, ScreenSize screen) {
  ScreenSize size{std::max(screen.width, 1), std::max(screen.height, 1)};
  TRect rect{0, 0, size.width, size.height};
  if (mode == WallpaperPosition::ScaledResize) {
    size = FitToScreen(pw, ph, size);
    // One pixel beyond the bitmap on both sides: the last column and row are cut off.
    rect = {0, 0, size.width + 1, size.height + 1};
  } else if (mode == WallpaperPosition::Fill) {
    rect = CoverScreen(pw, ph, size);
  }
  return {size, rect};
}

}  // namespace

// WindowsDir + "Velmora.bmp" where that folder takes the file. Windows 10 and 11 refuse it to a
// user who is not elevated; the file then goes to the user's local application data folder.
// Returns the path written.
std::string WallpaperRenderer::SaveWallpaperFile(const TBitmap32& bitmap) {
  const std::string path = parts_.paths.WindowsDir + kWallpaperFileName;
  try {
    SaveBitmapFile(bitmap, parts_.files, parts_.clock, path);
    return path;
  } catch (const AccessDeniedError&) {
    const std::string appData = parts_.system.LocalAppDataDirectory();
    if (appData.empty()) throw;
    const std::string folder = appData + "\\" + kWallpaperFolderName;
    parts_.files.CreateFolder(folder);
    const std::string own = folder + "\\" + kWallpaperFileName;
    SaveBitmapFile(bitmap, parts_.files, parts_.clock, own);
    return own;
  }
}

DrawSizeFn WallpaperRenderer::WallpaperDrawSize() const {
  const WallpaperPosition mode = settings_.PositionMode();
  if (mode != WallpaperPosition::ScaledResize && mode != WallpaperPosition::Stretch &&
      mode != WallpaperPosition::Fill)
    return {};
  if (const auto layout = SpreadLayout())
    return SpreadDrawSize(*layout, mode, settings_.Monitors());
  const ScreenSize screen = parts_.desktop.PrimaryScreenSize();
  return [mode, screen](PictureSize full) {
    const TRect rect =
        PlaceOnScreen(mode, static_cast<int>(full.width), static_cast<int>(full.height), screen)
            .rect;
    return PictureSize{static_cast<std::uint32_t>(rect.Right - rect.Left),
                       static_cast<std::uint32_t>(rect.Bottom - rect.Top)};
  };
}

void WallpaperRenderer::RenderWallpaper(TBitmap32& source, const std::string& file) {
  Render(source,
         {static_cast<std::uint32_t>(source.Width()), static_cast<std::uint32_t>(source.Height())},
         file);
}

void WallpaperRenderer::Render(TBitmap32& source, PictureSize picture, const std::string& file,
                               RenderKind kind) {
  if (source.Empty()) return;
  // After the shutdown sequence (a change that ran nested inside it) nothing more is written.
  if (!parts_.paths.SettingsKey) throw Error("the settings key is closed");
  if (const auto layout = SpreadLayout()) {
    RenderSpread(*layout, source, picture, file, kind);
    return;
  }
  std::string path;

  using enum WallpaperPosition;
  const WallpaperPosition mode = settings_.PositionMode();
  if (mode == ScaledResize || mode == Stretch || mode == Fill) {
    const auto [size, rect] =
        PlaceOnScreen(mode, static_cast<int>(picture.width), static_cast<int>(picture.height),
                      parts_.desktop.PrimaryScreenSize());
    TBitmap32 rendered;
    rendered.SetSize(size.width, size.height);
    source.SetStretchFilter(TStretchFilter::Spline);
    source.DrawTo(rendered, rect);
    if (&source == preview_) source.SetStretchFilter(TStretchFilter::Linear);
    path = SaveWallpaperFile(rendered);
  } else {
    // Centring and tiling are the desktop's.
    path = SaveWallpaperFile(source);
  }

  ApplyDesktopWallpaper(path, settings_.PositionMode() == Tiled);
  lastAppliedFile_ = file;
  lastAppliedFiles_ = {file};

  if (kind == RenderKind::Change) WriteLastTime(*parts_.paths.SettingsKey, parts_.clock.LocalNow());
}

std::optional<MonitorLayout> WallpaperRenderer::SpreadLayout() const {
  if (settings_.Monitors() == MonitorMode::SamePicture) return std::nullopt;
  MonitorLayout layout = ArrangeMonitors(parts_.desktop.Monitors());
  if (layout.monitors.size() < 2) return std::nullopt;
  return layout;
}

DrawSizeFn WallpaperRenderer::DrawSizeFor(ScreenSize area) const {
  const WallpaperPosition mode = settings_.PositionMode();
  if (mode == WallpaperPosition::Centered || mode == WallpaperPosition::Tiled) return {};
  MonitorLayout one;
  one.monitors = {{0, 0, area.width, area.height, true}};
  return SpreadDrawSize(one, mode, MonitorMode::PerMonitor);
}

TBitmap32 WallpaperRenderer::NewSpreadWallpaper(const MonitorLayout& layout) const {
  TBitmap32 wallpaper;
  wallpaper.SetSize(AreaWidth(layout.bounds), AreaHeight(layout.bounds));
  FillBitmap(wallpaper, settings_.BackgroundColor());
  return wallpaper;
}

void WallpaperRenderer::PlaceOnMonitor(TBitmap32& wallpaper, const MonitorLayout& layout,
                                       TBitmap32& source, PictureSize picture,
                                       const MonitorRect& area) {
  if (source.Empty()) return;
  const ScreenSize size{AreaWidth(area), AreaHeight(area)};
  TBitmap32 shown;
  shown.SetSize(size.width, size.height);
  FillBitmap(shown, settings_.BackgroundColor());
  const WallpaperPosition mode = settings_.PositionMode();
  if (mode == WallpaperPosition::Tiled) {
    for (int y = 0; y < size.height; y += source.Height())
      for (int x = 0; x < size.width; x += source.Width()) CopyClipped(source, shown, x, y);
  } else if (mode == WallpaperPosition::Centered) {
    CopyClipped(source, shown, (size.width - source.Width()) / 2,
                (size.height - source.Height()) / 2);
  } else {
    // Fitted as for a screen of the area's size, then centred on it as the desktop would.
    const auto [fitted, rect] = PlaceOnScreen(mode, static_cast<int>(picture.width),
                                              static_cast<int>(picture.height), size);
    TBitmap32 drawn;
    drawn.SetSize(fitted.width, fitted.height);
    source.SetStretchFilter(TStretchFilter::Spline);
    source.DrawTo(drawn, rect);
    if (&source == preview_) source.SetStretchFilter(TStretchFilter::Linear);
    CopyClipped(drawn, shown, (size.width - fitted.width) / 2, (size.height - fitted.height) / 2);
  }
  PlaceWrapped(shown, area, layout, wallpaper);
}

void WallpaperRenderer::ApplySpread(const TBitmap32& wallpaper, std::vector<std::string> files,
                                    RenderKind kind) {
  if (!parts_.paths.SettingsKey) throw Error("the settings key is closed");
  const std::string path = SaveWallpaperFile(wallpaper);
  ApplyDesktopWallpaper(path, true);
  lastAppliedFile_ = files.empty() ? std::string() : files.front();
  lastAppliedFiles_ = std::move(files);
  if (kind == RenderKind::Change) WriteLastTime(*parts_.paths.SettingsKey, parts_.clock.LocalNow());
}

void WallpaperRenderer::RenderSpread(const MonitorLayout& layout, TBitmap32& source,
                                     PictureSize picture, const std::string& file,
                                     RenderKind kind) {
  TBitmap32 wallpaper = NewSpreadWallpaper(layout);
  if (settings_.Monitors() == MonitorMode::Spanning) {
    PlaceOnMonitor(wallpaper, layout, source, picture, layout.bounds);
  } else {
    for (const MonitorRect& m : layout.monitors)
      PlaceOnMonitor(wallpaper, layout, source, picture, m);
  }
  ApplySpread(wallpaper, std::vector<std::string>(layout.monitors.size(), file), kind);
}

}  // namespace velmora
