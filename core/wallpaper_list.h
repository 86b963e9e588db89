// `ListView1`: the pictures of the shown collection, in list order (never sorted). The Win32 list
// view is a virtual view over this model: it asks for items by index and is told of changes.
//
// Events: every insert, deletion and change of a selection flag is told to the listeners at once,
// also inside a BeginUpdate/EndUpdate bracket; the view (ListObserver) is told of changes inside
// a bracket only once, as ItemsReset when the outermost bracket ends. All calls on the UI thread;
// a listener may read the list during an event.
//
// Cost: entries are kept in a gap buffer, so inserts and deletions at or near the previous one
// cost O(1) and a pass of them from the top to the bottom (Remove, Insert of many files) is
// linear. FindItemByPath is O(1) plus the number of entries sharing the path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/scope_exit.h"

namespace velmora {

struct WallpaperEntry {
  std::string caption;  // file name without folder
  std::string path;     // first sub-item: the full path
  int imageIndex = -1;  // into the thumbnail image list; -1 while there is no thumbnail
  bool selected = false;
  // Set by the list when the entry enters it, never reused. Move Up/Down make a new entry, so an
  // entry that was removed or moved never matches a remembered serial.
  std::uint64_t serial = 0;
};

// Told of every change; changes inside a BeginUpdate/EndUpdate bracket arrive as one
// ItemsReset at the end.
class ListObserver {
 public:
  virtual ~ListObserver() = default;
  virtual void ItemsReset() = 0;            // the count or many items changed
  virtual void ItemChanged(int index) = 0;  // one item's text, image or selection changed
};

// The list's events: insert, deletion and select. Non-owning; a listener removes itself before
// it goes away.
class WallpaperListListener {
 public:
  virtual ~WallpaperListListener() = default;
  // Entry(index) is in the list, with its caption, path and image index.
  virtual void EntryInserted(int /*index*/) {}
  // `entry` has left the list from `index`; Count() no longer includes it.
  virtual void EntryDeleted(const WallpaperEntry& /*entry*/, int /*index*/) {}
  // Entry(index)'s selection flag has changed to `selected`.
  virtual void EntrySelected(int /*index*/, bool /*selected*/) {}
};

class WallpaperList {
 public:
  WallpaperList();
  ~WallpaperList();
  WallpaperList(const WallpaperList&) = delete;
  WallpaperList& operator=(const WallpaperList&) = delete;

  int Count() const { return count_; }
  // 0 <= i < Count(). The reference lasts until the next change of the list.
  const WallpaperEntry& Item(int i) const;

  // Puts `entry` at `index` (index < 0 or >= Count(): at the end), unselected and with a new
  // serial, then raises the insert event. Returns the entry's index.
  int Insert(int index, WallpaperEntry entry);
  int Add(WallpaperEntry entry) { return Insert(-1, std::move(entry)); }
  // Removes entry(index), then raises the deletion event.
  void Delete(int index);
  // Deletes every entry, from the last to the first.
  void Clear();

  bool Selected(int index) const { return Item(index).selected; }
  // Raises the select event when the flag changes.
  void SetSelected(int index, bool selected);
  void SetImageIndex(int index, int imageIndex);
  // Ctrl+A: selects every entry as one change, raising a single select event (for the first
  // entry) whatever the count; nothing when all are selected already.
  void SelectAll();

  // One step of Move Up or Move Down: entry(from) and its neighbour entry(to) change places
  // (|from - to| = 1). The neighbour keeps its identity and flag; the entry from `from` arrives
  // at `to` as a new entry (new serial) with the same caption, path and image index, selected.
  // Raises, in this order: insert (to), deletion (the old entry, from), select (to). The count
  // never changes.
  void MoveEntry(int from, int to);

  // The first selected entry in list order, -1 when none is selected.
  int FirstSelectedIndex() const;
  int SelectedCount() const { return selectedCount_; }
  // The index of the last entry whose path equals `path` byte for byte, -1 when none does.
  int FindItemByPath(const std::string& path) const;

  // Nested; while above zero the view is not repainted, but changes and events happen at once.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();
  bool Updating() const { return updateDepth_ > 0; }
  // BeginUpdate now and EndUpdate when the returned guard goes, also when an error ends the scope.
  [[nodiscard]] auto ScopedUpdate() {
    BeginUpdate();
    return ScopeExit([this] { EndUpdate(); });
  }

  void AddListener(WallpaperListListener* listener);
  void RemoveListener(WallpaperListListener* listener);
  // Non-owning; the observer unregisters itself (nullptr) before it goes away.
  void SetObserver(ListObserver* observer) { observer_ = observer; }

  // The entries in list order, for range-for; invalid after the next change.
  class EntryRange {
   public:
    class Iterator {
     public:
      Iterator(const WallpaperList& list, int i) : list_(&list), i_(i) {}
      const WallpaperEntry& operator*() const { return list_->Item(i_); }
      Iterator& operator++() {
        ++i_;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return i_ != other.i_; }

     private:
      const WallpaperList* list_;
      int i_;
    };
    explicit EntryRange(const WallpaperList& list) : list_(list) {}
    Iterator begin() const { return {list_, 0}; }
    Iterator end() const { return {list_, list_.Count()}; }

   private:
    const WallpaperList& list_;
  };
  EntryRange Items() const { return EntryRange(*this); }

 private:
  struct Node;
  using Bucket = std::vector<Node*>;

  std::size_t GapLength() const { return gapEnd_ - gapBegin_; }
  std::size_t SlotOf(int index) const;
  int IndexOf(std::size_t slot) const;
  Node& NodeAt(int index) const;
  void MoveGapTo(int index);
  void Grow();
  void IndexPath(Node& node);
  void UnindexPath(Node& node);
  void Reset();
  void Changed(int index);

  // Entries live in slots_ around an empty gap [gapBegin_, gapEnd_); each node knows its slot.
  std::vector<std::unique_ptr<Node>> slots_;
  std::size_t gapBegin_ = 0, gapEnd_ = 0;
  int count_ = 0;
  int selectedCount_ = 0;
  // No entry before this index is selected.
  mutable int firstSelectedFloor_ = 0;
  std::unordered_map<std::string, Bucket> byPath_;
  std::uint64_t nextSerial_ = 1;
  int updateDepth_ = 0;
  bool pendingReset_ = false;
  ListObserver* observer_ = nullptr;
  std::vector<WallpaperListListener*> listeners_;
};

// The file-name part of a path: the text after the last "\" or ":"; empty when it ends in "\".
std::string FileNamePart(const std::string& path);

}  // namespace velmora
