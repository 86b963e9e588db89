/*
 * Stores the entries as separately allocated nodes in a gap buffer, beside a map from path to
 * nodes, a selection count and a starting index for the search for the first selected entry.
 * Insert and Delete bring the gap to the index, update all of these, then tell the listeners and
 * after them the observer. Reset and Changed call the observer directly, or inside an update
 * bracket set pendingReset_, so that the outermost EndUpdate sends one ItemsReset. Nodes keep
 * their address when slots move, so the map's pointers stay valid.
 */
#include "core/wallpaper_list.h"

#include <algorithm>

#include "base/error.h"
#include "base/path.h"

namespace velmora {

struct WallpaperList::Node {
  WallpaperEntry entry;
  std::size_t slot = 0;       // where in slots_ the node is
  std::size_t bucketPos = 0;  // where in its path's bucket
};

WallpaperList::WallpaperList() = default;
WallpaperList::~WallpaperList() = default;

std::size_t WallpaperList::SlotOf(int index) const {
  const auto i = static_cast<std::size_t>(index);
  // With a gap of [3, 10), index 2 is in slot 2 and index 5 is in slot 12.
  return i < gapBegin_ ? i : i + GapLength();
}

int WallpaperList::IndexOf(std::size_t slot) const {
  return static_cast<int>(slot < gapBegin_ ? slot : slot - GapLength());
}

WallpaperList::Node& WallpaperList::NodeAt(int index) const {
  if (index < 0 || index >= count_)
    throw Error("wallpaper list index " + std::to_string(index) + " out of range (count " +
                std::to_string(count_) + ")");
  return *slots_[SlotOf(index)];
}

const WallpaperEntry& WallpaperList::Item(int i) const { return NodeAt(i).entry; }

void WallpaperList::MoveGapTo(int index) {
  const auto target = static_cast<std::size_t>(index);
  const std::size_t gap = GapLength();
  if (gap == 0) {
    gapBegin_ = gapEnd_ = target;
    return;
  }
  while (gapBegin_ > target) {  // the entry before the gap goes to its far side
    --gapBegin_;
    --gapEnd_;
    slots_[gapEnd_] = std::move(slots_[gapBegin_]);
    slots_[gapEnd_]->slot = gapEnd_;
  }
  while (gapBegin_ < target) {
    slots_[gapBegin_] = std::move(slots_[gapEnd_]);
    slots_[gapBegin_]->slot = gapBegin_;
    ++gapBegin_;
    ++gapEnd_;
  }
}

void WallpaperList::Grow() {
  const std::size_t size = slots_.size();
  const std::size_t capacity = std::max<std::size_t>(16, size * 2);
  std::vector<std::unique_ptr<Node>> grown(capacity);
  // Slots before the gap keep their numbers, so only the tail nodes need a new slot. A full buffer
  // of 16 with the gap at 10 grows to 32: the 6 tail entries go to slots 26 to 31, and the gap
  // becomes [10, 26).
  for (std::size_t s = 0; s < gapBegin_; ++s) grown[s] = std::move(slots_[s]);
  const std::size_t tail = size - gapEnd_;
  for (std::size_t k = 0; k < tail; ++k) {
    const std::size_t to = capacity - tail + k;
    grown[to] = std::move(slots_[gapEnd_ + k]);
    grown[to]->slot = to;
  }
  slots_ = std::move(grown);
  gapEnd_ = capacity - tail;
}

void WallpaperList::IndexPath(Node& node) {
  Bucket& bucket = byPath_[node.entry.path];
  node.bucketPos = bucket.size();
  bucket.push_back(&node);
}

void WallpaperList::UnindexPath(Node& node) {
  auto it = byPath_.find(node.entry.path);
  if (it == byPath_.end()) return;
  Bucket& bucket = it->second;
  // The last node fills the freed place, which makes the removal O(1) but leaves the bucket in no
  // list order; FindItemByPath therefore compares indexes.
  Node* last = bucket.back();
  bucket[node.bucketPos] = last;
  last->bucketPos = node.bucketPos;
  bucket.pop_back();
  if (bucket.empty()) byPath_.erase(it);
}

int WallpaperList::Insert(int index, WallpaperEntry entry) {
  if (index < 0 || index > count_) index = count_;
  MoveGapTo(index);
  if (GapLength() == 0) Grow();
  auto node = std::make_unique<Node>();
  node->entry = std::move(entry);
  node->entry.selected = false;
  node->entry.serial = nextSerial_++;
  node->slot = gapBegin_;
  IndexPath(*node);
  slots_[gapBegin_++] = std::move(node);
  ++count_;
  // An insert before the floor shifts what follows by one; at the floor itself the new entry is
  // unselected, so the bound can stay.
  if (index < firstSelectedFloor_) ++firstSelectedFloor_;
  for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k]->EntryInserted(index);
  Reset();
  return index;
}

