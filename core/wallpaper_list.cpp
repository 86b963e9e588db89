#include "core/wallpaper_list.h"

#include "base/path.h"

namespace velmora {

int WallpaperList::Add(WallpaperEntry entry) {
  items_.push_back(std::move(entry));
  Reset();
  return Count() - 1;
}

void WallpaperList::Insert(int index, WallpaperEntry entry) {
  items_.insert(items_.begin() + index, std::move(entry));
  Reset();
}

void WallpaperList::Delete(int index) {
  items_.erase(items_.begin() + index);
  Reset();
}

void WallpaperList::Clear() {
  items_.clear();
  Reset();
}

void WallpaperList::SetImageIndex(int index, int imageIndex) {
  items_[static_cast<std::size_t>(index)].imageIndex = imageIndex;
  Changed(index);
}

void WallpaperList::SetSelected(int index, bool selected) {
  items_[static_cast<std::size_t>(index)].selected = selected;
  Changed(index);
}

void WallpaperList::SetCaption(int index, std::string caption) {
  items_[static_cast<std::size_t>(index)].caption = std::move(caption);
  Changed(index);
}

int WallpaperList::FindItemByPath(const std::string& path) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (items_[static_cast<std::size_t>(i)].path == path) return i;
  return -1;
}

void WallpaperList::EndUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0 && pendingReset_) {
    pendingReset_ = false;
    if (observer_) observer_->ItemsReset();
  }
}

void WallpaperList::Reset() {
  if (updateDepth_ > 0) {
    pendingReset_ = true;
    return;
  }
  if (observer_) observer_->ItemsReset();
}

void WallpaperList::Changed(int index) {
  if (updateDepth_ > 0) {
    pendingReset_ = true;
    return;
  }
  if (observer_) observer_->ItemChanged(index);
}

std::string FileNamePart(const std::string& path) { return std::string(SplitPath(path).name); }

}  // namespace velmora
