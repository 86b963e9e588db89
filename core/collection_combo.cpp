#include "core/collection_combo.h"

namespace velmora {

int CollectionCombo::Add(const std::string& name) {
  std::size_t lo = 0, hi = items_.size();
  while (lo < hi) {  // first place whose entry sorts after the name
    const std::size_t mid = (lo + hi) / 2;
    if (text_->CompareNoCase(items_[mid], name) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(lo), name);
  if (itemIndex_ >= static_cast<int>(lo)) ++itemIndex_;
  Changed();
  return static_cast<int>(lo);
}

void CollectionCombo::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  if (itemIndex_ == index)
    itemIndex_ = -1;
  else if (itemIndex_ > index)
    --itemIndex_;
  Changed();
}

void CollectionCombo::Replace(int index, const std::string& name) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<std::size_t>(index)] = name;
  Changed();
}

void CollectionCombo::Clear() {
  items_.clear();
  itemIndex_ = -1;
  textValue_.clear();
  Changed();
}

int CollectionCombo::IndexOfNoCase(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (text_->CompareNoCase(items_[i], name) == 0) return static_cast<int>(i);
  return -1;
}

void CollectionCombo::SetItemIndex(int index) {
  itemIndex_ = index >= 0 && index < Count() ? index : -1;
  if (itemIndex_ >= 0) textValue_ = items_[static_cast<std::size_t>(itemIndex_)];
  Changed();
}

}  // namespace velmora
