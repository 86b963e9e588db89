// The auto-search folders of the shown collection (`ListView2`) and the buttons below them:
// add a folder and scan it, remove folders, scan the selected or all folders again. Every scan
// runs in TSearch's modal window inside one update bracket on `ListView1`.
#pragma once

#include "core/app_state.h"
#include "core/subsystem_calls.h"
#include "platform/dialogs.h"
#include "search/search_form.h"

namespace velmora {

inline constexpr char kSelectDirectoryTitle[] = "Select Directory";

class AutoSearchFolders : public FolderSearch {
 public:
  // Each outlives the object: the scans append to `pictures`, the folders are `folders`.
  AutoSearchFolders(WallpaperList& pictures, FolderList& folders, Dialogs& dialogs, TSearch& search)
      : pictures_(pictures), folders_(folders), dialogs_(dialogs), search_(search) {}

  void AddSearchFolder() override;
  void RemoveSearchFolders() override;
  void SearchSelectedFolders() override;
  void SearchAllFolders() override;

 private:
  // Scans the listed folders, only the selected ones when `selectedOnly`, until one is cancelled.
  void SearchFolders(bool selectedOnly);

  WallpaperList& pictures_;
  FolderList& folders_;
  Dialogs& dialogs_;
  TSearch& search_;
};

}  // namespace velmora
