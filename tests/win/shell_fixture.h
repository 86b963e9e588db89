// The real main window (with its tray icon) in process, over an in-memory platform.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include "app/about_window.h"
#include "app/main_window.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "search/search_window.h"
#include "settings/options_window.h"
#include "support/steady_tray.h"
#include "wallpaper/progress_window.h"

namespace velmora {

struct ShellFixture {
  static constexpr char kDatabase[] = "C:\\Program Files\\Velmora\\VelmoraSettings.dat";

  ShellFixture() : state(fake.View()), form(state), window(form, state, views) {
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
  MainWindowViews views;
  MainWindow window;
};

// Selects (or clears) item `index` of a list view by the list view's own message, as a click does;
// -1 is every item, as Ctrl+A does.
inline void SelectListItem(HWND list, int index, bool on) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  item.state = on ? LVIS_SELECTED : 0;
  ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// The four windows beside the main one, created hidden as start-up creates them (there owned by
// the application window).
struct OtherWindows {
  explicit OtherWindows(AppState& state, HWND owner = nullptr)
      : about(state, pump),
        optionsForm(state),
        searchForm(state),
        search(state, pump, searchForm),
        progress(state) {
    about.Create(owner);
    options = CreateOptionsWindow(state, optionsForm, pump, owner);
    search.Create(owner);
    progress.Create(owner);
  }

  Win32MessagePump pump;
  AboutWindow about;
  TOptions optionsForm;
  std::unique_ptr<DialogWindow> options;
  TSearch searchForm;
  SearchWindow search;
  ProgressWindow progress;
};

}  // namespace velmora
