// The real main window (with its tray icon) in process, over an in-memory platform.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include "app/main_window.h"
#include "platform/fake/fake_platform.h"
#include "support/steady_tray.h"

namespace velmora {

struct ShellFixture {
  static constexpr char kDatabase[] = "C:\\Program Files\\Velmora\\VelmoraSettings.dat";

  ShellFixture() : state(fake.View()), form(state), window(form, state) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    KeepNotificationAreaShown();
    window.Create(nullptr);
  }
  ~ShellFixture() {
    window.Destroy();
    MSG message;  // the quit request a close leaves behind
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  ShellFixture(const ShellFixture&) = delete;
  ShellFixture& operator=(const ShellFixture&) = delete;

  FakePlatform fake;
  AppState state;
  TMainForm form;
  MainWindow window;
};

}  // namespace velmora
