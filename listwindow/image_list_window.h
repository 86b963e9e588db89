// The real image list of the wallpaper list view: a 72 by 54 image list without mask that
// follows the ImageList model (appends, removals, attach and detach), set as the list view's
// large-icon images. Also the list's look for the thumbnail queue (ThumbnailListView).
//
// Life: made by the main window once its list view exists, destroyed before the list view; UI
// thread only.
#pragma once

#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include "core/app_state.h"

namespace velmora {

class ImageListWindow : public ImageListObserver, public ThumbnailListView {
 public:
  ImageListWindow(HWND listView, AppState& state);
  ~ImageListWindow() override;
  ImageListWindow(const ImageListWindow&) = delete;
  ImageListWindow& operator=(const ImageListWindow&) = delete;

  HIMAGELIST Handle() const { return images_; }

  // ImageListObserver
  void ImagesReset() override;
  void ImageAdded(int index) override;
  void AttachedChanged() override;

  // ThumbnailListView
  void SetButtonFaceBackground() override;
  void RepaintInFull() override;

 private:
  // Makes the real list hold exactly the model's images: surplus ones removed from the end,
  // missing ones added in strips of many images per bitmap.
  void Sync();

  HWND list_;
  AppState& state_;
  HIMAGELIST images_ = nullptr;
};

}  // namespace velmora
