#include "core/collection_combo.h"

#include <algorithm>
#include <cstdint>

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

void CollectionCombo::AddAll(const std::vector<std::string_view>& names) {
  // Sorted by their case-free sort keys, each made once into one buffer: 100,000 names cost
  // 100,000 keys and no allocation each, rather than two million locale comparisons. Stable both
  // ways: equal names keep their order, and come after the entries already there, whose order
  // stays as it is.
  struct Keyed {
    std::size_t at, size;
    std::size_t index;
    std::uint64_t head = 0;  // the key's bytes after those all the added keys share
  };
  std::string keys;
  const auto keyed = [&](const auto& from) {
    std::vector<Keyed> out;
    out.reserve(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
      const std::size_t at = keys.size();
      text_->AppendSortKeyNoCase(from[i], keys);
      out.push_back({at, keys.size() - at, i});
    }
    return out;
  };
  std::vector<Keyed> added = keyed(names);
  std::vector<Keyed> existing = keyed(items_);
  const std::string_view all = keys;
  const auto key = [all](const Keyed& k) { return all.substr(k.at, k.size); };
  const auto keyLess = [key](const Keyed& a, const Keyed& b) { return key(a) < key(b); };
  // Most comparisons are decided by `head` alone, without reading the keys, also where the names
  // share long starts ("Holiday 2019 Rome", "Holiday 2019 Paris").
  std::size_t shared = added.empty() ? 0 : added.front().size;
  for (const Keyed& k : added) {
    const std::string_view first = key(added.front()).substr(0, shared), other = key(k);
    shared = static_cast<std::size_t>(
        std::mismatch(first.begin(), first.end(), other.begin(), other.end()).first -
        first.begin());
  }
  for (Keyed& k : added)
    for (std::size_t i = shared; i < shared + 8; ++i)
      k.head = k.head << 8 | (i < k.size ? static_cast<unsigned char>(all[k.at + i]) : 0u);
  std::sort(added.begin(), added.end(), [key](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    const int order = key(a).compare(key(b));
    return order < 0 || (order == 0 && a.index < b.index);
  });
  if (itemIndex_ >= 0)
    itemIndex_ +=
        static_cast<int>(std::lower_bound(added.begin(), added.end(),
                                          existing[static_cast<std::size_t>(itemIndex_)], keyLess) -
                         added.begin());
  std::vector<std::string> merged;
  merged.reserve(existing.size() + added.size());
  auto e = existing.begin();
  auto a = added.begin();
  while (e != existing.end() || a != added.end()) {
    if (a == added.end() || (e != existing.end() && !keyLess(*a, *e)))
      merged.push_back(std::move(items_[(e++)->index]));
    else
      merged.emplace_back(names[(a++)->index]);
  }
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
