/*
 * Feeds the list view's large icons from a pool of image-list slots that is filled on demand.
 * SlotFor finds an image's slot or, on a miss, gets one from TakeSlot and fills it through CopyIn.
 * The map slotOf_ and the image field of each slot mirror each other and must change together,
 * while free_ holds slots whose image is -1. The model's observer calls empty the pool, free slots
 * past its end, or attach and detach the list.
 */
#include "listwindow/image_list_window.h"

#include <cstring>

#include "base/error.h"

namespace velmora {

ImageListWindow::ImageListWindow(HWND listView, TImageList& images)
    : list_(listView), model_(images) {
  images_.Reset(::ImageList_Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 16, 64));
  if (!images_.Valid()) throw PlatformError("ImageList_Create", ::GetLastError());
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kThumbWidth;
  info.bmiHeader.biHeight = -kThumbHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  cell_.Reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!cell_.Valid()) throw PlatformError("CreateDIBSection", ::GetLastError());
  cellBits_ = static_cast<std::uint8_t*>(bits);
  // Registered after the steps that can throw: the destructor does not run for a failed
  // constructor, so the model would keep a dangling observer.
  model_.SetObserver(this);
  if (model_.Attached())
    ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_.Get()));
}

ImageListWindow::~ImageListWindow() {
  model_.SetObserver(nullptr);
  // The list lets go of the image list here, before the member images_ destroys it.
  if (::IsWindow(list_)) ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
}

int ImageListWindow::SlotFor(int index) {
  if (index < 0 || index >= model_.Count()) return -1;
  ++requests_;
  int slot = -1;
  if (auto found = slotOf_.find(index); found != slotOf_.end()) {
    slot = found->second;
  } else {
    slot = TakeSlot();
    if (slot < 0) return -1;
    // A reused slot is still mapped from its former image; without this erase, that image would
    // later be answered with another's pixels.
    if (slots_[static_cast<std::size_t>(slot)].image >= 0)
      slotOf_.erase(slots_[static_cast<std::size_t>(slot)].image);
    if (!CopyIn(slot, index)) {
      slots_[static_cast<std::size_t>(slot)].image = -1;
      free_.push_back(slot);
      return -1;
    }
    slots_[static_cast<std::size_t>(slot)].image = index;
    slotOf_[index] = slot;
  }
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.used = requests_;
  s.paint = paint_;
  return slot;
}

int ImageListWindow::TakeSlot() {
  if (!free_.empty()) {
    const int slot = free_.back();
    free_.pop_back();
    return slot;
  }
  int oldest = -1;
  for (int k = 0; k < static_cast<int>(slots_.size()); ++k)
    if (oldest < 0 || slots_[std::size_t(k)].used < slots_[std::size_t(oldest)].used) oldest = k;
  const int count = static_cast<int>(slots_.size());
  // With the default bounds, the pool grows freely to 256 slots. After that the oldest slot is
  // reused, unless it was drawn in this paint, which means all of them were; then the pool grows
  // up to 4096.
  const bool grow = oldest < 0 || count < keptSlots_ ||
                    (slots_[std::size_t(oldest)].paint == paint_ && count < mostSlots_);
  if (!grow) return oldest;
  // The cell's present pixels only make room; CopyIn replaces them before the slot is handed out.
  const int slot = ::ImageList_Add(images_.Get(), static_cast<HBITMAP>(cell_.Get()), nullptr);
  if (slot < 0) return oldest;
  if (slot >= count) slots_.resize(std::size_t(slot) + 1);
  return slot;
}

bool ImageListWindow::CopyIn(int slot, int index) {
  const ImageView image = model_.Image(index);
  for (int y = 0; y < kThumbHeight; ++y)
    std::memcpy(cellBits_ + y * TImageList::kRowBytes, image.Row(y), TImageList::kRowBytes);
  ::GdiFlush();
  // The image list takes its own copy of the pixels, so one cell serves every slot.
  return ::ImageList_Replace(images_.Get(), slot, static_cast<HBITMAP>(cell_.Get()), nullptr) !=
         FALSE;
}

void ImageListWindow::ImagesReset() {
  const int count = model_.Count();
  if (count == 0) {
    ::ImageList_RemoveAll(images_.Get());
    slots_.clear();
    free_.clear();
    slotOf_.clear();
  } else {
    for (int k = 0; k < static_cast<int>(slots_.size()); ++k) {
      Slot& s = slots_[std::size_t(k)];
      // Free slots hold -1 and never pass this test, so none enters free_ twice.
      if (s.image >= count) {
        slotOf_.erase(s.image);
        s.image = -1;
        free_.push_back(k);
      }
    }
  }
  if (model_.Attached()) ::InvalidateRect(list_, nullptr, TRUE);
}

void ImageListWindow::ImageAdded(int) {
  // A new image is copied in when the list first draws it.
}

void ImageListWindow::AttachedChanged() {
  ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL,
                 model_.Attached() ? reinterpret_cast<LPARAM>(images_.Get()) : 0);
  ::InvalidateRect(list_, nullptr, TRUE);
}

void ImageListWindow::SetButtonFaceBackground() {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const auto now = static_cast<COLORREF>(::SendMessageA(list_, LVM_GETBKCOLOR, 0, 0));
  // A clear background (while a thumbnail is stored) is the brush's business, not this.
  if (now != CLR_NONE && now != face) ::SendMessageA(list_, LVM_SETBKCOLOR, 0, face);
}

void ImageListWindow::RepaintInFull() {
  ::RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace velmora
