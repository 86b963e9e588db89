// The editing of the wallpaper list `ListView1`: the buttons below the list ("Add", "Insert",
// "Remove", "Next", "Previous", "Move Up", "Move Down"), "Delete File" of the preview group,
// files dropped onto the main window, and the count in the list's group caption.
//
// Life: made by the composition root over its parts, before any window; it listens to the list's
// insert and deletion events from then on. TMainForm's handlers call it; every
// call comes through Dispatch on the UI thread. Only the dialogs run the message loop, and both
// come before the list is read or changed.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/main_form_view.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/system.h"

namespace velmora {

// The button that started LMDButton19Click.
enum class ListSender { Add, Insert };  // `LMDButton19` "Add", `LMDButton12` "Insert"

// Longest name taken from a drop; a longer one is cut.
inline constexpr std::size_t kDroppedNameLimit = 255;

inline constexpr char kWallpaperListCaption[] = "Wallpaper List";

class WallpaperListEditor : public WallpaperListListener {
 public:
  // What the editor works on and through; each outlives it. The caption goes to `view`; `system`
  // names the picture decoders for the open dialog's filter.
  struct Parts {
    WallpaperList& list;
    ProcessFlags& flags;
    PictureDecoderState& decoders;
    MainFormView& view;
    Dialogs& dialogs;
    FileSystem& files;
    System& system;
  };

  explicit WallpaperListEditor(const Parts& parts);
  ~WallpaperListEditor() override;
  WallpaperListEditor(const WallpaperListEditor&) = delete;
  WallpaperListEditor& operator=(const WallpaperListEditor&) = delete;

  // "Add" appends the chosen pictures; "Insert" puts them before the first selected entry.
  void AddChosenPictures(ListSender sender);  // `LMDButton19Click`
  // `LMDButton18Click`, "Remove": the selected entries leave the list (not the disk)
  void RemoveSelected();
  void SelectNext();        // `LMDButton15Click`, "Next"
  void SelectPrevious();    // `LMDButton14Click`, "Previous"
  void MoveSelectedUp();    // `LMDButton17Click`, "Move Up"
  void MoveSelectedDown();  // `LMDButton16Click`, "Move Down"
  // `LMDButton2Click`, "Delete File": the first selected entry's file, after a question
  void DeleteSelectedFile();
  void SelectAll();  // Ctrl+A in the list
  // The names of a drop, in drop order; each enters at the first selected entry.
  void AddDroppedFiles(const std::vector<std::string>& names);  // `WMDropFiles`

  void ListView1Insert();
  void ListView1Deletion();
  // The group caption now, "Wallpaper List" until the first insertion.
  const std::string& Caption() const { return caption_; }

 private:
  void EntryInserted(int index) override;
  void EntryDeleted(const WallpaperEntry& entry, int index) override;
  void InsertPath(int index, const std::string& path);
  void UpdateCaption();

  WallpaperList& list_;
  ProcessFlags& flags_;
  PictureDecoderState& decoders_;
  MainFormView& view_;
  Dialogs& dialogs_;
  FileSystem& files_;
  System& system_;
  std::string caption_ = kWallpaperListCaption;
};

}  // namespace velmora
