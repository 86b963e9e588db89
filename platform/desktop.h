// The desktop as the wallpaper engine touches it: the background colour, the wallpaper system
// call, the shell's desktop window and the primary screen's size. Results are not reported:
// a refused colour or wallpaper changes nothing in what the program does next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windowing.h"

namespace velmora {

// System colour indexes (COLOR_*).
inline constexpr int kColorBackground = 1;

// What the user is doing, as the shell reports it for notifications (QUNS_* values).
enum class UserNotificationState {
  NotPresent = 1,
  Busy = 2,  // a full-screen program
  RunningFullScreenDirect3D = 3,
  PresentationMode = 4,
  AcceptsNotifications = 5,
  QuietTime = 6,
  App = 7,
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// A monitor's rectangle on the virtual screen; right and bottom are outside it.
struct MonitorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool primary = false;
  friend bool operator==(const MonitorRect&, const MonitorRect&) = default;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // A system colour as 0x00BBGGRR.
  virtual std::uint32_t SystemColor(int index) = 0;
  // The desktop background system colour, 0x00BBGGRR; lasts until the user logs off.
  virtual void SetBackgroundColor(std::uint32_t color) = 0;
  // Loads the file as the wallpaper, records it in the user's profile so that it lasts past
  // sign-out, and broadcasts the settings change.
  virtual void SetDeskWallpaper(const std::string& path) = 0;
  // A top-level window of this class, any title; 0 when there is none.
  virtual WindowHandle FindTopLevelWindow(const std::string& className) = 0;
  // The primary screen in pixels.
  virtual ScreenSize PrimaryScreenSize() = 0;
  // Every monitor of the desktop, in the system's order.
  virtual std::vector<MonitorRect> Monitors() = 0;
  // AcceptsNotifications when the shell cannot tell.
  virtual UserNotificationState NotificationState() = 0;
};

}  // namespace velmora
