// `ListView2`: the auto-search folders of the shown collection, kept sorted by caption with the
// locale's case-sensitive comparison: re-sorted whenever a caption is set and when an update
// ends. Equal captions keep their order of arrival.
#pragma once

#include <string>
#include <vector>

#include "core/wallpaper_list.h"
#include "platform/text.h"

namespace velmora {

struct FolderEntry {
  std::string caption;  // the folder path's last component
  std::string path;     // first sub-item: the full folder path
  bool selected = false;
};

class FolderList {
 public:
  explicit FolderList(TextCompare& text) : text_(&text) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const FolderEntry& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<FolderEntry>& Items() const { return items_; }

  // Appends a folder, sets its path, then its caption, which re-sorts; returns its place.
  int Add(const std::string& path);
  void Delete(int index);
  void Clear();
  void SetSelected(int index, bool selected);
  // Sets an entry's caption and re-sorts; returns the entry's new place.
  int SetCaption(int index, std::string caption);

  // Nested; the view is told of the changes once, when the outermost update ends.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();

  void SetObserver(ListObserver* observer) { observer_ = observer; }

 private:
  void Reset();
  // Where `caption` goes: after every entry that sorts at or before it.
  std::size_t UpperBound(const std::string& caption) const;

  TextCompare* text_;
  std::vector<FolderEntry> items_;
  int updateDepth_ = 0;
  bool pendingReset_ = false;
  ListObserver* observer_ = nullptr;
};

}  // namespace velmora
