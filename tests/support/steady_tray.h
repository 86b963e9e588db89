// Under Wine without a window manager, the notification area's own window is hidden each time
// its last icon goes, and every hiding waits seconds for a window manager that never answers.
// The tests keep an icon of their own there for the whole run.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <shellapi.h>

namespace velmora {

inline void KeepNotificationAreaShown() {
  static const HWND holder = [] {
    HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr);
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = NIF_ICON;
    data.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    ::Shell_NotifyIconA(NIM_ADD, &data);
    return window;
  }();
  (void)holder;
}

}  // namespace velmora
