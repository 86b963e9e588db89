// What one subsystem's handlers call in another, as interfaces here so that neither includes the
// other. The composition root (app/app_root.h) hands each implementation to its callers.
#pragma once

namespace velmora {

// The settings write of the shutdown sequence; implemented by TOptions.
class SettingsWriter {
 public:
  virtual ~SettingsWriter() = default;
  virtual void WriteSettings() = 0;
};

// The change of wallpaper that the tray menu, the global hot key and the scheduler start;
// implemented by ChangeCycle.
class WallpaperChanger {
 public:
  virtual ~WallpaperChanger() = default;
  virtual void ChangeWallpaper() = 0;
};

// The scheduler's tick that the main window's Timer3 starts; implemented by ChangeScheduler.
class WallpaperScheduler {
 public:
  virtual ~WallpaperScheduler() = default;
  virtual void Timer3Timer() = 0;
};

// The wallpaper fitted again to a screen that changed size; implemented by ScreenChangeRefresh.
class ScreenChangeHandler {
 public:
  virtual ~ScreenChangeHandler() = default;
  // WM_DISPLAYCHANGE.
  virtual void WMDisplayChange() = 0;
  // The main window's DisplayChange timer.
  virtual void DisplayChangeTimer() = 0;
};

// The thumbnail queue's handlers and its work bitmap; implemented by TThumbnailQueue.
class ThumbnailQueue {
 public:
  virtual ~ThumbnailQueue() = default;
  virtual void CreateThumbBitmap() = 0;
  virtual void FreeThumbBitmap() = 0;
  virtual void Timer2Timer() = 0;
  // The image index of entry `index` as the list asks for it while drawing.
  virtual int ListView1GetImageIndex(int index) = 0;
  virtual void LMDButton20Click() = 0;
};

// The auto-search folder buttons of the main window; implemented by AutoSearchFolders.
class FolderSearch {
 public:
  virtual ~FolderSearch() = default;
  virtual void LMDButton7Click() = 0;   // "Add Directory..."
  virtual void LMDButton8Click() = 0;   // "Remove" (folders)
  virtual void LMDButton10Click() = 0;  // "Search Selected"
  virtual void LMDButton11Click() = 0;  // "Search All"
};

}  // namespace velmora
