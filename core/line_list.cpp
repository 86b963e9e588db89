/*
 * Searches lines without regard to case by comparing hashes first and confirming candidates by
 * bytes or locale key. Hashes exist for a leading run of lines only, and the index covers exactly
 * that run when it is valid. Edits keep the run intact and either patch the index or mark it
 * invalid, and the next IndexOf rebuilds it and extends the run as far as it must. Even const
 * look-ups therefore change the cached state.
 */
#include "core/line_list.h"

#include <algorithm>
#include <functional>

namespace velmora {

namespace {

// Bytes from 0x80 up fail whether char is signed or not; an empty text passes.
bool PrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::size_t UpperHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : text) {
    // Folding before mixing gives "Abc" and "aBC" the same hash.
    h ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

}  // namespace

CaseKey::CaseKey(TextCompare& compare, std::string_view text) : compare_(&compare), text_(text) {
  plain_ = PrintableAscii(text) && compare.AsciiFoldsAlike();
  if (plain_) coarse_ = UpperHash(text);
}

const std::string& CaseKey::Key() const {
  if (!keyed_) {
    key_ = compare_->SortKeyNoCase(text_);
    keyHash_ = std::hash<std::string>{}(key_);
    keyed_ = true;
  }
  return key_;
}

std::size_t CaseKey::KeyHash() const {
  Key();
  return keyHash_;
}

CaseHashes CaseKey::Hashes(bool withLocale) const {
  CaseHashes h;
  h.plain = plain_;
  h.coarse = coarse_;
  // A text that is not plain has no coarse hash to go by, so it gets the locale hash even unasked.
  if (!plain_ || withLocale || keyed_) {
    h.locale = KeyHash();
    h.hasLocale = true;
  }
  return h;
}

// Two plain texts are settled without the locale. Otherwise the other side needs its locale hash;
// lacking one, it counts as no match, so WithLocaleHashes has to run before a key that is not
// plain is looked up.
bool CaseKey::MayEqual(const CaseHashes& hashes) const {
  if (plain_ && hashes.plain) return coarse_ == hashes.coarse;
  return hashes.hasLocale && hashes.locale == KeyHash();
}

bool CaseKey::Equals(std::string_view other) const {
  return other == text_ || compare_->SortKeyNoCase(other) == Key();
}

bool CaseKey::Equals(std::string_view other, std::optional<std::string>& otherKey) const {
  if (other == text_) return true;
  if (!otherKey) otherKey = compare_->SortKeyNoCase(other);
  return *otherKey == Key();
}

// Keeps the smallest id in `first`, which is what ForEach reports: adding 3 to a group of 5 and 8
// moves 5 into the set and makes 3 the first.
template <typename Id>
void HashSlots<Id>::Slot::Add(Id id) {
  if (!more) more = std::make_unique<More>();
  std::set<Id>& ids = more->ids;
  if (id < first) {
    ids.insert(ids.begin(), first);
    first = id;
  } else {
    ids.insert(ids.end(), id);  // the usual case: ids come in order
  }
}

// Relies on the slot holding `id`. For a lone id it changes nothing and returns false, leaving the
// slot for Erase to empty.
template <typename Id>
bool HashSlots<Id>::Slot::Remove(Id id) {
  if (first != id) {
    more->ids.erase(id);
  } else if (!more) {
    return false;
  } else {
    first = *more->ids.begin();
    more->ids.erase(more->ids.begin());
  }
  if (more->ids.empty()) more.reset();
  return true;
}

// Sizes run 64, 128 and so on, because masking needs a power of two. Insert calls this before more
// than half the slots fill (the 33rd group takes 64 to 128), so probing loops always meet an
// unused slot.
template <typename Id>
void HashSlots<Id>::Grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (Slot& slot : old) {
    if (!slot.used) continue;
    // Groups are already distinct, so they are placed by hash without comparing texts.
    std::size_t i = slot.hash & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = std::move(slot);
  }
}

template <typename Id>
void HashSlots<Id>::Erase(std::size_t hash, Id id) {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = hash & mask;
  while (slots_[hole].used && !(slots_[hole].hash == hash && slots_[hole].Holds(id)))
    hole = (hole + 1) & mask;
  if (!slots_[hole].used || slots_[hole].Remove(id)) return;
  // The group is gone. Close the gap: move back each later group of the run that may not sit
  // behind the hole.
  for (std::size_t j = (hole + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
    const std::size_t home = slots_[j].hash & mask;
    // A group whose home lies after the hole is still reachable and stays. With the hole at 10 and
    // a group at 12, home 11 stays while home 10 moves back. The second form covers runs that wrap
    // past the end of the array.
    const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (between) continue;
    slots_[hole] = std::move(slots_[j]);
    hole = j;
  }
  // A moved-from slot still says `used`, so the last hole has to be reset to end the run.
  slots_[hole] = Slot{};
  --count_;
}

// `h` must be the hashes the id was put in with, or its groups are not found. notPlain at 0 lets
// Find skip the locale table for plain keys.
template <typename Id>
void CaseIndex<Id>::Remove(const CaseHashes& h, Id id) {
  if (h.plain) coarse.Erase(h.coarse, id);
  if (h.hasLocale) locale.Erase(h.locale, id);
  if (!h.plain) --notPlain;
}

// The member templates defined here are compiled only for these id types; another type needs its
// own line.
template class HashSlots<std::size_t>;
template class HashSlots<std::int64_t>;
template struct CaseIndex<std::size_t>;
template struct CaseIndex<std::int64_t>;

CaseHashes LineList::HashesOf(std::size_t line) const {
  return CaseKey(*text_, lines_[line]).Hashes(index_.allLocale);
}

void LineList::PutLine(std::size_t line, const CaseKey& key) const {
  index_.Put(key, keys_[line], line,
             [this](std::size_t other) -> std::string_view { return lines_[other]; });
}

void LineList::KeyNext() const {
  const std::size_t line = keys_.size();
  const CaseKey key(*text_, lines_[line]);
  // Stored first, because PutLine reads keys_[line].
  keys_.push_back(key.Hashes(index_.allLocale));
  if (indexValid_) PutLine(line, key);
}

void LineList::EnsureIndex() const {
  if (indexValid_) return;
  index_.Clear();
  // Uses the stored hashes; the fresh CaseKey is there to compare texts whose hashes meet.
  for (std::size_t i = 0; i < keys_.size(); ++i) PutLine(i, CaseKey(*text_, lines_[i]));
  indexValid_ = true;
}

// A text that is not plain may equal a plain line: from now on every line has its locale hash.
void LineList::WithLocaleHashes() const {
  if (index_.allLocale) return;
  index_.allLocale = true;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].hasLocale) continue;
    const CaseKey key(*text_, lines_[i]);
    keys_[i] = key.Hashes(true);
    // The coarse entry is already in place, so only the locale table gains one. With an invalid
    // index, EnsureIndex later enters both from keys_.
    if (indexValid_)
      index_.locale.Insert(keys_[i].locale, i,
                           [&](std::size_t other, std::optional<std::string>& otherKey) {
                             return key.Equals(lines_[other], otherKey);
                           });
  }
}

