// A list of text lines (the collection database, the thumbnail name lists) with a search that
// ignores letter case by the user's locale. Lists of 100,000 lines are normal and a locale key
// costs a system call, so the search asks the locale as little as it can: each line's hashes are
// computed at most once, and only for the lines a search has had to look at (a leading run of
// lines, with a hash index over them, kept through every insert, set and erase). Where the locale
// allows it (TextCompare::AsciiFoldsAlike), a line of printable ASCII is hashed by its ASCII upper
// case without asking the locale at all; the locale decides only between such lines that differ
// in case alone, and for every look-up where another text takes part, since "ae" may equal a
// ligature.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace velmora {

// A text's hashes for the case-free search.
struct CaseHashes {
  std::size_t coarse = 0;  // of the ASCII upper case, for plain texts
  std::size_t locale = 0;  // of the locale key, when hasLocale
  bool plain = false;      // printable ASCII, and the locale folds it as ASCII
  bool hasLocale = false;
};

// A text to look up, with its locale key computed when first needed and then kept, so that one
// key serves look-ups in several lists. `text` must outlive it.
class CaseKey {
 public:
  CaseKey(TextCompare& compare, std::string_view text);

  std::string_view Text() const { return text_; }
  bool Plain() const { return plain_; }
  std::size_t Coarse() const { return coarse_; }
  // The locale's sort key, equal exactly for texts that CompareNoCase calls equal.
  const std::string& Key() const;
  std::size_t KeyHash() const;
  // `withLocale` also for a plain text; the locale hash comes along anyway once it is known.
  CaseHashes Hashes(bool withLocale) const;
  // Whether a text with `hashes` may equal this one: needed for an equal text, not enough.
  bool MayEqual(const CaseHashes& hashes) const;
  // Whether `other` equals this text ignoring case: at once for the same bytes, else by the keys.
  bool Equals(std::string_view other) const;

 private:
  TextCompare* compare_;
  std::string_view text_;
  bool plain_ = false;
  std::size_t coarse_ = 0;
  mutable bool keyed_ = false;
  mutable std::string key_;
  mutable std::size_t keyHash_ = 0;
};

// A multimap from hashes to ids in one array (open addressing), as 100,000 entries in node-based
// maps cost an allocation each.
template <typename Id>
class HashSlots {
 public:
  void Insert(std::size_t hash, Id id);
  void Erase(std::size_t hash, Id id);
  void Clear() {
    slots_.clear();
    count_ = 0;
  }
  template <typename F>
  void ForEach(std::size_t hash, F f) const {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask)
      if (slots_[i].hash == hash) f(slots_[i].id);
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    Id id{};
    bool used = false;
  };
  void Grow();
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// The index over texts with CaseHashes, by an id whose smallest match is the first one.
// `allLocale` becomes true at the first look-up of a text that is not plain: from then on plain
// texts carry their locale hash too, as such a text may equal one of them.
template <typename Id>
struct CaseIndex {
  HashSlots<Id> coarse;  // plain texts
  HashSlots<Id> locale;  // texts with a locale hash
  std::size_t notPlain = 0;
  bool allLocale = false;

  void Put(const CaseHashes& h, Id id);
  void Remove(const CaseHashes& h, Id id);
  void Clear() {
    coarse.Clear();
    locale.Clear();
    notPlain = 0;
  }
  // The smallest id whose text `textOf(id)` equals `key`; `none` when there is none. When `key`
  // is not plain, `allLocale` must be in force.
  template <typename TextOf>
  Id Find(const CaseKey& key, Id none, TextOf textOf) const {
    Id best = none;
    const auto visit = [&](Id id) {
      if ((best == none || id < best) && key.Equals(textOf(id))) best = id;
    };
    if (key.Plain()) coarse.ForEach(key.Coarse(), visit);
    if (!key.Plain() || notPlain > 0) locale.ForEach(key.KeyHash(), visit);
    return best;
  }
};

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
  int IndexOf(const CaseKey& key) const;
  bool Contains(const CaseKey& key) const { return IndexOf(key) >= 0; }
  // The first line equal to `text` byte for byte at or after `from`; -1 when none.
  int IndexOfExact(std::string_view text, int from = 0) const;

  // How many lines have their hashes computed (for tests and benchmarks).
  int KeyedCount() const { return static_cast<int>(keys_.size()); }

 private:
  CaseHashes HashesOf(std::size_t line) const;
  void EnsureIndex() const;
  void WithLocaleHashes() const;

  TextCompare* text_;
  std::vector<std::string> lines_;
  // Hashes of lines 0 .. keys_.size() - 1, and an index over exactly those.
  mutable std::vector<CaseHashes> keys_;
  mutable bool indexValid_ = true;
  mutable CaseIndex<std::size_t> index_;
};

}  // namespace velmora
