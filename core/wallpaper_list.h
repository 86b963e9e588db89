// `ListView1`: the pictures of the shown collection, in list order (never sorted). The Win32 list
// view is a virtual view over this model: it asks for items by index and is told of changes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

struct WallpaperEntry {
  std::string caption;  // file name without folder
  std::string path;     // first sub-item: the full path
  int imageIndex = -1;  // into the thumbnail image list; -1 while there is no thumbnail
  bool selected = false;
};

// Told of every change; changes inside a BeginUpdate/EndUpdate bracket arrive as one
// ItemsReset at the end.
class ListObserver {
 public:
  virtual ~ListObserver() = default;
  virtual void ItemsReset() = 0;            // the count or many items changed
  virtual void ItemChanged(int index) = 0;  // one item's text, image or selection changed
};

class WallpaperList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const WallpaperEntry& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
  const std::vector<WallpaperEntry>& Items() const { return items_; }

  int Add(WallpaperEntry entry);
  void Insert(int index, WallpaperEntry entry);
  void Delete(int index);
  void Clear();
  void SetImageIndex(int index, int imageIndex);
  void SetSelected(int index, bool selected);
  void SetCaption(int index, std::string caption);

  // The index of the last entry whose path equals `path` exactly (case counts), -1 when none.
  int FindItemByPath(const std::string& path) const;

  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();

  // Non-owning; the observer unregisters itself (nullptr) before it goes away.
  void SetObserver(ListObserver* observer) { observer_ = observer; }

 private:
  void Reset();
  void Changed(int index);

  std::vector<WallpaperEntry> items_;
  // Path -> index of its last entry. Appends keep it; any other change marks it stale, and the
  // next look-up rebuilds it.
  mutable std::unordered_map<std::string, int> lastByPath_;
  mutable bool pathIndexStale_ = false;
  int updateDepth_ = 0;
  bool pendingReset_ = false;
  ListObserver* observer_ = nullptr;
};

// The file-name part of a path: the text after the last "\" or ":"; empty when it ends in "\".
std::string FileNamePart(const std::string& path);

}  // namespace velmora
