// Layout values are pixels at 96 DPI; every window scales them with its own DPI, which follows
// the monitor it is on (WM_DPICHANGED).
#pragma once

#include <windows.h>

namespace velmora {

inline constexpr UINT kBaseDpi = 96;

inline int ScaleForDpi(int value, UINT dpi) {
  return ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

inline UINT DpiOf(HWND window) {
  const UINT dpi = window ? ::GetDpiForWindow(window) : 0;
  return dpi ? dpi : ::GetDpiForSystem();
}

inline RECT ScaleRect(int x, int y, int width, int height, UINT dpi) {
  return {ScaleForDpi(x, dpi), ScaleForDpi(y, dpi), ScaleForDpi(x + width, dpi),
          ScaleForDpi(y + height, dpi)};
}

}  // namespace velmora
