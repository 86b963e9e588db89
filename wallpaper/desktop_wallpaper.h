// `ApplyDesktopWallpaper`: the program's only contact with the desktop. Makes a rendered file the
// current user's wallpaper on the chosen background colour.
//
// Life: made by the composition root; lives to the end of the process. Called on the UI thread by
// the renderer, once per change.
#pragma once

#include <string>

#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/windowing.h"
#include "wallpaper/wallpaper_settings.h"

namespace velmora {

inline constexpr char kDesktopKeyPath[] = "Control Panel\\Desktop";

class DesktopWallpaper {
 public:
  // The references outlive this object.
  DesktopWallpaper(Registry& registry, Desktop& desktop, Windowing& windowing,
                   WallpaperSettings& settings)
      : registry_(registry), desktop_(desktop), windowing_(windowing), settings_(settings) {}
  DesktopWallpaper(const DesktopWallpaper&) = delete;
  DesktopWallpaper& operator=(const DesktopWallpaper&) = delete;

  // Records the file and its tiling in the user's desktop settings, sets the background colour,
  // loads the file as the wallpaper and makes the shell's desktop refresh. A failing registry
  // write ends it there; the later steps report nothing.
  void ApplyDesktopWallpaper(const std::string& path, bool tile);

 private:
  Registry& registry_;
  Desktop& desktop_;
  Windowing& windowing_;
  WallpaperSettings& settings_;
};

}  // namespace velmora
