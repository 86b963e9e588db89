#include "core/line_list.h"

#include <algorithm>
#include <functional>

namespace velmora {

namespace {
std::size_t KeyHash(const std::string& key) { return std::hash<std::string>{}(key); }
}  // namespace

std::size_t LineList::KeyOf(std::size_t line) const {
  return KeyHash(text_->SortKeyNoCase(lines_[line]));
}

void LineList::EnsureIndex() const {
  if (indexValid_) return;
  index_.clear();
  index_.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) index_.emplace(keys_[i], i);
  indexValid_ = true;
}

void LineList::Add(std::string line) {
  lines_.push_back(std::move(line));
  // Keys stay a leading run: a new last line is keyed only when all before it are.
  if (keys_.size() + 1 == lines_.size()) {
    keys_.push_back(KeyOf(lines_.size() - 1));
    if (indexValid_) index_.emplace(keys_.back(), lines_.size() - 1);
  }
}

void LineList::Insert(int index, std::string line) {
  std::vector<std::string> one;
  one.push_back(std::move(line));
  Insert(index, std::move(one));
}

void LineList::Insert(int index, std::vector<std::string> lines) {
  if (lines.empty()) return;
  const auto at = static_cast<std::size_t>(index);
  const std::size_t n = lines.size();
  lines_.insert(lines_.begin() + index, std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
  if (at > keys_.size()) return;  // beyond the keyed run
  std::vector<std::size_t> added(n);
  for (std::size_t i = 0; i < n; ++i) added[i] = KeyOf(at + i);
  keys_.insert(keys_.begin() + index, added.begin(), added.end());
  if (at == keys_.size() - n && indexValid_) {
    for (std::size_t i = 0; i < n; ++i) index_.emplace(added[i], at + i);
  } else {
    indexValid_ = false;
  }
}

void LineList::Set(int index, std::string line) {
  const auto at = static_cast<std::size_t>(index);
  lines_[at] = std::move(line);
  if (at >= keys_.size()) return;
  const std::size_t old = keys_[at];
  keys_[at] = KeyOf(at);
  if (!indexValid_) return;
  auto [first, last] = index_.equal_range(old);
  for (auto it = first; it != last; ++it)
    if (it->second == at) {
      index_.erase(it);
      break;
    }
  index_.emplace(keys_[at], at);
}

void LineList::Erase(int index, int count) {
  if (count <= 0) return;
  const auto at = static_cast<std::size_t>(index);
  lines_.erase(lines_.begin() + index, lines_.begin() + index + count);
  if (at >= keys_.size()) return;
  const std::size_t end = std::min(keys_.size(), at + static_cast<std::size_t>(count));
  keys_.erase(keys_.begin() + index, keys_.begin() + static_cast<std::ptrdiff_t>(end));
  indexValid_ = false;
}

void LineList::Clear() {
  lines_.clear();
  keys_.clear();
  index_.clear();
  indexValid_ = true;
}

void LineList::Assign(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  keys_.clear();
  index_.clear();
  indexValid_ = true;
}

int LineList::IndexOfNoCase(std::string_view text) const {
  if (lines_.empty()) return -1;
  return IndexOfKey(text_->SortKeyNoCase(text));
}

int LineList::IndexOfKey(const std::string& key) const {
  if (lines_.empty()) return -1;
  EnsureIndex();
  const std::size_t hash = KeyHash(key);
  const auto confirmed = [&](std::size_t line) {
    return text_->SortKeyNoCase(lines_[line]) == key;
  };
  auto [first, last] = index_.equal_range(hash);
  std::size_t best = lines_.size();
  for (auto it = first; it != last; ++it)
    if (it->second < best && confirmed(it->second)) best = it->second;
  if (best != lines_.size()) return static_cast<int>(best);
  // Not among the keyed lines: key the rest in order, up to the first match.
  while (keys_.size() < lines_.size()) {
    const std::size_t line = keys_.size();
    keys_.push_back(KeyOf(line));
    index_.emplace(keys_.back(), line);
    if (keys_.back() == hash && confirmed(line)) return static_cast<int>(line);
  }
  return -1;
}

int LineList::IndexOfExact(std::string_view text, int from) const {
  for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from); i < lines_.size(); ++i)
    if (lines_[i] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace velmora
