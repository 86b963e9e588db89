/*
 * Keeps folder entries in caption order by binary-search insertion, so the other methods can rely
 * on sorted items. Changes go to the observer at once, or, while an update is open, are held back
 * until EndUpdate sorts and sends a single reset.
 */
#include "core/folder_list.h"

#include <algorithm>

namespace velmora {

std::size_t FolderList::UpperBound(const std::string& caption) const {
  std::size_t lo = 0, hi = items_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    // Stepping past equal captions puts a newcomer behind them: for "b" in a, b, b, c the result
    // is 3.
    if (text_->Compare(items_[mid].caption, caption) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int FolderList::Add(const std::string& path) {
  FolderEntry entry{FileNamePart(path), path, false};
  const std::size_t at = UpperBound(entry.caption);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  Reset();
  return static_cast<int>(at);
}

int FolderList::SetCaption(int index, std::string caption) {
  FolderEntry entry = std::move(items_[static_cast<std::size_t>(index)]);
  // Taken out before the search, so the result is an index into the final list: renaming a to d in
  // a, b, c returns 2.
  items_.erase(items_.begin() + index);
  entry.caption = std::move(caption);
  const std::size_t at = UpperBound(entry.caption);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  Reset();
  return static_cast<int>(at);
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
  if (updateDepth_ > 0) {
    pendingReset_ = true;
    return;
  }
  // Selection moves no entry, so one item's notice is enough.
  if (observer_) observer_->ItemChanged(index);
}

void FolderList::EndUpdate() {
  // An unmatched call leaves the depth at 0; an inner one only lowers it.
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const FolderEntry& a, const FolderEntry& b) {
                     return text_->Compare(a.caption, b.caption) < 0;
                   });
  pendingReset_ = false;
  if (observer_) observer_->ItemsReset();
}

void FolderList::Reset() {
  if (updateDepth_ > 0) {
    pendingReset_ = true;
    return;
  }
  if (observer_) observer_->ItemsReset();
}

}  // namespace velmora
