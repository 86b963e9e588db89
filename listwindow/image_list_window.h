// The real image list of the wallpaper list view: a 72 by 54 image list without mask, set as the
// list view's large-icon images while the ImageList model is attached. It holds only the images
// the list draws: the list's request for an entry's image is answered with a slot, and the
// model's image is copied into it when it is not there yet. A slot drawn in the current paint is
// not reused while room for more is left, so every entry on screen keeps its own; beyond that
// the slot used longest ago is. Also the list's look for the thumbnail queue
// (ThumbnailListView).
//
// Life: made by the main window once its list view exists, destroyed before the list view; UI
// thread only.
#pragma once

#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/image_list.h"
#include "core/thumbnail_list_view.h"
#include "platform/win32/scoped_handle.h"

namespace velmora {

inline void DestroyImageList(HIMAGELIST images) { ::ImageList_Destroy(images); }
using ScopedImageList = ScopedHandle<HIMAGELIST, NullInvalid<HIMAGELIST, DestroyImageList>>;

class ImageListWindow : public ImageListObserver, public ThumbnailListView {
 public:
  static constexpr int kKeptSlots = 256;   // kept for scrolling back, even when off screen
  static constexpr int kMostSlots = 4096;  // more than a screen of entries at any size

  // `images` outlives the window.
  ImageListWindow(HWND listView, TImageList& images);
  ~ImageListWindow() override;
  ImageListWindow(const ImageListWindow&) = delete;
  ImageListWindow& operator=(const ImageListWindow&) = delete;

  HIMAGELIST Handle() const { return images_.Get(); }

  // The slot of the real image list that shows image `index` of the model; -1 when there is no
  // such image or it could not be copied in.
  int SlotFor(int index);
  // The list begins to paint.
  void PaintBegins() { ++paint_; }
  // For tests: other bounds than kKeptSlots and kMostSlots.
  void LimitSlots(int kept, int most) {
    keptSlots_ = kept;
    mostSlots_ = most;
  }
  int Slots() const { return static_cast<int>(slots_.size()); }

  // ImageListObserver
  void ImagesReset() override;
  void ImageAdded(int index) override;
  void AttachedChanged() override;

  // ThumbnailListView
  void SetButtonFaceBackground() override;
  void RepaintInFull() override;

 private:
  struct Slot {
    int image = -1;          // the model's image it holds; -1: free
    std::uint64_t used = 0;  // when it was last asked for
    std::uint32_t paint = 0;
  };
  // A slot to copy into: a free one, a new one, or the one used longest ago; -1 when none.
  int TakeSlot();
  bool CopyIn(int slot, int index);

  HWND list_;
  TImageList& model_;
  int keptSlots_ = kKeptSlots, mostSlots_ = kMostSlots;
  ScopedImageList images_;
  ScopedGdiObject cell_;  // one image's pixels on their way in
  std::uint8_t* cellBits_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<int> free_;
  std::unordered_map<int, int> slotOf_;  // model image -> slot
  std::uint64_t requests_ = 0;
  std::uint32_t paint_ = 1;
};

}  // namespace velmora
