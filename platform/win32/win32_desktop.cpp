/*
 * Answers desktop queries and changes desktop settings through direct calls to user32 and the
 * shell. Each method stands alone: the code keeps no state between calls, so every answer reflects
 * the system at that moment. Failures are not thrown; the monitor list and the notification state
 * have fallbacks instead.
 */
#include <windows.h>
//
#include <shellapi.h>

#include <vector>

#include "platform/win32/win32_platform.h"

namespace velmora {

std::uint32_t Win32Desktop::SystemColor(int index) { return ::GetSysColor(index); }

void Win32Desktop::SetBackgroundColor(std::uint32_t color) {
  const INT element = kColorBackground;
  const COLORREF value = color;
  ::SetSysColors(1, &element, &value);
}

void Win32Desktop::SetDeskWallpaper(const std::string& path) {
  // Without SPIF_UPDATEINIFILE the shell's own record of the wallpaper keeps the old one, and it
  // comes back at the next sign-in whatever the desktop key says.
  ::SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()),
                          SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
}

WindowHandle Win32Desktop::FindTopLevelWindow(const std::string& className) {
  return reinterpret_cast<WindowHandle>(::FindWindowA(className.c_str(), nullptr));
}

ScreenSize Win32Desktop::PrimaryScreenSize() {
  return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

std::vector<MonitorRect> Win32Desktop::Monitors() {
  std::vector<HMONITOR> handles;
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        // The lambda captures nothing, as a C callback requires, so the vector travels through the
        // LPARAM.
        reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&handles));
  std::vector<MonitorRect> monitors;
  for (HMONITOR handle : handles) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor that can't be queried, perhaps unplugged since the enumeration, is left out.
    if (!::GetMonitorInfoA(handle, &info)) continue;
    const RECT& r = info.rcMonitor;
    monitors.push_back(
        {r.left, r.top, r.right, r.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return monitors;
}

UserNotificationState Win32Desktop::NotificationState() {
  QUERY_USER_NOTIFICATION_STATE state{};
  // Failure or a value outside the shell's known range counts as accepting notifications, so the
  // cast below sees only QUNS_NOT_PRESENT to QUNS_APP.
  if (FAILED(::SHQueryUserNotificationState(&state)) || state < QUNS_NOT_PRESENT ||
      state > QUNS_APP)
    return UserNotificationState::AcceptsNotifications;
  return static_cast<UserNotificationState>(state);
}

}  // namespace velmora
