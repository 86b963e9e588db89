#include "core/collection_combo.h"

#include <algorithm>
#include <iterator>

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
  Changed(ComboChange::Kind::Inserted, static_cast<int>(lo));
  return static_cast<int>(lo);
}

void CollectionCombo::AddAll(std::vector<std::string> names) {
  const auto less = [this](const std::string& a, const std::string& b) {
    return text_->CompareNoCase(a, b) < 0;
  };
  // Stable both ways: equal names keep their order, and come after the entries already there.
  std::stable_sort(names.begin(), names.end(), less);
  if (itemIndex_ >= 0) {
    const std::string& selected = items_[static_cast<std::size_t>(itemIndex_)];
    itemIndex_ += static_cast<int>(std::lower_bound(names.begin(), names.end(), selected, less) -
                                   names.begin());
  }
  std::vector<std::string> merged;
  merged.reserve(items_.size() + names.size());
  std::merge(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()),
             std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()),
             std::back_inserter(merged), less);
  items_ = std::move(merged);
  Changed(ComboChange::Kind::Reset);
}

void CollectionCombo::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  if (itemIndex_ == index)
    itemIndex_ = -1;
  else if (itemIndex_ > index)
    --itemIndex_;
  Changed(ComboChange::Kind::Deleted, index);
}

void CollectionCombo::Replace(int index, const std::string& name) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<std::size_t>(index)] = name;
  Changed(ComboChange::Kind::Replaced, index);
}

void CollectionCombo::Clear() {
  items_.clear();
  itemIndex_ = -1;
  textValue_.clear();
  Changed(ComboChange::Kind::Reset);
}

int CollectionCombo::IndexOfNoCase(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (text_->CompareNoCase(items_[i], name) == 0) return static_cast<int>(i);
  return -1;
}

void CollectionCombo::SetItemIndex(int index) {
  itemIndex_ = index >= 0 && index < Count() ? index : -1;
  if (itemIndex_ >= 0) textValue_ = items_[static_cast<std::size_t>(itemIndex_)];
  Changed(ComboChange::Kind::Selection);
}

}  // namespace velmora
