// The tray icon's menu and its hold on the main window, and the modal windows it opens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/tray_window.h"
#include "platform/win32/win32_platform.h"
#include "search/search_window.h"
#include "settings/options_window.h"
#include "shell_fixture.h"
#include "support/counting_changer.h"
#include "wallpaper/progress_window.h"

namespace velmora {
namespace {

// The commands go to the tray's own window, which handles the icon's events and the menu and
// reaches the main window through the form.
class TrayTest : public ::testing::Test, public ShellFixture {
 protected:
  HWND Tray() { return window.Tray()->Handle(); }
  // Sent, not posted, so the command has been carried out when this returns. Commands that open a
  // modal window are posted in the tests below, because sending would block until that window
  // closes.
  void Command(int id) { ::SendMessageA(Tray(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
};

TEST_F(TrayTest, MenuHoldsTheItemsInOrderWithOpenAsTheDefault) {
  ASSERT_TRUE(window.TrayActive());
  HMENU menu = window.Tray()->Menu();
  const std::vector<std::string> expected = {
      "Open", "About...", "Options...", "-", "Change Wallpaper", "-", "Exit"};
  std::vector<std::string> items;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    // A separator has no text to read, so its state is looked up first and it is entered as "-".
    if (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
      items.push_back("-");
    else if (::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION))
      items.push_back(text);
  }
  EXPECT_EQ(items, expected);
  // With FALSE the call returns the item's command id instead of its position, so it can be
  // compared with kTrayOpen.
  EXPECT_EQ(::GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(kTrayOpen));

  Command(kTrayChangeWallpaper1);  // nothing to call yet: nothing happens
  CountingChanger changer;
  rig.wallpaper = &changer;
  Command(kTrayChangeWallpaper1);
  EXPECT_EQ(changer.changes, 1);
  // The changer is a local of this test, while the rig belongs to the fixture and outlives it, so
  // the pointer is cleared before the changer goes away.
  rig.wallpaper = nullptr;
}

TEST_F(TrayTest, CloseAndMinimizeOnlyHideTheMainWindowAndOpenBringsItBack) {
  state.ListView1.Add({"a.jpg", "C:\\a.jpg"});
  for (WPARAM command : {SC_CLOSE, SC_MINIMIZE}) {
    SCOPED_TRACE(command == SC_CLOSE ? "close" : "minimize");
    window.ShowMainWindow();
    ::SendMessageA(window.Handle(), WM_SYSCOMMAND, command, 0);
    EXPECT_FALSE(::IsWindowVisible(window.Handle()));
    EXPECT_FALSE(form.Closed());
    // Each way of hiding is paired with a different way back: the menu's Open after a close, a
    // double click on the icon after a minimize.
    if (command == SC_CLOSE)
      Command(kTrayOpen);
    else
      ::SendMessageA(Tray(), kTrayNotification, MAKEWPARAM(500, 500),
                     MAKELPARAM(WM_LBUTTONDBLCLK, kTrayIconId));
    EXPECT_TRUE(::IsWindowVisible(window.Handle()));
    // Minimizing hides the window instead of turning it into an icon, so it must come back at its
    // normal size.
    EXPECT_FALSE(::IsIconic(window.Handle()));
  }
  // Hiding is not a shutdown: the database is not written and the list keeps its entry.
  EXPECT_EQ(fake.files.writes, 0);
  EXPECT_EQ(state.ListView1.Count(), 1);
}

// Runs inside the menu's modal loop, from a thread timer: where the menu is, then closes it.
struct MenuProbe {
  bool opened = false;
  RECT at{};
  // A timer callback takes no pointer from its caller, so the running case leaves its probe here
  // before it starts the timer.
  static MenuProbe* current;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    // "#32768" is the system's window class for popup menus. The menu is ended whether or not this
    // finds it, because the test's SendMessage does not return while a menu is open.
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (menu && ::IsWindowVisible(menu)) {
      current->opened = true;
      ::GetWindowRect(menu, &current->at);
    }
    ::EndMenu();
  }
};
MenuProbe* MenuProbe::current = nullptr;

TEST_F(TrayTest, TheShellsEventsOpenTheMenuAtItsAnchorOrTheWindowAndNothingElse) {
  struct Case {
    const char* what;
    UINT event;
    bool menu, opens;
  };
  // After its own button events the shell also sends WM_CONTEXTMENU for a right click and
  // NIN_SELECT for a left one. Acting on both would open the menu twice, so the plain button
  // events must do nothing.
  const Case cases[] = {
      {"context menu (right button up, menu key)", WM_CONTEXTMENU, true, false},
      {"double click", WM_LBUTTONDBLCLK, false, true},
      {"Enter on the icon", NIN_KEYSELECT, false, true},
      {"right button down", WM_RBUTTONDOWN, false, false},
      {"right button up", WM_RBUTTONUP, false, false},
      {"left button down", WM_LBUTTONDOWN, false, false},
      {"left button up", WM_LBUTTONUP, false, false},
      {"a click (select)", NIN_SELECT, false, false},
      {"mouse move", WM_MOUSEMOVE, false, false},
  };
  // The notification carries the anchor in the two halves of wParam, and the event and icon id in
  // the two halves of lParam.
  const POINT anchor{300, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::ShowWindow(window.Handle(), SW_HIDE);
    MenuProbe probe;
    MenuProbe::current = &probe;
    // Set before the event is sent, since the menu's loop runs inside that send and is what
    // delivers the tick. When no menu opens, nothing pumps messages, and the timer is removed
    // before it can fire.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, &MenuProbe::Tick);
    ::SendMessageA(Tray(), kTrayNotification, MAKEWPARAM(anchor.x, anchor.y),
                   MAKELPARAM(c.event, kTrayIconId));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(probe.opened, c.menu);
    if (probe.opened) {
      // On systems set to right-aligned menus, the menu's right edge meets the anchor instead of
      // its left.
      const bool right = ::GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0;
      EXPECT_EQ(right ? probe.at.right : probe.at.left, anchor.x);
      EXPECT_EQ(probe.at.top, anchor.y);
    }
    EXPECT_EQ(::IsWindowVisible(window.Handle()) != FALSE, c.opens);
  }
}

// The notification area as a script: what each call was asked, and its answer.
struct ShellScript {
  // The data is copied, so the flags and the tip can be checked after the caller's structure is
  // gone.
  struct Call {
    DWORD message;
    NOTIFYICONDATAA data;
  };
  std::vector<Call> calls;
  // The answer to each call (true, or false with the error); by default every call works.
  std::function<DWORD(DWORD message, const NOTIFYICONDATAA&)> refuse =
      [](DWORD, const NOTIFYICONDATAA&) { return DWORD{0}; };
  // The returned function holds a pointer to this script, so the script must outlive the tray
  // window that calls it.
  NotifyIconCall Seam() {
    return [this](DWORD message, NOTIFYICONDATAA* data) {
      calls.push_back({message, *data});
      // An answer of 0 means success. Any other value becomes the last error behind a FALSE
      // result, which is how the caller tells a time-out from a plain refusal.
      const DWORD error = refuse(message, *data);
      if (!error) return TRUE;
      ::SetLastError(error);
      return FALSE;
    };
  }
  // The calls as text: "delete", "add", "add window" (without the identity), "modify",
  // "version 4".
  std::vector<std::string> Log() const {
    std::vector<std::string> log;
    for (const Call& c : calls) {
      std::string line = c.message == NIM_ADD      ? "add"
                         : c.message == NIM_MODIFY ? "modify"
                         : c.message == NIM_DELETE ? "delete"
                         : c.message == NIM_SETVERSION
                             ? "version " + std::to_string(c.data.uVersion)
                             : "?";
      if (c.message == NIM_ADD && !(c.data.uFlags & NIF_GUID)) line += " window";
      log.push_back(line);
    }
    return log;
  }
};

TEST_F(TrayTest, ARefusedIconIsAddedAgainOnTheTimerAndAtEachNewTaskbar) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* what;
    int refusedAdds;  // the first so many adds fail
    DWORD error;
    bool modifyWorks;  // the shell took the icon although it timed out
    int ticks;
    Log want;
    bool shown;
  };
  // In the first case four adds fail: with and without the identity at the start, and again on
  // tick 1. The fifth works on tick 2 and is followed by version 4. After a time-out the shell may
  // already hold the icon, so the next tick tries a modify first and adds only if that fails.
  const Case cases[] = {
      {"a shell not there yet",
       4,
       ERROR_FILE_NOT_FOUND,
       false,
       2,
       {"delete", "add", "add window", "add", "add window", "add", "version 4"},
       true},
      {"a time-out, the icon taken",
       1,
       ERROR_TIMEOUT,
       true,
       1,
       {"delete", "add", "modify", "version 4"},
       true},
      {"a time-out, the icon not taken",
       1,
       ERROR_TIMEOUT,
       false,
       1,
       {"delete", "add", "modify", "add", "version 4"},
       true},
      {"no answer for two minutes", 1000, ERROR_TIMEOUT, false, 70, {}, false},
  };
  HICON icon = window.Tray()->Icon();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellScript shell;
    int adds = 0;
    shell.refuse = [&](DWORD message, const NOTIFYICONDATAA&) -> DWORD {
      // The counter moves for adds alone, because the right side of && is skipped for other
      // messages. With refusedAdds at 4, the adds counted 0 to 3 fail and the next one works.
      if (message == NIM_ADD && adds++ < c.refusedAdds) return c.error;
      if (message == NIM_MODIFY && !c.modifyWorks) return ERROR_TIMEOUT;
      return 0;
    };
    // This is a separate tray window beside the fixture's own. The scripted call has to be in
    // place before Activate, which makes the first delete and add.
    TrayWindow tray(form, state.Messages, *state.platform.pump);
    tray.SetNotifyIconCall(shell.Seam());
    tray.Create(nullptr);
    tray.Activate(icon, nullptr);
    // The retry ticks are sent by hand, so the test does not wait for the real timer, which cannot
    // fire here without a message loop.
    for (int tick = 0; tick < c.ticks; ++tick)
      ::SendMessageA(tray.Handle(), WM_TIMER, kTrayAddRetryTimer, 0);
    EXPECT_EQ(tray.Shown(), c.shown);
    // The last case leaves its list empty because its log is long; its calls are counted below
    // instead. Of its 70 ticks, the 10 after the sixtieth must make no call.
    if (!c.want.empty()) {
      EXPECT_EQ(shell.Log(), c.want);
    }
    // The timer runs exactly while the icon is still to be added and time is left.
    EXPECT_FALSE(::KillTimer(tray.Handle(), kTrayAddRetryTimer));
    if (!c.shown) {
      // One add at the start, one modify and one add for each of the 60 ticks, then no more.
      EXPECT_EQ(shell.calls.size(), 2u + 2u * kTrayAddRetries);
      // A new taskbar starts the retries again, and the icon it takes gets version 4 again.
      adds = c.refusedAdds;
      ::SendMessageA(tray.Handle(), ::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
      // The add counter was moved up to the limit of 1000, so the first add after the broadcast is
      // accepted.
      EXPECT_TRUE(tray.Shown());
      EXPECT_EQ(shell.Log().back(), "version 4");
    }
    for (const ShellScript::Call& call : shell.calls) {
      // Deletes and version calls need no picture or tip. The refused adds are checked too, since
      // each attempt must carry the whole icon; a modify also has to, as it can be the call that
      // completes it.
      if (call.message != NIM_ADD && call.message != NIM_MODIFY) continue;
      EXPECT_STREQ(call.data.szTip, "Velmora");
      const UINT whole = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
      EXPECT_EQ(call.data.uFlags & whole, whole);
      EXPECT_EQ(call.data.uCallbackMessage, kTrayNotification);
      EXPECT_EQ(call.data.uID, kTrayIconId);
    }
  }
}

// Runs inside the About box's modal loop, from a thread timer.
struct ModalProbe {
  AboutWindow* about;
  HWND main;
  HWND tray;
  // Each result starts as the opposite of what the test expects, so a tick that did not run makes
  // the checks fail.
  bool aboutShown = false, mainEnabled = true, trayEnabled = false;
  int secondRequest = -1;

