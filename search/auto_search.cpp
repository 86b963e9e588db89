#include "search/auto_search.h"

namespace velmora {

void AutoSearchFolders::AddSearchFolder() {
  const std::string folder = dialogs_.BrowseForFolder(kSelectDirectoryTitle);
  if (folder.empty()) return;
  folders_.Add(folder);
  // The wallpaper list repaints once, when the scans are over, however they end.
  const auto update = pictures_.ScopedUpdate();
  search_.FolderToSearch = folder;
  search_.ShowModal();
}

void AutoSearchFolders::RemoveSearchFolders() {
  FolderList& folders = folders_;
  int i = 0;
  while (i < folders.Count()) {
    if (folders.Item(i).selected)
      folders.Delete(i);
    else
      ++i;
  }
}

void AutoSearchFolders::SearchSelectedFolders() { SearchFolders(true); }
void AutoSearchFolders::SearchAllFolders() { SearchFolders(false); }

void AutoSearchFolders::SearchFolders(bool selectedOnly) {
  const auto update = pictures_.ScopedUpdate();
  const FolderList& folders = folders_;
  const int n = folders.Count();
  // Stops early should the folder list shrink meanwhile.
  for (int i = 0; i < n && i < folders.Count(); ++i) {
    if (selectedOnly && !folders.Item(i).selected) continue;
    search_.FolderToSearch = folders.Item(i).path;
    if (search_.ShowModal() == SearchCancelled) break;
  }
}

}  // namespace velmora
