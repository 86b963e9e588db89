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
#include <memory>
#include <optional>
#include <set>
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
  // The same, with `otherKey` the other text's key when known, and made known otherwise.
  bool Equals(std::string_view other, std::optional<std::string>& otherKey) const;

 private:
  TextCompare* compare_;
  std::string_view text_;
  bool plain_ = false;
  std::size_t coarse_ = 0;
  mutable bool keyed_ = false;
  mutable std::string key_;
  mutable std::size_t keyHash_ = 0;
};

// A map from hashes to groups of ids in one array (open addressing), as 100,000 entries in
// node-based maps cost an allocation each. Ids whose texts are equal share one group, so a text
// held any number of times costs one slot and every operation the same time.
template <typename Id>
class HashSlots {
 public:
  // Adds `id` to the group under `hash` whose first id `sameText(first, key)` says holds its
  // text, or to a new group; `key` is the group's locale key, kept once it is made.
  template <typename SameText>
  void Insert(std::size_t hash, Id id, SameText sameText) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].used; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.hash != hash) continue;
      std::optional<std::string> made;
      if (!sameText(slot.first, slot.more ? slot.more->key : made)) continue;
      slot.Add(id);
      if (made) slot.more->key = std::move(made);
      return;
    }
    slots_[i].hash = hash;
    slots_[i].first = id;
    slots_[i].used = true;
    ++count_;
  }
  void Erase(std::size_t hash, Id id);
  void Clear() {
    slots_.clear();
    count_ = 0;
  }
  // f(id) with the smallest id of each group under `hash`.
  template <typename F>
  void ForEach(std::size_t hash, F f) const {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask)
      if (slots_[i].hash == hash) f(slots_[i].first);
  }

 private:
  struct More {
    std::set<Id> ids;                // the group's ids but the first
    std::optional<std::string> key;  // the locale key its texts share
  };
  struct Slot {
    std::size_t hash = 0;
    Id first{};                  // the group's smallest id
    std::unique_ptr<More> more;  // once it has more than one
    bool used = false;

    void Add(Id id);
    bool Holds(Id id) const { return first == id || (more && more->ids.count(id) > 0); }
    // Removes `id`, which it holds; false when the group is then empty.
    bool Remove(Id id);
  };
  void Grow();
  std::vector<Slot> slots_;
  std::size_t count_ = 0;  // groups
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

  // `key` is the text's, `textOf(id)` the text of an id held.
  template <typename TextOf>
  void Put(const CaseKey& key, const CaseHashes& h, Id id, TextOf textOf) {
    const auto same = [&](Id other, std::optional<std::string>& otherKey) {
      return key.Equals(textOf(other), otherKey);
    };
    if (h.plain) coarse.Insert(h.coarse, id, same);
    if (h.hasLocale) locale.Insert(h.locale, id, same);
    if (!h.plain) ++notPlain;
  }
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
  // Puts the keyed line `line`, whose text `key` is, into the index.
  void PutLine(std::size_t line, const CaseKey& key) const;
  // Keys the line after the keyed run and puts it into the index when that is valid.
  void KeyNext() const;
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