  static ModalProbe* current;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    // The Exit command is posted at the end so that this callback returns first; the About box's
    // own loop then delivers it and has to unwind.
    ModalProbe& p = *current;
    p.aboutShown = p.about->Visible() && p.about->ShownModally();
    p.mainEnabled = ::IsWindowEnabled(p.main) != FALSE;
    p.trayEnabled = ::IsWindowEnabled(p.tray) != FALSE;
    p.secondRequest = p.about->ShowModal();  // already shown: no effect
    ::PostMessageA(p.tray, WM_COMMAND, kTrayExit1, 0);
  }
};
ModalProbe* ModalProbe::current = nullptr;

TEST_F(TrayTest, ExitFromTheMenuWhileTheAboutBoxIsShownEndsTheRunLoop) {
  Win32MessagePump pump;
  AboutWindow about(state.Messages, pump);
  about.Create(nullptr);
  // Binding is what lets the tray's About command open this box. The command and the timer are
  // both queued before Run starts: Run delivers the command, and the tick comes inside the modal
  // loop.
  rig.about.Bind(&about);
  ModalProbe probe{&about, window.Handle(), Tray()};
  ModalProbe::current = &probe;

  ::PostMessageA(Tray(), WM_COMMAND, kTrayAbout1, 0);
  ::SetTimer(nullptr, 0, 200, &ModalProbe::Tick);
  const UINT_PTR guard = ::SetTimer(nullptr, 0, 15000, [](HWND, UINT, UINT_PTR, DWORD) {
    ::PostQuitMessage(99);  // never hang: ends the loop with a code the test rejects
  });
  const int code = pump.Run();
  ::KillTimer(nullptr, guard);
  // The box is a local while the rig lives on in the fixture, so the link is cut before the box is
  // destroyed.
  rig.about.Bind(nullptr);

  // A code of 0 shows that the Exit command ended the loop; the guard would have ended it with 99.
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(probe.aboutShown);
  EXPECT_FALSE(probe.mainEnabled) << "the main window took input under the modal box";
  EXPECT_TRUE(probe.trayEnabled) << "the tray menu must work while a modal box is shown";
  EXPECT_EQ(probe.secondRequest, 0);
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(about.Visible());
  EXPECT_TRUE(::IsWindowEnabled(window.Handle()));
  EXPECT_EQ(fake.files.writes, 1);
}

