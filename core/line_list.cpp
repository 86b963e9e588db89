#include "core/line_list.h"

#include <functional>

namespace velmora {

namespace {
std::size_t KeyHash(const std::string& key) { return std::hash<std::string>{}(key); }
}  // namespace

void LineList::IndexLine(std::size_t i) const {
  index_.emplace(KeyHash(text_->SortKeyNoCase(lines_[i])), i);
}

void LineList::Add(std::string line) {
  lines_.push_back(std::move(line));
  if (indexed_) IndexLine(lines_.size() - 1);
}

void LineList::Insert(int index, std::string line) {
  lines_.insert(lines_.begin() + index, std::move(line));
  indexed_ = false;
}

void LineList::Insert(int index, std::vector<std::string> lines) {
  lines_.insert(lines_.begin() + index, std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
  indexed_ = false;
}

void LineList::Set(int index, std::string line) {
  lines_[static_cast<std::size_t>(index)] = std::move(line);
  indexed_ = false;
}

void LineList::Erase(int index, int count) {
  if (count <= 0) return;
  lines_.erase(lines_.begin() + index, lines_.begin() + index + count);
  indexed_ = false;
}

void LineList::Clear() {
  lines_.clear();
  index_.clear();
  indexed_ = true;  // an empty index is complete
}

void LineList::Assign(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  indexed_ = false;
}

int LineList::IndexOfNoCase(std::string_view text) const {
  if (lines_.empty()) return -1;
  if (!indexed_) {
    index_.clear();
    index_.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) IndexLine(i);
    indexed_ = true;
  }
  const std::string key = text_->SortKeyNoCase(text);
  auto [first, last] = index_.equal_range(KeyHash(key));
  std::size_t best = lines_.size();
  for (auto it = first; it != last; ++it) {
    if (it->second < best && text_->SortKeyNoCase(lines_[it->second]) == key) best = it->second;
  }
  return best == lines_.size() ? -1 : static_cast<int>(best);
}

int LineList::IndexOfExact(std::string_view text, int from) const {
  for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from); i < lines_.size(); ++i)
    if (lines_[i] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace velmora
