// The composition root: builds every subsystem object over one AppState and hands each the
// references it needs. The entry point (app/main_win32.cpp) makes one over the Win32 platform
// and then the windows over its objects; a test makes one over the fake platform.
//
// Life: made after AppState and before the windows are created; the objects live as long as the
// root. The About box is handed in before its window is created (until then a request shows
// nothing). The two windows made over the root's objects, the Options dialog (bound into
// OptionsDialog) and the progress window, are linked by the entry point once they exist; the
// main window binds Views itself. Every subsystem reaches the main window through Views.main,
// handed in by reference; the dispatcher's view slot, part of the state, is bound to it here.
#pragma once

#include "app/main_form.h"
#include "app/options_wallpaper_settings.h"
#include "core/app_state.h"
#include "core/modal_form.h"
#include "core/window_views.h"
#include "listwindow/button_hover.h"
#include "listwindow/list_editing.h"
#include "listwindow/preview.h"
#include "listwindow/thumbnail_queue.h"
#include "search/auto_search.h"
#include "search/search_form.h"
#include "settings/options_form.h"
#include "wallpaper/change_cycle.h"
#include "wallpaper/change_scheduler.h"
#include "wallpaper/desktop_wallpaper.h"
#include "wallpaper/screen_change_refresh.h"
#include "wallpaper/wallpaper_render.h"

namespace velmora {

// "Apply Wallpaper" into the wallpaper engine: the preview's bitmap straight to the rendering,
// a picture file the change cycle's way.
class EnginePreviewWallpaper : public PreviewWallpaper {
 public:
  EnginePreviewWallpaper(WallpaperRenderer& renderer, ChangeCycle& cycle)
      : renderer_(renderer), cycle_(cycle) {}
  void RenderWallpaper(TBitmap32& source, const std::string& file) override {
    renderer_.RenderWallpaper(source, file);
  }
  void RenderPictureFile(const std::string& path) override { cycle_.RenderPictureFile(path); }