void LineList::Add(std::string line) {
  lines_.push_back(std::move(line));
  // Keys stay a leading run: a new last line is keyed only when all before it are.
  if (keys_.size() + 1 == lines_.size()) KeyNext();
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
  // An insert right at the end of the run still counts as extending it.
  if (at > keys_.size()) return;  // beyond the keyed run
  std::vector<CaseHashes> added(n);
  for (std::size_t i = 0; i < n; ++i) added[i] = HashesOf(at + i);
  keys_.insert(keys_.begin() + index, added.begin(), added.end());
  // keys_ has already grown by n, so this asks whether the lines went in at the run's end: 2 lines
  // at 10 after 10 keyed ones give 12 - 2 = 10. Anywhere earlier, the ids behind them shift and
  // the index must be rebuilt.
  if (at == keys_.size() - n && indexValid_) {
    for (std::size_t i = 0; i < n; ++i) PutLine(at + i, CaseKey(*text_, lines_[at + i]));
  } else {
    indexValid_ = false;
  }
}

void LineList::Set(int index, std::string line) {
  const auto at = static_cast<std::size_t>(index);
  lines_[at] = std::move(line);
  if (at >= keys_.size()) return;
  const CaseHashes old = keys_[at];
  const CaseKey key(*text_, lines_[at]);
  keys_[at] = key.Hashes(index_.allLocale);
  if (!indexValid_) return;
  // Done with the old hashes and before PutLine, which would otherwise compare against a group
  // whose first line already holds the new text.
  index_.Remove(old, at);
  PutLine(at, key);
}

void LineList::Erase(int index, int count) {
  if (count <= 0) return;
  const auto at = static_cast<std::size_t>(index);
  lines_.erase(lines_.begin() + index, lines_.begin() + index + count);
  if (at >= keys_.size()) return;
  // The erased range may reach past the run: with 5 keyed lines, erasing 4 from 3 drops keys 3 and
  // 4 only.
  const std::size_t end = std::min(keys_.size(), at + static_cast<std::size_t>(count));
  keys_.erase(keys_.begin() + index, keys_.begin() + static_cast<std::ptrdiff_t>(end));
  indexValid_ = false;
}

void LineList::Clear() {
  lines_.clear();
  keys_.clear();
  index_.Clear();
  // With no lines left, plain texts can again do without locale hashes.
  index_.allLocale = false;
  indexValid_ = true;
}

void LineList::Assign(std::vector<std::string> lines) {
  // Leaves no keys, so the new lines are hashed only when a search reaches them.
  Clear();
  lines_ = std::move(lines);
}

int LineList::IndexOfNoCase(std::string_view text) const {
  if (lines_.empty()) return -1;
  return IndexOf(CaseKey(*text_, text));
}

int LineList::IndexOf(const CaseKey& key) const {
  if (lines_.empty()) return -1;
  EnsureIndex();
  if (!key.Plain()) WithLocaleHashes();
  const std::size_t none = lines_.size();
  const std::size_t best =
      index_.Find(key, none, [&](std::size_t line) -> std::string_view { return lines_[line]; });
  // Keyed lines come before all the others, so the smallest match among them is the first in the
  // list.
  if (best != none) return static_cast<int>(best);
  // Not among the keyed lines: key the rest in order, up to the first match.
  while (keys_.size() < lines_.size()) {
    const std::size_t line = keys_.size();
    KeyNext();
    // MayEqual screens out most lines cheaply. Returning here leaves later lines unkeyed for a
    // later search to continue from.
    if (key.MayEqual(keys_.back()) && key.Equals(lines_[line])) return static_cast<int>(line);
  }
  return -1;
}

int LineList::IndexOfExact(std::string_view text, int from) const {
  // A negative `from` starts at 0, and one past the end finds nothing. This scan neither uses nor
  // extends the keyed run.
  for (std::size_t i = from < 0 ? 0 : static_cast<std::size_t>(from); i < lines_.size(); ++i)
    if (lines_[i] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace velmora
