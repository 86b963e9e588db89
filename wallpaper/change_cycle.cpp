#include "wallpaper/change_cycle.h"

namespace velmora {

void ChangeCycle::ChangeWallpaper() {
  const int count = state_.ListView1.Count();
  if (LastWallpaperIndex == -1) LastWallpaperIndex = Random(state_, count);
  if (count < 2) LastWallpaperIndex = -1;
  if (count == 0) return;

  if (settings_.SelectionMode() == WallpaperSelection::NextFile) {
    ++LastWallpaperIndex;
  } else {
    int r;
    do {
      r = Random(state_, count);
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
  LoadAndRender(state_.ListView1.Item(LastWallpaperIndex).path, bitmap, progress);

  if (settings_.ShowProgressWindow()) {
    // One pass over the pending messages, then hide: the wait never outlasts the queue. Whatever
    // ran inside the pass (even the shutdown) leaves nothing here but the window to hide.
    state_.platform.pump->ProcessPendingMessages();
    if (progress_) progress_->HideProgress();
  }
}

void ChangeCycle::RenderPictureFile(const std::string& path) {
  TBitmap32 bitmap;
  LoadAndRender(path, bitmap, {});
}

void ChangeCycle::RenderAgainForScreen() {
  const std::string path = renderer_.LastAppliedFile();
  if (path.empty() || !state_.platform.files->IsFile(path)) return;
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

void ChangeCycle::LoadProgress(std::uint8_t percentDone) {
  if (progress_) progress_->SetProgressPosition(percentDone);
}

}  // namespace velmora