void WallpaperList::Delete(int index) {
  NodeAt(index);  // checks the index
  MoveGapTo(index);
  // With the gap moved to the index, the entry is the first one after it. The local pointer keeps
  // the node alive while the listeners hold a reference to its entry.
  std::unique_ptr<Node> node = std::move(slots_[gapEnd_++]);
  --count_;
  UnindexPath(*node);
  if (node->entry.selected) --selectedCount_;
  if (index < firstSelectedFloor_) --firstSelectedFloor_;
  for (std::size_t k = 0; k < listeners_.size(); ++k)
    listeners_[k]->EntryDeleted(node->entry, index);
  Reset();
}

void WallpaperList::Clear() {
  BeginUpdate();
  while (count_ > 0) Delete(count_ - 1);
  slots_.clear();
  gapBegin_ = gapEnd_ = 0;
  firstSelectedFloor_ = 0;
  // Set here so that the observer gets ItemsReset even when the list was already empty.
  pendingReset_ = true;
  EndUpdate();
}

void WallpaperList::SetSelected(int index, bool selected) {
  WallpaperEntry& entry = NodeAt(index).entry;
  if (entry.selected == selected) return;
  entry.selected = selected;
  if (selected) {
    ++selectedCount_;
    firstSelectedFloor_ = std::min(firstSelectedFloor_, index);
  } else {
    --selectedCount_;
  }
  for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k]->EntrySelected(index, selected);
  Changed(index);
}

void WallpaperList::SelectAll() {
  // Also returns for an empty list (0 == 0), so the event for index 0 is raised only when that
  // entry exists.
  if (selectedCount_ == count_) return;
  for (int i = 0; i < count_; ++i) slots_[SlotOf(i)]->entry.selected = true;
  selectedCount_ = count_;
  firstSelectedFloor_ = 0;
  for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k]->EntrySelected(0, true);
  Reset();
}

void WallpaperList::SetImageIndex(int index, int imageIndex) {
  NodeAt(index).entry.imageIndex = imageIndex;
  Changed(index);
}

void WallpaperList::MoveEntry(int from, int to) {
  Node& moving = NodeAt(from);
  Node& passed = NodeAt(to);
  if (to != from + 1 && to != from - 1) throw Error("MoveEntry moves by one place only");
  std::swap(slots_[moving.slot], slots_[passed.slot]);
  std::swap(moving.slot, passed.slot);

  // The copy keeps the old serial and flag for EntryDeleted. The path map needs no update, as the
  // same node goes on under the same path.
  const WallpaperEntry old = moving.entry;
  moving.entry.serial = nextSerial_++;
  if (!old.selected) ++selectedCount_;
  moving.entry.selected = true;
  firstSelectedFloor_ = std::min(firstSelectedFloor_, to);
  for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k]->EntryInserted(to);
  for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k]->EntryDeleted(old, from);
  for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k]->EntrySelected(to, true);
  Changed(from);
  Changed(to);
}

int WallpaperList::FirstSelectedIndex() const {
  if (selectedCount_ == 0) return -1;
  for (int i = std::max(0, firstSelectedFloor_); i < count_; ++i)
    if (slots_[SlotOf(i)]->entry.selected) {
      // Remembered so that the next search need not pass the unselected entries again.
      firstSelectedFloor_ = i;
      return i;
    }
  return -1;
}

int WallpaperList::FindItemByPath(const std::string& path) const {
  auto it = byPath_.find(path);
  if (it == byPath_.end()) return -1;
  int last = -1;
  for (const Node* node : it->second) last = std::max(last, IndexOf(node->slot));
  return last;
}

void WallpaperList::EndUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0 && pendingReset_) {
    // Cleared before the call; otherwise a bracket that the observer opens and closes in
    // ItemsReset would send another one.
    pendingReset_ = false;
    if (observer_) observer_->ItemsReset();
  }
}

void WallpaperList::AddListener(WallpaperListListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void WallpaperList::RemoveListener(WallpaperListListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void WallpaperList::Reset() {
  if (updateDepth_ > 0) {
    pendingReset_ = true;
    return;
  }
  if (observer_) observer_->ItemsReset();
}

void WallpaperList::Changed(int index) {
  if (updateDepth_ > 0) {
    // Inside a bracket even a change to one entry ends as a full ItemsReset.
    pendingReset_ = true;
    return;
  }
  if (observer_) observer_->ItemChanged(index);
}

std::string FileNamePart(const std::string& path) { return std::string(SplitPath(path).name); }

}  // namespace velmora
