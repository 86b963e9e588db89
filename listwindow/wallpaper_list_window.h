// `ListView1`'s Win32 side: the large-icon list view as a virtual view of the wallpaper list, with
// selection both ways (ui/virtual_list.h), and the files dropped onto the main window. The
// thumbnails' image requests and the list's drawing plug in here.
//
// Life: made by the main window once its controls exist, dropped before they go. UI thread only.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "core/wallpaper_list.h"
#include "platform/text.h"
#include "ui/virtual_list.h"

namespace velmora {

class ImageListWindow;

class WallpaperListWindow {
 public:
  // `image` answers the list's request for an entry's image (the thumbnail queue's). `entries`
  // and `text` outlive the window.
  WallpaperListWindow(HWND list, WallpaperList& entries, TextCompare& text,
                      std::function<int(int index)> image);
  ~WallpaperListWindow();
  WallpaperListWindow(const WallpaperListWindow&) = delete;
  WallpaperListWindow& operator=(const WallpaperListWindow&) = delete;

  LRESULT OnNotify(NMHDR& header);
  VirtualListBinding& Binding() { return binding_; }
  // The real image list whose slots the list's image requests are answered with; null: none.
  void SetImages(ImageListWindow* images) { images_ = images; }
  // The main window's DPI, which the frames and captions follow.
  void SetDpi(UINT dpi) { dpi_ = dpi; }

  // The names of a drop, in drop order, each read whole; releases the drop handle.
  static std::vector<std::string> ReadDrop(HDROP drop);

 private:
  // `ListView1AdvancedCustomDrawItem`: the thumbnail frames before the list draws an entry.
  LRESULT ListView1AdvancedCustomDrawItem(NMLVCUSTOMDRAW& draw);
  LRESULT DrawCaption(NMLVCUSTOMDRAW& draw);

  WallpaperList& entries_;
  ImageListWindow* images_ = nullptr;
  UINT dpi_ = 96;
  int captionSave_ = 0;  // the DC state before the list drew the entry without its caption
  RECT captionBox_{};    // inside the entry's wide frame
  VirtualListBinding binding_;
};

}  // namespace velmora
