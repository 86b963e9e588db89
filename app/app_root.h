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
#include "listwindow/button_hover.h"
#include "listwindow/list_editing.h"
#include "listwindow/preview.h"
#include "settings/options_form.h"
#include "wallpaper/wallpaper_engine.h"

namespace velmora {

// "Apply Wallpaper" into the engine: a picture file goes the change cycle's way, through the
// same loader into a bitmap of its own, then RenderWallpaper.
class EnginePreviewWallpaper : public PreviewWallpaper {
 public:
  EnginePreviewWallpaper(WallpaperEngine& engine, PictureLoader loader)
      : engine_(engine), loader_(std::move(loader)) {}
  void RenderWallpaper(TBitmap32& source) override { engine_.RenderWallpaper(source); }
  void RenderPictureFile(const std::string& path) override {
    TBitmap32 bitmap;
    loader_(path, bitmap, {});
    engine_.RenderWallpaper(bitmap);
  }

 private:
  WallpaperEngine& engine_;
  PictureLoader loader_;
};

class AppRoot {
 public:
  // `state` outlives the root.
  // `previewLoader` empty: the picture service through the platform's files.
  AppRoot(AppState& state, PictureLoader loader, PreviewLoader previewLoader = {})
      : Options(state),
        WallpaperOptions(Options),
        Engine(state, WallpaperOptions, loader),
        ListEditor(state),
        PreviewWallpaperCalls(Engine, std::move(loader)),
        Preview(
            state,
            previewLoader ? std::move(previewLoader) : LoadPreviewPicture(*state.platform.files),
            &PreviewWallpaperCalls),
        Hover(state),
        MainForm(state, MainFormLinks{&Options, &Engine, &ListEditor, &Preview, &Hover}) {
    Engine.SetPreviewBitmap(&Preview.Bitmap());
    // The global hot key's key-down changes the wallpaper whatever the change order.
    Options.ChangeWallpaper = [this] { Engine.ChangeWallpaper(); };
  }
  AppRoot(const AppRoot&) = delete;
  AppRoot& operator=(const AppRoot&) = delete;

  TOptions Options;
  OptionsWallpaperSettings WallpaperOptions;
  WallpaperEngine Engine;
  WallpaperListEditor ListEditor;
  EnginePreviewWallpaper PreviewWallpaperCalls;
  WallpaperPreview Preview;
  ButtonHover Hover;
  TMainForm MainForm;
};

}  // namespace velmora
