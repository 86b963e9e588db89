// RAII owners for Win32 handles.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <objbase.h>

#include <utility>

namespace velmora {

// Traits: static H Invalid(); static void Close(H).
template <typename H, typename Traits>
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(H h) : h_(h) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  ScopedHandle& operator=(ScopedHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, Traits::Invalid());
    }
    return *this;
  }
  ~ScopedHandle() { Reset(); }

  H Get() const { return h_; }
  bool Valid() const { return h_ != Traits::Invalid(); }
  H Release() { return std::exchange(h_, Traits::Invalid()); }
  void Reset(H h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) Traits::Close(h_);
    h_ = h;
  }

 private:
  H h_ = Traits::Invalid();
};

template <typename H, void (*CloseFn)(H)>
struct NullInvalid {
  static H Invalid() { return nullptr; }
  static void Close(H h) { CloseFn(h); }
};
struct FileTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
inline void CloseKernelHandle(HANDLE h) { ::CloseHandle(h); }
inline void CloseRegistryKey(HKEY k) { ::RegCloseKey(k); }
inline void DeleteGdiObject(HGDIOBJ o) { ::DeleteObject(o); }
template <typename T>
void DeleteGdiHandle(T o) {
  ::DeleteObject(o);
}
inline void DestroyIconHandle(HICON i) { ::DestroyIcon(i); }
inline void DestroyMenuHandle(HMENU m) { ::DestroyMenu(m); }

using ScopedFile = ScopedHandle<HANDLE, FileTraits>;
using ScopedKernelObject = ScopedHandle<HANDLE, NullInvalid<HANDLE, CloseKernelHandle>>;
using ScopedKey = ScopedHandle<HKEY, NullInvalid<HKEY, CloseRegistryKey>>;
using ScopedGdiObject = ScopedHandle<HGDIOBJ, NullInvalid<HGDIOBJ, DeleteGdiObject>>;
using ScopedFont = ScopedHandle<HFONT, NullInvalid<HFONT, DeleteGdiHandle<HFONT>>>;
using ScopedBrush = ScopedHandle<HBRUSH, NullInvalid<HBRUSH, DeleteGdiHandle<HBRUSH>>>;
using ScopedRegion = ScopedHandle<HRGN, NullInvalid<HRGN, DeleteGdiHandle<HRGN>>>;
using ScopedIcon = ScopedHandle<HICON, NullInvalid<HICON, DestroyIconHandle>>;
using ScopedMenu = ScopedHandle<HMENU, NullInvalid<HMENU, DestroyMenuHandle>>;
inline void DeleteDcHandle(HDC dc) { ::DeleteDC(dc); }
using ScopedMemoryDc = ScopedHandle<HDC, NullInvalid<HDC, DeleteDcHandle>>;

// An object selected into a DC for the scope; the previous one goes back at its end, so the
// object is no longer selected when its owner deletes it. Declare it after the object's owner.
class ScopedSelection {
 public:
  ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~ScopedSelection() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// COM for this thread for a scope; released only when this call started it.
class ScopedCom {
 public:
  explicit ScopedCom(DWORD apartment = COINIT_APARTMENTTHREADED)
      : result_(::CoInitializeEx(nullptr, apartment)) {}
  ~ScopedCom() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ScopedCom(const ScopedCom&) = delete;
  ScopedCom& operator=(const ScopedCom&) = delete;

 private:
  HRESULT result_;
};

}  // namespace velmora
