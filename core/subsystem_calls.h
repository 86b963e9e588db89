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
  virtual void ChangeWhenDue() = 0;  // `Timer3Timer`
};

// The wallpaper fitted again to a screen that changed size; implemented by ScreenChangeRefresh.
class ScreenChangeHandler {
 public:
  virtual ~ScreenChangeHandler() = default;
  // WM_DISPLAYCHANGE.
  virtual void DisplayChanged() = 0;
  // The main window's DisplayChange timer.
  virtual void DisplayChangesSettled() = 0;
};

// The thumbnail queue's handlers and its work bitmap; implemented by TThumbnailQueue.
class ThumbnailQueue {
 public:
  virtual ~ThumbnailQueue() = default;
  virtual void CreateThumbBitmap() = 0;
  virtual void FreeThumbBitmap() = 0;
  virtual void MakeNextThumbnails() = 0;  // `Timer2Timer`
  // The image index of entry `index` as the list asks for it while drawing.
  virtual int ImageIndexFor(int index) = 0;  // `ListView1GetImageIndex`
  virtual void RefreshThumbnails() = 0;      // `LMDButton20Click`
};

// The auto-search folder buttons of the main window; implemented by AutoSearchFolders.
class FolderSearch {
 public:
  virtual ~FolderSearch() = default;
  virtual void AddSearchFolder() = 0;        // `LMDButton7Click`, "Add Directory..."
  virtual void RemoveSearchFolders() = 0;    // `LMDButton8Click`, "Remove" (folders)
  virtual void SearchSelectedFolders() = 0;  // `LMDButton10Click`, "Search Selected"
  virtual void SearchAllFolders() = 0;       // `LMDButton11Click`, "Search All"
};

}  // namespace velmora
