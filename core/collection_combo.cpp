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
  // Sorted by their case-free sort keys, each made once: 100,000 names cost 100,000 keys rather
  // than two million locale comparisons. Stable both ways: equal names keep their order, and come
  // after the entries already there.
  struct Keyed {
    std::string key;
    std::string name;
  };
  const auto keyed = [this](std::vector<std::string>& from) {
    std::vector<Keyed> out;
    out.reserve(from.size());
    for (std::string& name : from) out.push_back({text_->SortKeyNoCase(name), std::move(name)});
    return out;
  };
  const auto less = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
  std::vector<Keyed> added = keyed(names);
  std::stable_sort(added.begin(), added.end(), less);
  std::vector<Keyed> existing = keyed(items_);
  if (itemIndex_ >= 0)
    itemIndex_ +=
        static_cast<int>(std::lower_bound(added.begin(), added.end(),
                                          existing[static_cast<std::size_t>(itemIndex_)], less) -
                         added.begin());
  std::vector<Keyed> merged;
  merged.reserve(existing.size() + added.size());
  std::merge(std::make_move_iterator(existing.begin()), std::make_move_iterator(existing.end()),
             std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
             std::back_inserter(merged), less);
  items_.clear();
  items_.reserve(merged.size());
  for (Keyed& k : merged) items_.push_back(std::move(k.name));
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
