// The application icon (the program's main icon resource), loaded at the sizes a window of a
// given DPI shows.
#pragma once

#include <windows.h>

#include "platform/win32/scoped_handle.h"
#include "resources/resource_ids.h"

namespace velmora {

struct AppIcons {
  ScopedIcon big;    // Alt+Tab and the taskbar
  ScopedIcon small;  // title bars and the notification area
};

inline HICON LoadAppIcon(int size) {
  return static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr),
                                         MAKEINTRESOURCEA(VELMORA_ICON), IMAGE_ICON, size, size,
                                         LR_DEFAULTCOLOR));
}

inline AppIcons LoadAppIcons(UINT dpi) {
  return {ScopedIcon(LoadAppIcon(::GetSystemMetricsForDpi(SM_CXICON, dpi))),
          ScopedIcon(LoadAppIcon(::GetSystemMetricsForDpi(SM_CXSMICON, dpi)))};
}

}  // namespace velmora
