// A list of text lines (the collection database, the thumbnail name lists) with a search that
// ignores letter case by the user's locale. Lists of 100,000 lines are normal and a locale key
// costs a system call, so each line's key is computed at most once, and only for the lines a
// search has had to look at: the keys of a leading run of lines are kept, with a hash index over
// them, and every insert, set and erase keeps them (the index is rebuilt from the kept keys after
// lines move, without asking the locale again).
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
  // The same for a key the caller has from text.SortKeyNoCase.
  int IndexOfKey(const std::string& key) const;
  bool ContainsKey(const std::string& key) const { return IndexOfKey(key) >= 0; }
  // The first line equal to `text` byte for byte at or after `from`; -1 when none.
  int IndexOfExact(std::string_view text, int from = 0) const;

  // How many lines have their key computed (for tests and benchmarks).
  int KeyedCount() const { return static_cast<int>(keys_.size()); }

 private:
  std::size_t KeyOf(std::size_t line) const;
  void EnsureIndex() const;

  TextCompare* text_;
  std::vector<std::string> lines_;
  // Key hashes of lines 0 .. keys_.size() - 1, and an index over exactly those.
  mutable std::vector<std::size_t> keys_;
  mutable bool indexValid_ = true;
  mutable std::unordered_multimap<std::size_t, std::size_t> index_;  // key hash -> line
};

}  // namespace velmora
