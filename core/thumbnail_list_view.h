// What the thumbnail queue asks of the Win32 wallpaper list beyond MainFormView: its look and a
// full repaint. Implemented by listwindow/image_list_window.cpp, faked by tests; UI thread only.
#pragma once

namespace velmora {

class ThumbnailListView {
 public:
  virtual ~ThumbnailListView() = default;
  // Background colour and canvas brush colour := the system's button face colour.
  virtual void SetButtonFaceBackground() = 0;
  // Repaints the whole list at once.
  virtual void RepaintInFull() = 0;
};

}  // namespace velmora
