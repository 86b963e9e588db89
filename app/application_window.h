// The application window: hidden, of no size, never on the screen; the owner of every other
// window of the program. Its class name (the same for every copy) and its title (from the program
// file's name) are what the single-instance check of a later start looks for.
#pragma once

#include <string>

#include "core/message_guard.h"
#include "ui/base_window.h"

namespace velmora {

class ApplicationWindow : public BaseWindow {
 public:
  explicit ApplicationWindow(MessageGuard& messages) : BaseWindow(messages) {}
  ~ApplicationWindow() override { Destroy(); }
  // Throws PlatformError.
  void Create(const std::string& title);
};

}  // namespace velmora
