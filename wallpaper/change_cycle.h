// `ChangeWallpaper`: one change of the wallpaper, from picking the next (or a random) picture of
// ListView1 to the refreshed desktop, with the progress window while the picture loads.
//
// Life: made by the composition root before the message loop runs; lives to the end of the
// process. Runs on the UI thread, entered through Dispatch by the tray's "Change Wallpaper", the
// global hot key and the scheduler's tick. It lets pending messages run once at its end, so
// another change can run nested inside it; nothing guards against that.
#pragma once

#include <cstdint>

#include "core/app_state.h"
#include "core/subsystem_calls.h"
#include "wallpaper/picture_file_loader.h"
#include "wallpaper/progress_view.h"
#include "wallpaper/wallpaper_render.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

class ChangeCycle : public WallpaperChanger {
 public:
  // The references outlive the cycle.
  ChangeCycle(AppState& state, WallpaperSettings& settings, PictureLoader loader,
              WallpaperRenderer& renderer)
      : state_(state), settings_(settings), loader_(std::move(loader)), renderer_(renderer) {}
  ChangeCycle(const ChangeCycle&) = delete;
  ChangeCycle& operator=(const ChangeCycle&) = delete;

  // Non-owning; null until the window exists (no progress is shown then).
  void SetProgressView(ProgressView* view) { progress_ = view; }

  // Picks the next (or a random) item of ListView1, loads it and renders it.
  void ChangeWallpaper() override;
  // Loads the picture file and renders it as a change to it does (the preview's "Apply
  // Wallpaper" for a picture it shows from a reduced decode).
  void RenderPictureFile(const std::string& path);
  // The picture's progress handler while the progress window is shown.
  void LoadProgress(std::uint8_t percentDone);
  // The file this run applied last, loaded again and rendered for the screen as it is now: no
  // other picture is chosen, no progress is shown and "LastTime" stays. Nothing happens when no
  // file was applied or it is gone; a file that no longer decodes throws.
  void RenderAgainForScreen();

  // The ListView1 index last chosen, -1 when none; survives collection switches.
  int LastWallpaperIndex = -1;

 private:
  // The picture at `path` into `bitmap`, decoded no larger than the position mode draws it, then
  // rendered with the geometry of its full size.
  void LoadAndRender(const std::string& path, TBitmap32& bitmap, const ProgressFn& progress,
                     RenderKind kind = RenderKind::Change);

  AppState& state_;
  WallpaperSettings& settings_;
  PictureLoader loader_;
  WallpaperRenderer& renderer_;
  ProgressView* progress_ = nullptr;
};

}  // namespace velmora
