#include "wallpaper/change_cycle.h"

#include <algorithm>

#include "core/app_state.h"
#include "imaging/picture_header_size.h"

namespace velmora {

ChangeCycle::ChangeCycle(const Parts& parts, WallpaperSettings& settings, PictureLoader loader,
                         WallpaperRenderer& renderer)
    : list_(parts.list),
      random_(parts.random),
      pump_(parts.pump),
      files_(parts.files),
      settings_(settings),
      loader_(std::move(loader)),
      renderer_(renderer),
      headerSize_([&files = parts.files](const std::string& path) {
        return PictureFileHeaderSize(files, path);
      }) {}

int ChangeCycle::Random(int n) const { return velmora::Random(random_, n); }

void ChangeCycle::ChangeWallpaper() {
  const int count = list_.Count();
  if (LastWallpaperIndex == -1) LastWallpaperIndex = Random(count);
  if (count < 2) LastWallpaperIndex = -1;
  if (count == 0) return;

  std::optional<MonitorLayout> layout;
  std::vector<std::string> perMonitor;
  if (settings_.Monitors() == MonitorMode::PerMonitor) layout = renderer_.SpreadLayout();
  if (layout) {
    perMonitor = PickPerMonitor(*layout, count);
  } else if (settings_.SelectionMode() == WallpaperSelection::NextFile) {
    ++LastWallpaperIndex;
  } else {
    int r;
    do {
      r = Random(count);
    } while (r == LastWallpaperIndex);
    LastWallpaperIndex = r;
  }
  if (LastWallpaperIndex >= count) LastWallpaperIndex = 0;

  // Kept until the cycle ends, also when it fails.
  TBitmap32 bitmap;
  ProgressFn progress;
  if (settings_.ShowProgressWindow() && progress_) {
    progress_->ShowProgress();
    progress_->RepaintProgressNow();
    progress = [this](std::uint8_t percentDone) { LoadProgress(percentDone); };
  }
  if (layout)
    RenderPerMonitor(*layout, perMonitor, progress, RenderKind::Change);
  else
    LoadAndRender(list_.Item(LastWallpaperIndex).path, bitmap, progress);

  if (settings_.ShowProgressWindow()) {
    // One pass over the pending messages, then hide: the wait never outlasts the queue. Whatever
    // ran inside the pass (even the shutdown) leaves nothing here but the window to hide.
    pump_.ProcessPendingMessages();
    if (progress_) progress_->HideProgress();
  }
}

void ChangeCycle::RenderPictureFile(const std::string& path) {
  TBitmap32 bitmap;
  LoadAndRender(path, bitmap, {});
}

void ChangeCycle::RenderAgainForScreen() {
  std::vector<std::string> files = renderer_.LastAppliedFiles();
  std::erase_if(files, [this](const std::string& f) { return f.empty() || !files_.IsFile(f); });
  const bool different = !files.empty() && std::any_of(files.begin(), files.end(),
                                                       [&](auto& f) { return f != files[0]; });
  if (different && settings_.Monitors() == MonitorMode::PerMonitor) {
    if (const auto layout = renderer_.SpreadLayout()) {
      RenderPerMonitor(*layout, files, {}, RenderKind::SameForNewScreen);
      return;
    }
  }
  const std::string path = renderer_.LastAppliedFile();
  if (path.empty() || !files_.IsFile(path)) return;
  TBitmap32 bitmap;
  LoadAndRender(path, bitmap, {}, RenderKind::SameForNewScreen);
}

void ChangeCycle::LoadAndRender(const std::string& path, TBitmap32& bitmap,
                                const ProgressFn& progress, RenderKind kind) {
  PictureSize full = loader_(path, bitmap, progress, renderer_.WallpaperDrawSize());
  if (full.width == 0 || full.height == 0)
    full = {static_cast<std::uint32_t>(bitmap.Width()),
            static_cast<std::uint32_t>(bitmap.Height())};
  renderer_.Render(bitmap, full, path, kind);
}

std::vector<std::string> ChangeCycle::PickPerMonitor(const MonitorLayout& layout, int count) {
  std::vector<bool> portrait;
  for (const MonitorRect& m : layout.monitors)
    portrait.push_back(IsPortrait(AreaWidth(m), AreaHeight(m)));
  const auto portraitOf = [this](int index) -> std::optional<bool> {
    const auto size = headerSize_(list_.Item(index).path);
    if (!size) return std::nullopt;
    return IsPortrait(static_cast<int>(size->width), static_cast<int>(size->height));
  };
  const auto random = [this](int n) { return Random(n); };
  std::vector<std::string> files;
  for (int index : picker_.Pick(portrait, count, settings_.SelectionMode(), LastWallpaperIndex,
                                random, portraitOf))
    files.push_back(list_.Item(index).path);
  return files;
}

void ChangeCycle::RenderPerMonitor(const MonitorLayout& layout,
                                   const std::vector<std::string>& files,
                                   const ProgressFn& progress, RenderKind kind) {
  TBitmap32 wallpaper = renderer_.NewSpreadWallpaper(layout);
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < layout.monitors.size(); ++i) {
    const MonitorRect& monitor = layout.monitors[i];
    const std::string& path = files[i % files.size()];
    // Each picture is released once it is on the wallpaper.
    TBitmap32 bitmap;
    PictureSize full = loader_(path, bitmap, progress,
                               renderer_.DrawSizeFor({AreaWidth(monitor), AreaHeight(monitor)}));
    if (full.width == 0 || full.height == 0)
      full = {static_cast<std::uint32_t>(bitmap.Width()),
              static_cast<std::uint32_t>(bitmap.Height())};
    renderer_.PlaceOnMonitor(wallpaper, layout, bitmap, full, monitor);
    shown.push_back(path);
  }
  renderer_.ApplySpread(wallpaper, std::move(shown), kind);
}

void ChangeCycle::LoadProgress(std::uint8_t percentDone) {
  if (progress_) progress_->SetProgressPosition(percentDone);
}

}  // namespace velmora
