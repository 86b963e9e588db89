#include "core/wallpaper_list.h"

#include "base/path.h"

namespace velmora {

int WallpaperList::Add(WallpaperEntry entry) {
  items_.push_back(std::move(entry));
  if (!pathIndexStale_) lastByPath_[items_.back().path] = Count() - 1;
  Reset();
  return Count() - 1;
}

void WallpaperList::Insert(int index, WallpaperEntry entry) {
  items_.insert(items_.begin() + index, std::move(entry));
  pathIndexStale_ = true;
  Reset();
}

void WallpaperList::Delete(int index) {
  items_.erase(items_.begin() + index);
  pathIndexStale_ = true;
  Reset();
}

void WallpaperList::Clear() {
  items_.clear();
  lastByPath_.clear();
  pathIndexStale_ = false;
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
  if (pathIndexStale_) {
    lastByPath_.clear();
    for (int i = 0; i < Count(); ++i) lastByPath_[items_[static_cast<std::size_t>(i)].path] = i;
    pathIndexStale_ = false;
  }
  const auto found = lastByPath_.find(path);
  return found == lastByPath_.end() ? -1 : found->second;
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
