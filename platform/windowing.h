// Top-level windows of the desktop, as the single-instance check needs them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

using WindowHandle = std::uintptr_t;  // an HWND; 0 is none

class Windowing {
 public:
  virtual ~Windowing() = default;
  // Visits every top-level window, hidden ones included.
  virtual void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) = 0;
  // At most 255 characters; empty on failure.
  virtual std::string ClassNameOf(WindowHandle window) = 0;
  virtual std::string TitleOf(WindowHandle window) = 0;
  virtual WindowHandle LastActivePopupOf(WindowHandle window) = 0;
  virtual void BringToTop(WindowHandle window) = 0;
  // Does not wait for the receiver.
  virtual void Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam) = 0;
};

}  // namespace velmora
