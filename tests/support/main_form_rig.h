// What a TMainForm under test is linked to: the list editing, the preview and the hover made
// over the state (unless a test points them at its own), and stand-ins for the other links that
// forward to what a test points them at, at any time. A stand-in pointed at nothing does
// nothing, and the list's image request then answers the entry's own image index.
#pragma once

#include <optional>

#include "app/app_root.h"

namespace velmora {

class MainFormRig {
 public:
  MainFormRig(AppState& state, MainFormView& view) : state_(state), view_(view) {}
  MainFormRig(const MainFormRig&) = delete;
  MainFormRig& operator=(const MainFormRig&) = delete;

  SettingsWriter* settings = nullptr;
  WallpaperChanger* wallpaper = nullptr;
  WallpaperScheduler* scheduler = nullptr;
  ThumbnailQueue* thumbnails = nullptr;
  FolderSearch* search = nullptr;
  ScreenChangeHandler* screen = nullptr;
  WallpaperListEditor* list = nullptr;
  ModalFormSlot about;
  ModalFormSlot options;

  // The links; made once, before the form.
  MainFormLinks Links() {
    if (!list) list = &ownList_.emplace(ListEditorParts(state_, view_));
    if (!ownPreview_)
      ownPreview_.emplace(
          PreviewParts(state_), [](const std::string&, PreviewSize, PreviewPicture&) {}, nullptr);
    if (!ownHover_) ownHover_.emplace(view_);
    return {.Settings = calls_,
            .Wallpaper = calls_,
            .Scheduler = calls_,
            .About = about,
            .Options = options,
            .List = *list,
            .Thumbnails = calls_,
            .Search = calls_,
            .Preview = *ownPreview_,
            .Hover = *ownHover_,
            .Screen = calls_};
  }

 private:
  class Forward final : public SettingsWriter,
                        public WallpaperChanger,
                        public WallpaperScheduler,
                        public ThumbnailQueue,
                        public FolderSearch,
                        public ScreenChangeHandler {
   public:
    explicit Forward(MainFormRig& rig) : rig_(rig) {}
    void WriteSettings() override {
      if (rig_.settings) rig_.settings->WriteSettings();
    }
    void ChangeWallpaper() override {
      if (rig_.wallpaper) rig_.wallpaper->ChangeWallpaper();
    }
    void ChangeWhenDue() override {
      if (rig_.scheduler) rig_.scheduler->ChangeWhenDue();
    }
    void CreateThumbBitmap() override {
      if (rig_.thumbnails) rig_.thumbnails->CreateThumbBitmap();
    }
    void FreeThumbBitmap() override {
      if (rig_.thumbnails) rig_.thumbnails->FreeThumbBitmap();
    }
    void MakeNextThumbnails() override {
      if (rig_.thumbnails) rig_.thumbnails->MakeNextThumbnails();
    }
    int ImageIndexFor(int index) override {
      if (rig_.thumbnails) return rig_.thumbnails->ImageIndexFor(index);
      const WallpaperList& list = rig_.state_.ListView1;
      return index < 0 || index >= list.Count() ? -1 : list.Item(index).imageIndex;
    }
    void RefreshThumbnails() override {
      if (rig_.thumbnails) rig_.thumbnails->RefreshThumbnails();
    }
    void AddSearchFolder() override {
      if (rig_.search) rig_.search->AddSearchFolder();
    }
    void RemoveSearchFolders() override {
      if (rig_.search) rig_.search->RemoveSearchFolders();
    }
    void SearchSelectedFolders() override {
      if (rig_.search) rig_.search->SearchSelectedFolders();
    }
    void SearchAllFolders() override {
      if (rig_.search) rig_.search->SearchAllFolders();
    }
    void DisplayChanged() override {
      if (rig_.screen) rig_.screen->DisplayChanged();
    }
    void DisplayChangesSettled() override {
      if (rig_.screen) rig_.screen->DisplayChangesSettled();
    }

   private:
    MainFormRig& rig_;
  };

  AppState& state_;
  MainFormView& view_;
  Forward calls_{*this};
  std::optional<WallpaperListEditor> ownList_;
  std::optional<WallpaperPreview> ownPreview_;
  std::optional<ButtonHover> ownHover_;
};

}  // namespace velmora
