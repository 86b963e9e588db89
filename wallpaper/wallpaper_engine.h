// The wallpaper engine: one change of the wallpaper from picking a picture to the refreshed
// desktop, and the scheduler that starts changes by itself.
//
// Life: made once the main window's state exists, before the message loop runs; lives to the end
// of the process. Everything runs on the UI thread, entered through Dispatch:
//   ChangeWallpaper    the tray's "Change Wallpaper", the global hot key, Timer3Timer
//   RenderWallpaper    ChangeWallpaper, and the preview's "Apply Wallpaper" with its own bitmap
//   Timer3Timer        the main window's Timer3 (10 s)
// ChangeWallpaper lets pending messages run once at its end, so another change can run nested
// inside it; nothing guards against that.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "wallpaper/imaging/bitmap32.h"
#include "wallpaper/imaging/picture_reader.h"
#include "wallpaper/progress_view.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

inline constexpr char kWallpaperFileName[] = "Velmora.bmp";
inline constexpr char kDesktopKeyPath[] = "Control Panel\\Desktop";

// Loads the picture file at `path` by its extension into `bitmap` (which takes the picture's
// pixels); `progress`, when not empty, hears 0..100 while the file is read. With `drawSize` the
// pixels may be decoded smaller (see TPicture::DrawSize). Returns the picture's full size, or
// 0 x 0 when that is the bitmap's. Throws on an unknown extension, a file that can't be read or
// data the reader rejects.
using PictureLoader =
    std::function<PictureSize(const std::string& path, TBitmap32& bitmap,
                              const ProgressFn& progress, const DrawSizeFn& drawSize)>;

// The program's loader: a TPicture read through `files` (which outlives the loader), taken by the
// bitmap and released at once.
PictureLoader LoadPictureFile(FileSystem& files);

class WallpaperEngine {
 public:
  // The references outlive the engine.
  WallpaperEngine(AppState& state, WallpaperSettings& settings, PictureLoader loader)
      : state_(state), settings_(settings), loader_(std::move(loader)) {}
  WallpaperEngine(const WallpaperEngine&) = delete;
  WallpaperEngine& operator=(const WallpaperEngine&) = delete;

  // Non-owning; null until the window exists (no progress is shown then).
  void SetProgressView(ProgressView* view) { progress_ = view; }
  // The preview's bitmap, which RenderWallpaper leaves on the linear filter. Non-owning.
  void SetPreviewBitmap(const TBitmap32* preview) { preview_ = preview; }

  // Records the file and its tiling in the user's desktop settings, sets the background colour,
  // loads the file as the wallpaper and makes the shell's desktop refresh. A failing registry
  // write ends it there; the later steps report nothing.
  void ApplyDesktopWallpaper(const std::string& path, bool tile);
  // Renders `source` per the position mode into WindowsDir + "Velmora.bmp", applies it and writes
  // "LastTime". An empty source does nothing. On failure the desktop and "LastTime" stay as they
  // were. Changes only `source`'s stretch filter.
  void RenderWallpaper(TBitmap32& source);
  // Picks the next (or a random) item of ListView1, loads it and renders it.
  void ChangeWallpaper();
  // The picture's progress handler while the progress window is shown.
  void LoadProgress(std::uint8_t percentDone);
  // The scheduler's tick: changes the wallpaper once the chosen period has passed since
  // "LastTime". Timer3 is off while it runs and on again afterwards, whatever happened.
  void Timer3Timer();

  // The ListView1 index last chosen, -1 when none; survives collection switches.
  int LastWallpaperIndex = -1;

 private:
  // What a change draws the picture into, for a scaled decode; empty in the modes that draw 1:1.
  DrawSizeFn WallpaperDrawSize() const;
  // RenderWallpaper with the geometry of a picture of `picture` size, which `source` holds
  // decoded at that size or smaller.
  void Render(TBitmap32& source, PictureSize picture);

  AppState& state_;
  WallpaperSettings& settings_;
  PictureLoader loader_;
  ProgressView* progress_ = nullptr;
  const TBitmap32* preview_ = nullptr;
};

}  // namespace velmora
