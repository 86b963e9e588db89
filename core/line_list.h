// A list of text lines (the collection database, the thumbnail name lists) with a search that
// ignores letter case by the user's locale. Lists of 100,000 lines are normal, so the search
// keeps an index of the lines' case-free sort keys; appends keep it, other changes drop it and
// the next search rebuilds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

namespace velmora {

class LineList {
 public:
  // `text` is non-owning and must outlive the list.
  explicit LineList(TextCompare& text) : text_(&text) {}

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int i) const { return lines_[static_cast<std::size_t>(i)]; }
  const std::vector<std::string>& Lines() const { return lines_; }

  void Add(std::string line);
  void Insert(int index, std::string line);
  void Insert(int index, std::vector<std::string> lines);
  void Set(int index, std::string line);
  // Removes `count` lines from `index` on.
  void Erase(int index, int count = 1);
  void Clear();
  void Assign(std::vector<std::string> lines);

  // The first line equal to `text` without regard to case; -1 when none.
  int IndexOfNoCase(std::string_view text) const;
  // The first line equal to `text` byte for byte at or after `from`; -1 when none.
  int IndexOfExact(std::string_view text, int from = 0) const;

 private:
  void IndexLine(std::size_t i) const;

  TextCompare* text_;
  std::vector<std::string> lines_;
  mutable bool indexed_ = false;
  mutable std::unordered_multimap<std::size_t, std::size_t> index_;  // key hash -> line
};

}  // namespace velmora
