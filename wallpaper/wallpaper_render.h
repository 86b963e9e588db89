// `RenderWallpaper`: a bitmap sized per the position mode, written as the wallpaper file, applied
// to the desktop and recorded as "LastTime".
//
// Life: made by the composition root; lives to the end of the process. Runs on the UI thread, to
// its end, without letting the message loop run. Called by the change cycle, and by the preview's
// "Apply Wallpaper" with its own bitmap.
#pragma once

#include <string>

#include "core/app_state.h"
#include "imaging/bitmap32.h"
#include "wallpaper/desktop_wallpaper.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

inline constexpr char kWallpaperFileName[] = "Velmora.bmp";
// The folder of the wallpaper file in the local application data folder, where the Windows
// folder refuses the file.
inline constexpr char kWallpaperFolderName[] = "Velmora";

// A render that changes the wallpaper is recorded as "LastTime"; one that only fits the same
// picture to a screen of another size is not.
enum class RenderKind { Change, SameForNewScreen };

class WallpaperRenderer {
 public:
  // The references outlive the renderer.
  WallpaperRenderer(AppState& state, WallpaperSettings& settings, DesktopWallpaper& desktop)
      : state_(state), settings_(settings), desktop_(desktop) {}
  WallpaperRenderer(const WallpaperRenderer&) = delete;
  WallpaperRenderer& operator=(const WallpaperRenderer&) = delete;

  // The preview's bitmap, which RenderWallpaper leaves on the linear filter. Non-owning.
  void SetPreviewBitmap(const TBitmap32* preview) { preview_ = preview; }

  // Renders `source` per the position mode into WindowsDir + "Velmora.bmp" (or, where that folder
  // refuses it, the local application data folder + "Velmora\\Velmora.bmp"), applies that file
  // and writes "LastTime". An empty source does nothing. On failure the desktop and "LastTime" stay
  // as they were. Changes only `source`'s stretch filter. `file` is the picture file `source` was
  // made from, empty when there is none.
  void RenderWallpaper(TBitmap32& source, const std::string& file = {});
  // RenderWallpaper with the geometry of a picture of `picture` size, which `source` holds
  // decoded at that size or smaller (a scaled decode).
  void Render(TBitmap32& source, PictureSize picture, const std::string& file,
              RenderKind kind = RenderKind::Change);
  // The picture file of the wallpaper this run applied last; empty when none was applied or the
  // last one came from no file.
  const std::string& LastAppliedFile() const { return lastAppliedFile_; }
  // What a change draws the picture into, given its full size, for a scaled decode; empty in the
  // modes that draw 1:1 ("Centered", "Tiled").
  DrawSizeFn WallpaperDrawSize() const;

 private:
  void ApplyDesktopWallpaper(const std::string& path, bool tile) {
    desktop_.ApplyDesktopWallpaper(path, tile);
  }

  AppState& state_;
  WallpaperSettings& settings_;
  DesktopWallpaper& desktop_;
  const TBitmap32* preview_ = nullptr;
  std::string lastAppliedFile_;
};

}  // namespace velmora
