// `TOptions`, the Options dialog: created hidden at start-up, shown modally by the main window's
// "Options..." and the tray menu.
#pragma once

#include <windows.h>

#include <memory>

#include "app/base_window.h"

namespace velmora {

class Win32MessagePump;

// Creates the dialog hidden, owned by `owner`. Throws PlatformError.
std::unique_ptr<DialogWindow> CreateOptionsWindow(AppState& state, Win32MessagePump& pump,
                                                  HWND owner);

}  // namespace velmora
