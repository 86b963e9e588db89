// Scoped GDI work for the windows: a paint, a window's DC, a saved DC state. Selected objects use
// ScopedSelection (platform/win32/scoped_handle.h). No raw BeginPaint/EndPaint, GetDC/ReleaseDC
// or SelectObject pairs in the windows.
#pragma once

#include <windows.h>

#include "platform/win32/scoped_handle.h"

namespace velmora {

// BeginPaint .. EndPaint of a WM_PAINT.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND window) : window_(window) { dc_ = ::BeginPaint(window_, &paint_); }
  ~ScopedPaint() { ::EndPaint(window_, &paint_); }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;

  HDC Dc() const { return dc_; }
  const RECT& Dirty() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_ = nullptr;
};

// The client-area DC of a window (GetDC .. ReleaseDC); Dc() is null when there is none.
class ScopedWindowDc {
 public:
  explicit ScopedWindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~ScopedWindowDc() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  ScopedWindowDc(const ScopedWindowDc&) = delete;
  ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;

  HDC Dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// SaveDC .. RestoreDC: the font, colours, modes and selections set in the scope go back.
class ScopedSavedDc {
 public:
  explicit ScopedSavedDc(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
  ~ScopedSavedDc() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  ScopedSavedDc(const ScopedSavedDc&) = delete;
  ScopedSavedDc& operator=(const ScopedSavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace velmora
