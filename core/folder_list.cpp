#include "core/folder_list.h"

namespace velmora {

int FolderList::Add(const std::string& path) {
  FolderEntry entry{FileNamePart(path), path, false};
  std::size_t lo = 0, hi = items_.size();
  while (lo < hi) {  // after every entry that sorts at or before the new caption
    const std::size_t mid = (lo + hi) / 2;
    if (text_->Compare(items_[mid].caption, entry.caption) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(lo), std::move(entry));
  Reset();
  return static_cast<int>(lo);
}

void FolderList::Delete(int index) {
  items_.erase(items_.begin() + index);
  Reset();
}

void FolderList::Clear() {
  items_.clear();
  Reset();
}

void FolderList::SetSelected(int index, bool selected) {
  items_[static_cast<std::size_t>(index)].selected = selected;
  if (observer_) observer_->ItemChanged(index);
}

}  // namespace velmora
