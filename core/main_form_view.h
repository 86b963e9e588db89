// What the main window's logic asks of its Win32 window (or of a test's fake): visual effects
// and the window's own life. Implemented by app/main_window.cpp; every call is on the UI thread.
#pragma once

#include <string>

namespace velmora {

// DisplayChange: the wait of 1 s after the screen last changed size.
enum class MainTimer { Timer1, Timer2, Timer3, DisplayChange };

class MainFormView {
 public:
  virtual ~MainFormView() = default;
  virtual void SetBusyCursor(bool busy) = 0;
  // Makes the wallpaper list repaint what is pending, now.
  virtual void RepaintWallpaperListNow() = 0;
  // The wallpaper list's background brush: solid, or clear while a thumbnail is stored.
  virtual void SetWallpaperListBrushSolid(bool solid) = 0;
  // The wallpaper list group's caption (the control's window text).
  virtual void SetWallpaperListCaption(const std::string& caption) = 0;
  virtual void SetTimerEnabled(MainTimer timer, bool enabled) = 0;
  virtual bool TimerEnabled(MainTimer timer) const = 0;
  // Visible and brought to the front.
  virtual void ShowMainWindow() = 0;
  virtual void HideMainWindow() = 0;
  // Closes the main window for real: runs FormClose, then hides the window.
  virtual void CloseMainWindow() = 0;
  virtual void RegisterDropTarget() = 0;
  virtual void ReleaseMouseCapture() = 0;
  // Posts the quit request to the own thread's queue.
  virtual void PostQuit() = 0;
};

}  // namespace velmora
