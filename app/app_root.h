// The composition root: builds every subsystem object over one AppState and hands each the
// references it needs. The entry point (app/main_win32.cpp) makes one over the Win32 platform
// and then the windows over its objects; a test makes one over the fake platform.
//
// Life: made after AppState, before any window; the objects live as long as the root. Nothing is
// wired later, nor from anywhere else.
#pragma once

#include "app/main_form.h"
#include "app/options_wallpaper_settings.h"
#include "core/app_state.h"
#include "search/auto_search.h"
#include "search/search_form.h"
#include "settings/options_form.h"
#include "wallpaper/wallpaper_engine.h"

namespace velmora {

class AppRoot {
 public:
  // `state` outlives the root.
  AppRoot(AppState& state, PictureLoader loader)
      : Options(state),
        WallpaperOptions(Options),
        Engine(state, WallpaperOptions, std::move(loader)),
        Search(state),
        AutoSearch(state, Search),
        MainForm(state, MainFormLinks{&Options, &Engine, &AutoSearch}) {
    // The global hot key's key-down changes the wallpaper whatever the change order.
    Options.ChangeWallpaper = [this] { Engine.ChangeWallpaper(); };
  }
  AppRoot(const AppRoot&) = delete;
  AppRoot& operator=(const AppRoot&) = delete;

  TOptions Options;
  OptionsWallpaperSettings WallpaperOptions;
  WallpaperEngine Engine;
  TSearch Search;
  AutoSearchFolders AutoSearch;
  TMainForm MainForm;
};

}  // namespace velmora