 private:
  WallpaperRenderer& renderer_;
  ChangeCycle& cycle_;
};

// The collection functions' parts of `state`, drawing through `view`.
inline CollectionParts CollectionPartsOf(AppState& state, MainFormView& view) {
  return {.paths = state,
          .collection = state,
          .thumbs = state,
          .controls = state,
          .flags = state,
          .view = view,
          .files = *state.platform.files,
          .clock = *state.platform.clock,
          .pump = *state.platform.pump,
          .text = *state.platform.text,
          .dialogs = *state.platform.dialogs};
}

// The main form's parts of `state`, reaching its window through `view`.
inline TMainForm::Parts MainFormParts(AppState& state, MainFormView& view) {
  return {.collections = CollectionPartsOf(state, view),
          .random = state.RandomGenerator,
          .system = *state.platform.system};
}

// The thumbnail queue's parts of `state`, drawing through `view` and `listView`.
inline TThumbnailQueue::Parts ThumbnailQueueParts(AppState& state, MainFormView& view,
                                                  ThumbnailListView& listView) {
  return {.thumbs = state,
          .list = state.ListView1,
          .flags = state,
          .decoders = state,
          .view = view,
          .listView = listView,
          .pump = *state.platform.pump,
          .clock = *state.platform.clock,
          .files = *state.platform.files,
          .system = *state.platform.system};
}

// The Options dialog's parts of `state`, switching Timer3 through `view`.
inline TOptions::Parts OptionsParts(AppState& state, MainFormView& view) {
  return {.paths = state,
          .mainView = view,
          .registry = *state.platform.registry,
          .desktop = *state.platform.desktop,
          .hotKeys = *state.platform.hotKeys,
          .guard = state.Messages};
}

// The renderer's parts of `state`.
inline WallpaperRenderer::Parts WallpaperRendererParts(AppState& state) {
  return {.paths = state,
          .desktop = *state.platform.desktop,
          .files = *state.platform.files,
          .clock = *state.platform.clock,
          .system = *state.platform.system};
}

// The change cycle's parts of `state`.
inline ChangeCycle::Parts ChangeCycleParts(AppState& state) {
  return {.list = state.ListView1,
          .random = state.RandomGenerator,
          .pump = *state.platform.pump,
          .files = *state.platform.files};
}

// The scheduler's parts of `state`, switching Timer3 through `view`.
inline ChangeScheduler::Parts ChangeSchedulerParts(AppState& state, MainFormView& view) {
  return {.paths = state,
          .view = view,
          .desktop = *state.platform.desktop,
          .clock = *state.platform.clock};
}

// The wallpaper list editor's parts of `state`, showing its caption through `view`.
inline WallpaperListEditor::Parts ListEditorParts(AppState& state, MainFormView& view) {
  return {.list = state.ListView1,
          .flags = state,
          .decoders = state,
          .view = view,
          .dialogs = *state.platform.dialogs,
          .files = *state.platform.files,
          .system = *state.platform.system};
}

inline WallpaperPreview::Parts PreviewParts(AppState& state) {
  return {.list = state.ListView1,
          .flags = state,
          .messages = state.Messages,
          .files = *state.platform.files};
}

inline TSearch::Parts SearchParts(AppState& state) {
  return {.list = state.ListView1,
          .flags = state,
          .decoders = state,
          .pump = *state.platform.pump,
          .folders = *state.platform.folders,
          .system = *state.platform.system};
}

class AppRoot {
 public:
  // `state` and `about` (non-owning, may be null) outlive the root. The global hot key changes
  // the wallpaper whatever the change order: Options gets Cycle before it is made, which is
  // sound because only FormCreate, run once the root is built, arms the hot key.
  // `previewLoader` empty: the picture service through the platform's files.
  AppRoot(AppState& state, PictureLoader loader, ModalForm* about = nullptr,
          PreviewLoader previewLoader = {})
      : Options(OptionsParts(state, Views.main), &Cycle),
        WallpaperOptions(Options),
        Desktop(*state.platform.registry, *state.platform.desktop, *state.platform.windowing,
                WallpaperOptions),
        Renderer(WallpaperRendererParts(state), WallpaperOptions, Desktop),
        Cycle(ChangeCycleParts(state), WallpaperOptions, std::move(loader), Renderer),
        Scheduler(ChangeSchedulerParts(state, Views.main), WallpaperOptions, Cycle),
        Screen(Views.main, *state.platform.desktop, Cycle),
        ListEditor(ListEditorParts(state, Views.main)),
        Thumbnails(ThumbnailQueueParts(state, Views.main, Views.thumbnails)),
        Search(SearchParts(state)),
        AutoSearch(state.ListView1, state.ListView2, *state.platform.dialogs, Search),
        PreviewWallpaperCalls(Renderer, Cycle),
        Preview(
            PreviewParts(state),
            previewLoader ? std::move(previewLoader) : LoadPreviewPicture(*state.platform.files),
            &PreviewWallpaperCalls),
        Hover(Views.main),
        AboutDialog(about),
        MainForm(MainFormParts(state, Views.main), {.Settings = Options,
                                                    .Wallpaper = Cycle,
                                                    .Scheduler = Scheduler,
                                                    .About = AboutDialog,
                                                    .Options = OptionsDialog,
                                                    .List = ListEditor,
                                                    .Thumbnails = Thumbnails,
                                                    .Search = AutoSearch,
                                                    .Preview = Preview,
                                                    .Hover = Hover,
                                                    .Screen = Screen}) {
    state.ViewForErrors.Bind(&Views.main);
    Renderer.SetPreviewBitmap(&Preview.Bitmap());
  }
  AppRoot(const AppRoot&) = delete;
  AppRoot& operator=(const AppRoot&) = delete;

  // Bound by the main window while it exists.
  MainWindowViews Views;
  TOptions Options;
  OptionsWallpaperSettings WallpaperOptions;
  DesktopWallpaper Desktop;
  WallpaperRenderer Renderer;
  ChangeCycle Cycle;
  ChangeScheduler Scheduler;
  ScreenChangeRefresh Screen;
  WallpaperListEditor ListEditor;
  TThumbnailQueue Thumbnails;
  TSearch Search;
  AutoSearchFolders AutoSearch;
  EnginePreviewWallpaper PreviewWallpaperCalls;
  WallpaperPreview Preview;
  ButtonHover Hover;
  ModalFormSlot AboutDialog;
  ModalFormSlot OptionsDialog;  // the Options window, bound by the entry point
  TMainForm MainForm;
};

}  // namespace velmora