TEST_F(TrayTest, TheAboutBoxEndsWithItsCloseButtonAndHides) {
  Win32MessagePump pump;
  AboutWindow about(state.Messages, pump);
  about.Create(nullptr);
  ::PostMessageA(about.Handle(), WM_COMMAND, MAKEWPARAM(kIdAboutClose, BN_CLICKED), 0);
  // The click was posted before the box was shown, so it waits in the queue until the modal loop
  // delivers it; sent, it would have arrived too early.
  EXPECT_EQ(about.ShowModal(), kModalCancel);
  EXPECT_FALSE(about.Visible());
  EXPECT_TRUE(::IsWindowEnabled(window.Handle()));
}

TEST_F(TrayTest, TheOtherWindowsAreCreatedHiddenWithTheirFrames) {
  OtherWindows others(state, views.main);
  AboutWindow& about = others.about;
  const auto& options = others.options;
  SearchWindow& search = others.search;
  ProgressWindow& progress = others.progress;

  struct Frame {
    BaseWindow* window;
    const char* caption;
    int width, height;
    bool titleBar;
  };
  // Widths and heights are client sizes at 96 DPI, scaled below by each window's own factor. A
  // null caption marks a window without a title bar, whose text is not checked.
  const Frame frames[] = {
      {&about, "About Velmora", 377, 220, true},
      {options.get(), "Velmora Options", 506, 327, true},
      {&search, nullptr, 354, 68, false},
      {&progress, nullptr, 303, 51, false},
  };
  for (const Frame& f : frames) {
    HWND w = f.window->Handle();
    SCOPED_TRACE(f.width);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(::IsWindowVisible(w));
    RECT client{};
    ::GetClientRect(w, &client);
    EXPECT_EQ(client.right, f.window->Scale(f.width));
    EXPECT_EQ(client.bottom, f.window->Scale(f.height));
    const LONG_PTR style = ::GetWindowLongPtrA(w, GWL_STYLE);
    // WS_CAPTION is made of two bits, and a window with a plain border has one of them, so the
    // whole mask is compared.
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, f.titleBar);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    if (f.caption) {
      char text[64] = {};
      ::GetWindowTextA(w, text, sizeof text);
      EXPECT_STREQ(text, f.caption);
    }
  }
  EXPECT_TRUE(::GetWindowLongPtrA(progress.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  char label[32] = {};
  ::GetWindowTextA(progress.Control(kIdProgressLabel), label, sizeof label);
  EXPECT_STREQ(label, "Loading...");
  // With FALSE the message returns the upper end of the range, so progress is counted up to 100.
  EXPECT_EQ(::SendMessageA(progress.Control(kIdProgressBar), PBM_GETRANGE, FALSE, 0), 100);
}

// The Windows dialog convention: the focus on the first control when a window opens, Space at
// once, and the focus back on the opener when a dialog closes.
struct FocusProbe {
  AboutWindow* about;
  HWND opener;
  HWND focusInDialog = nullptr, focusAfter = nullptr;
  bool closedBySpace = false;

  static FocusProbe* current;
  static void CALLBACK InDialog(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    FocusProbe& p = *current;
    // The focus is read before the keys are sent, because Space closes the box. A button acts when
    // the key is released, so both the press and the release are needed.
    p.focusInDialog = ::GetFocus();
    // Space on the focused control, as the keyboard sends it.
    ::SendMessageA(p.focusInDialog, WM_KEYDOWN, VK_SPACE, 0x00390001);
    ::SendMessageA(p.focusInDialog, WM_KEYUP, VK_SPACE, 0xC0390001);
    ::SetTimer(nullptr, 0, 100, &FocusProbe::After);
  }
  // Runs 100 ms after the keys, when the modal loop has ended and the focus has gone back. Its
  // quit request ends the test's Run with code 0.
  static void CALLBACK After(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    FocusProbe& p = *current;
    p.closedBySpace = !p.about->Visible();
    p.focusAfter = ::GetFocus();
    ::PostQuitMessage(0);
  }
};
FocusProbe* FocusProbe::current = nullptr;

TEST_F(TrayTest, WindowsOpenWithTheFocusOnTheirFirstControlAndGiveItBackWhenTheyClose) {
  window.ShowMainWindow();
  EXPECT_EQ(::GetFocus(), window.Control(kIdCombo));

  Win32MessagePump pump;
  AboutWindow about(state.Messages, pump);
  about.Create(window.Handle());
  rig.about.Bind(&about);
  // This is not the control that gets the focus when the window first opens, so finding it focused
  // afterwards shows that the focus was given back and not merely reset.
  HWND opener = window.Control(kIdLMDButton9);
  ::SetFocus(opener);
  FocusProbe probe{&about, opener};
  FocusProbe::current = &probe;
  ::PostMessageA(Tray(), WM_COMMAND, kTrayAbout1, 0);
  ::SetTimer(nullptr, 0, 200, &FocusProbe::InDialog);
  const UINT_PTR guard =
      ::SetTimer(nullptr, 0, 15000, [](HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(99); });
  const int code = pump.Run();
  ::KillTimer(nullptr, guard);
  rig.about.Bind(nullptr);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(probe.focusInDialog, ::GetDlgItem(about.Handle(), kIdAboutClose));
  EXPECT_TRUE(probe.closedBySpace) << "Space on the focused Close button did not close the box";
  EXPECT_EQ(probe.focusAfter, opener);

  // Leaving the main window and coming back keeps the control that had the focus.
  ::SetFocus(window.Control(kIdLMDButton5));
  ::SendMessageA(window.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  ::SetFocus(nullptr);
  ::SendMessageA(window.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  // The focus was cleared between the two messages, so only the handling of the activation can
  // have put it back on this button.
  EXPECT_EQ(::GetFocus(), window.Control(kIdLMDButton5));
}

TEST_F(TrayTest, TheIconIsLoadedAnewAtTheNotificationAreasSizeOnDpiAndSettingsChanges) {
  // GetIconInfo hands out new bitmaps that the caller must delete. A monochrome icon has no colour
  // bitmap, so its mask gives the width.
  const auto iconWidth = [](HICON icon) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    ::GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return static_cast<int>(bitmap.bmWidth);
  };
  HICON before = window.Tray()->Icon();
  ASSERT_NE(before, nullptr);
  RECT suggested{0, 0, 0, 0};
  ::SendMessageA(Tray(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // A new handle shows that the icon was loaded again; the width check then shows that it was
  // loaded for 144 DPI and not stretched from the old size.
  EXPECT_NE(window.Tray()->Icon(), before);
  EXPECT_EQ(iconWidth(window.Tray()->Icon()), ::GetSystemMetricsForDpi(SM_CXSMICON, 144));

  HICON afterDpi = window.Tray()->Icon();
  ::SendMessageA(Tray(), WM_SETTINGCHANGE, SPI_SETICONMETRICS, 0);
  EXPECT_NE(window.Tray()->Icon(), afterDpi);
  // The display itself did not change, so the settings change brings the icon back to the size for
  // the tray window's actual DPI, whatever the earlier message claimed.
  EXPECT_EQ(iconWidth(window.Tray()->Icon()), ::GetSystemMetricsForDpi(SM_CXSMICON, DpiOf(Tray())));
  EXPECT_TRUE(window.TrayActive());
}

}  // namespace
}  // namespace velmora
