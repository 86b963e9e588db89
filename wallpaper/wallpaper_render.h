// `RenderWallpaper`: a bitmap sized per the position mode, written as the wallpaper file, applied
// to the desktop and recorded as "LastTime".
//
// Life: made by the composition root; lives to the end of the process. Runs on the UI thread, to
// its end, without letting the message loop run. Called by the change cycle, and by the preview's
// "Apply Wallpaper" with its own bitmap.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "imaging/bitmap32.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/system.h"
#include "wallpaper/desktop_wallpaper.h"
#include "wallpaper/monitor_layout.h"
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
  // What the renderer writes with and asks; each outlives it. `paths` gives the settings key
  // ("LastTime") and the Windows folder; `system` the local application data folder.
  struct Parts {
    ProcessPaths& paths;
    Desktop& desktop;
    FileSystem& files;
    Clock& clock;
    System& system;
  };

  // The references outlive the renderer.
  WallpaperRenderer(const Parts& parts, WallpaperSettings& settings, DesktopWallpaper& wallpaper)
      : parts_(parts), settings_(settings), wallpaper_(wallpaper) {}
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

  // The monitors when the wallpaper covers them one by one ("A picture for each monitor" or
  // "One picture across all monitors" with two or more monitors); nullopt when one picture for
  // the primary screen serves.
  std::optional<MonitorLayout> SpreadLayout() const;
  // As WallpaperDrawSize, for a picture drawn into an area of this size.
  DrawSizeFn DrawSizeFor(ScreenSize area) const;
  // A wallpaper of the virtual screen's size in the background colour, for PlaceOnMonitor.
  TBitmap32 NewSpreadWallpaper(const MonitorLayout& layout) const;
  // `source` (a picture of `picture` size, maybe decoded smaller) fitted to `area` per the
  // position mode and put where the desktop shows that area.
  void PlaceOnMonitor(TBitmap32& wallpaper, const MonitorLayout& layout, TBitmap32& source,
                      PictureSize picture, const MonitorRect& area);
  // Writes and applies the spread wallpaper tiled; `files` are the pictures of its monitors.
  void ApplySpread(const TBitmap32& wallpaper, std::vector<std::string> files, RenderKind kind);
  // The picture files of the last applied spread wallpaper, one per monitor; else the one
  // LastAppliedFile.
  const std::vector<std::string>& LastAppliedFiles() const { return lastAppliedFiles_; }

 private:
  void ApplyDesktopWallpaper(const std::string& path, bool tile) {
    wallpaper_.ApplyDesktopWallpaper(path, tile);
  }
  // One picture on every monitor, or across them all.
  void RenderSpread(const MonitorLayout& layout, TBitmap32& source, PictureSize picture,
                    const std::string& file, RenderKind kind);

  std::string SaveWallpaperFile(const TBitmap32& bitmap);

  Parts parts_;
  WallpaperSettings& settings_;
  DesktopWallpaper& wallpaper_;
  const TBitmap32* preview_ = nullptr;
  std::string lastAppliedFile_;
  std::vector<std::string> lastAppliedFiles_;
};

}  // namespace velmora
