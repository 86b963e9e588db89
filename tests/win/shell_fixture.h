// The real main window (with its tray icon) in process, over an in-memory platform.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>

#include "app/about_window.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "main_window_parts.h"
#include "platform/fake/fake_platform.h"
#include "platform/win32/win32_platform.h"
#include "search/search_window.h"
#include "settings/options_window.h"
#include "support/main_form_rig.h"
#include "support/steady_tray.h"
#include "wallpaper/progress_window.h"

namespace velmora {

struct ShellFixture {
  static constexpr char kDatabase[] = "C:\\Program Files\\Velmora\\VelmoraSettings.dat";

  ShellFixture()
      : state(fake.View()),
        form(MainFormParts(state, views.main), rig.Links()),
        window(form, MainWindowPartsOf(state, views)) {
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
  MainWindowViews views;
  MainFormRig rig{state, views.main};
  TMainForm form;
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

// As the system does when a window moves to a monitor of another DPI.
inline void MoveToDpi(HWND window, UINT dpi) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const UINT from = DpiOf(window);
  RECT suggested{r.left, r.top, r.left + ::MulDiv(r.right - r.left, dpi, from),
                 r.top + ::MulDiv(r.bottom - r.top, dpi, from)};
  ::SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// The four windows beside the main one, created hidden as start-up creates them (there owned by
// the application window).
struct OtherWindows {
  OtherWindows(AppState& state, MainFormView& view, HWND owner = nullptr)
      : about(state.Messages, pump),
        optionsForm(OptionsParts(state, view)),
        searchForm(SearchParts(state)),
        search(state.Messages, pump, searchForm),
        progress(state.Messages) {
    about.Create(owner);
    options = CreateOptionsWindow(state.Messages, optionsForm, pump, owner);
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
