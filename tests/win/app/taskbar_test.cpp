// Which of the program's windows the taskbar shows, by the shell's rule, with the windows made and
// owned as start-up makes them: the main window's button while it is shown, none while it is in
// the tray, and one for Options or About opened from the tray while the main window is hidden.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "app/application_window.h"
#include "app/tray_window.h"
#include "shell_fixture.h"

namespace velmora {
namespace {

// The taskbar's rule on Windows: a shown window that has WS_EX_APPWINDOW, or a shown unowned one
// without WS_EX_TOOLWINDOW. (Wine's own taskbar gives buttons to unowned windows alone.)
bool HasTaskbarButton(HWND window) {
  if (!::IsWindowVisible(window)) return false;
  const LONG_PTR exStyle = ::GetWindowLongPtrA(window, GWL_EXSTYLE);
  if (exStyle & WS_EX_APPWINDOW) return true;
  return !::GetWindow(window, GW_OWNER) && !(exStyle & WS_EX_TOOLWINDOW);
}

// Every top-level window of this process that the taskbar shows.
std::vector<HWND> TaskbarButtons() {
  std::vector<HWND> shown;
  ::EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == ::GetCurrentProcessId() && HasTaskbarButton(window))
          reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

class TaskbarTest : public ::testing::Test {
 protected:
  TaskbarTest()
      : state(fake.View()),
        application(state.Messages),
        rig(state, views.main),
        form(MainFormParts(state, views.main), rig.Links()),
        window(form, MainWindowPartsOf(state, views)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    KeepNotificationAreaShown();
    application.Create("Velmora");
    window.Create(application.Handle());
    others = std::make_unique<OtherWindows>(state, views.main, application.Handle());
    rig.options.Bind(others->options.get());
    rig.about.Bind(&others->about);
  }
  ~TaskbarTest() override {
    rig.about.Bind(nullptr);
    rig.options.Bind(nullptr);
    others.reset();
    window.Destroy();
    application.Destroy();
    MSG message;  // the quit request a close leaves behind
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND Tray() { return window.Tray()->Handle(); }

  // The buttons while the dialog that tray command `id` opens is shown; closes it after.
  std::vector<HWND> ButtonsWhileOpenedFromTheTray(int id, HWND dialog) {
    static std::vector<HWND> seen;
    static bool looked;
    static HWND shown;
    seen.clear();
    looked = false;
    shown = dialog;
    ::PostMessageA(Tray(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR timer, DWORD) {
      ::KillTimer(nullptr, timer);
      seen = TaskbarButtons();
      looked = true;
      ::PostMessageA(shown, WM_CLOSE, 0, 0);
    });
    const UINT_PTR guard =
        ::SetTimer(nullptr, 0, 15000, [](HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(99); });
    MSG message;
    while ((!looked || ::IsWindowVisible(dialog)) && ::GetMessageA(&message, nullptr, 0, 0)) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    ::KillTimer(nullptr, guard);
    EXPECT_TRUE(looked);
    return seen;
  }

  FakePlatform fake;
  AppState state;
  ApplicationWindow application;
  MainWindowViews views;
  MainFormRig rig;
  TMainForm form;
  MainWindow window;
  std::unique_ptr<OtherWindows> others;
};

TEST_F(TaskbarTest, TheMainWindowHasTheOnlyButtonWhileShownAndNoneInTheTray) {
  ASSERT_TRUE(window.TrayActive());
  EXPECT_EQ(TaskbarButtons(), std::vector<HWND>{}) << "created hidden";
  for (WPARAM command : {SC_CLOSE, SC_MINIMIZE}) {
    SCOPED_TRACE(command == SC_CLOSE ? "close" : "minimize");
    window.ShowMainWindow();
    others->progress.ShowProgress();  // a wallpaper change's progress shows beside it
    EXPECT_EQ(TaskbarButtons(), std::vector<HWND>{window.Handle()});
    others->progress.HideProgress();
    ::SendMessageA(window.Handle(), WM_SYSCOMMAND, command, 0);
    EXPECT_EQ(TaskbarButtons(), std::vector<HWND>{});
  }
}

// From the tray with the main window hidden, Options and About are the program's only windows on
// screen: each has a button of its own (and with it a place in Alt+Tab). Over the shown main
// window they have none; its button leads to them.
TEST_F(TaskbarTest, OptionsAndAboutHaveAButtonOnlyWhileTheMainWindowIsHidden) {
  const struct {
    int command;
    DialogWindow* dialog;
  } kDialogs[] = {{kTrayOptions1, others->options.get()}, {kTrayAbout1, &others->about}};
  for (const auto& d : kDialogs) {
    SCOPED_TRACE(d.command);
    HWND dialog = d.dialog->Handle();
    EXPECT_EQ(ButtonsWhileOpenedFromTheTray(d.command, dialog), std::vector<HWND>{dialog});
    EXPECT_FALSE(::IsWindowVisible(dialog));
    window.ShowMainWindow();
    EXPECT_EQ(ButtonsWhileOpenedFromTheTray(d.command, dialog), std::vector<HWND>{window.Handle()});
    ::SendMessageA(window.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

// Open from the tray while Options is shown alone brings the main window back with Options, still
// modal, in front.
TEST_F(TaskbarTest, OpenWhileOptionsIsShownAloneLeavesOptionsInFront) {
  static HWND options, main, tray, foreground;
  static bool mainShown;
  options = others->options->Handle();
  main = window.Handle();
  tray = Tray();
  foreground = nullptr;
  mainShown = false;
  ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    ::SendMessageA(tray, WM_COMMAND, kTrayOpen, 0);
    mainShown = ::IsWindowVisible(main) && !::IsWindowEnabled(main);
    foreground = ::GetForegroundWindow();
    ::PostMessageA(options, WM_CLOSE, 0, 0);
  });
  const UINT_PTR guard = ::SetTimer(nullptr, 0, 15000, [](HWND, UINT, UINT_PTR, DWORD) {
    ::PostMessageA(options, WM_CLOSE, 0, 0);
  });
  ::SendMessageA(Tray(), WM_COMMAND, kTrayOptions1, 0);
  ::KillTimer(nullptr, guard);
  EXPECT_TRUE(mainShown);
  EXPECT_EQ(foreground, options);
  EXPECT_TRUE(::IsWindowEnabled(main));
}

}  // namespace
}  // namespace velmora
