// The start-up block: one copy per logged-on user. A second start brings the running copy's main
// window forward and ends before it creates a window, opens the settings key or touches a file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace velmora {

// The whole protocol between two copies: posted with both parameters 0.
inline constexpr std::uint32_t ShowInstanceMessage = 123456;

// The application window's title: the program file's name without folder and without anything
// from its first dot on, every character after the first in lower case.
std::string AppTitleFromModulePath(const std::string& modulePath, TextCompare& text);

// The name of the lock that serialises the check of copies with this application window: short
// whatever the title's length, and the same for equal class and title.
std::string InstanceLockName(const std::string& appWindowClass, const std::string& appWindowTitle);

// True when the first command-line argument is exactly "startup".
bool StartsHidden(int argc, const char* const* argv);

struct InstanceCheck {
  int InstanceCount = 0;
  WindowHandle OtherInstanceWindow = 0;
  std::string AppWindowTitle;
  std::string AppWindowClass;
  bool HandedOff = false;
  WindowHandle OwnAppWindow = 0;
  // Serialises the check between copies started at the same moment. A copy that hands off must
  // destroy its application window before it lets this go, and the copy that runs must hold it
  // until it answers ShowInstanceMessage, so that every later copy finds the running one only.
  std::unique_ptr<NamedLock> Guard;
};

// Start-up steps 1 to 4: makes the own application window with `createAppWindow` (0: none could
// be made, and nothing is checked), counts the top-level windows whose class and title equal its
// and, when another copy runs, hands off to it (brings it to the top and posts
// ShowInstanceMessage to its last active popup). The window is made only once the guard is held:
// a copy that waits its turn has no window yet, so no other copy can take it for the running one
// (and hand off to a window whose thread handles no messages while it waits).
InstanceCheck CheckForRunningInstance(Platform& platform, const std::string& appWindowClass,
                                      const std::string& appWindowTitle,
                                      const std::function<WindowHandle()>& createAppWindow);

}  // namespace velmora
