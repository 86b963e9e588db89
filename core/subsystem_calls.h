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

// The wallpaper changes that the tray menu and Timer3 start; implemented by WallpaperEngine.
class WallpaperChanger {
 public:
  virtual ~WallpaperChanger() = default;
  virtual void ChangeWallpaper() = 0;
  virtual void Timer3Timer() = 0;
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
