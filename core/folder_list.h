// `ListView2`: the auto-search folders of the shown collection, kept sorted by caption with the
// locale's case-sensitive comparison. Equal captions keep their order of arrival.
#pragma once

#include <string>
#include <vector>

#include "core/wallpaper_list.h"
#include "platform/text.h"

namespace velmora {

struct FolderEntry {
  std::string caption;  // the folder path's last component
  std::string path;     // first sub-item: the full folder path
  bool selected = false;
};

class FolderList {
 public:
  explicit FolderList(TextCompare& text) : text_(&text) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const FolderEntry& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<FolderEntry>& Items() const { return items_; }

  // Appends a folder, sets its path, then its caption, which re-sorts; returns its place.
  int Add(const std::string& path);
  void Delete(int index);
  void Clear();
  void SetSelected(int index, bool selected);

  void SetObserver(ListObserver* observer) { observer_ = observer; }

 private:
  void Reset() {
    if (observer_) observer_->ItemsReset();
  }
  TextCompare* text_;
  std::vector<FolderEntry> items_;
  ListObserver* observer_ = nullptr;
};

}  // namespace velmora
