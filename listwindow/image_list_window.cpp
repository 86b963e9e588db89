#include "listwindow/image_list_window.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"

namespace velmora {

namespace {
constexpr int kStripImages = 256;  // images added with one bitmap
}  // namespace

ImageListWindow::ImageListWindow(HWND listView, AppState& state) : list_(listView), state_(state) {
  images_ = ::ImageList_Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 16, 64);
  if (!images_) throw PlatformError("ImageList_Create", ::GetLastError());
  state_.ImageList.SetObserver(this);
  Sync();
  if (state_.ImageList.Attached())
    ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
}

ImageListWindow::~ImageListWindow() {
  state_.ImageList.SetObserver(nullptr);
  if (::IsWindow(list_)) ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
  ::ImageList_Destroy(images_);
}

void ImageListWindow::Sync() {
  const TImageList& model = state_.ImageList;
  int have = ::ImageList_GetImageCount(images_);
  if (model.Count() == 0 && have > 0) {
    ::ImageList_RemoveAll(images_);
    have = 0;
  }
  while (have > model.Count()) ::ImageList_Remove(images_, --have);
  if (have == 0 && model.Count() > kStripImages) {
    // Room for all of them at once: growing a step at a time copies the images again each time.
    HIMAGELIST sized =
        ::ImageList_Create(kThumbWidth, kThumbHeight, ILC_COLOR24, model.Count(), 64);
    if (!sized) throw PlatformError("ImageList_Create", ::GetLastError());
    if (state_.ImageList.Attached())
      ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(sized));
    ::ImageList_Destroy(images_);
    images_ = sized;
  }
  while (have < model.Count()) {
    const int n = std::min(kStripImages, model.Count() - have);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kThumbWidth * n;
    info.bmiHeader.biHeight = -kThumbHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP strip = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!strip) throw PlatformError("CreateDIBSection", ::GetLastError());
    const std::size_t stride = (std::size_t(kThumbWidth) * n * 3 + 3) & ~std::size_t{3};
    const std::size_t cellRow = std::size_t(kThumbWidth) * 3;
    auto* out = static_cast<std::uint8_t*>(bits);
    for (int i = 0; i < n; ++i) {
      const std::uint8_t* image = model.Image(have + i);
      for (int y = 0; y < kThumbHeight; ++y)
        std::memcpy(out + y * stride + i * cellRow, image + y * cellRow, cellRow);
    }
    const int first = ::ImageList_Add(images_, strip, nullptr);
    ::DeleteObject(strip);
    if (first < 0) throw PlatformError("ImageList_Add", ::GetLastError());
    have += n;
  }
}

void ImageListWindow::ImagesReset() {
  if (state_.ImageList.Attached()) {
    Sync();
    ::InvalidateRect(list_, nullptr, TRUE);
  }
}

void ImageListWindow::ImageAdded(int) {
  // While detached the cache load adds many; they are taken in one go when it attaches.
  if (state_.ImageList.Attached()) Sync();
}

void ImageListWindow::AttachedChanged() {
  if (state_.ImageList.Attached()) {
    Sync();
    ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  } else {
    ::SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
  }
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
