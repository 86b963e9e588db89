// The keyboard in the program's windows: Tab visits every control, in reading order of where the
// controls are on screen, at every DPI; Enter, Space and Esc do what a Windows user expects.
#include <gtest/gtest.h>

#include <vector>

#include "shell_fixture.h"
#include "ui/command_button.h"
#include "ui/control_layout.h"

namespace velmora {
namespace {

// A key as the program's message loop hands it on: Enter on one of our buttons, then the
// window's keyboard navigation.
void PressKey(HWND window, WPARAM key) {
  for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
    MSG m{::GetFocus(), message, key, message == WM_KEYUP ? 0xC0000001 : 1, 0, {}};
    if (!ClickFocusedButtonOnEnter(m) && !::IsDialogMessageA(window, &m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
  }
}

// The controls Tab can reach: shown and enabled, and tab stops (a radio group's stop is its
// chosen button).
std::vector<HWND> TabStops(HWND window) {
  std::vector<HWND> stops;
  for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const auto style = ::GetWindowLongPtrA(c, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(c);
  }
  return stops;
}

std::vector<HWND> InReadingOrder(const std::vector<HWND>& controls) {
  std::vector<RECT> rects;
  for (HWND c : controls) {
    RECT r{};
    ::GetWindowRect(c, &r);
    rects.push_back(r);
  }
  std::vector<HWND> ordered;
  for (std::size_t i : ReadingOrder(rects)) ordered.push_back(controls[i]);
  return ordered;
}

// Where the focus goes on each Tab from the first control, until it comes back.
std::vector<HWND> TabWalk(HWND window) {
  ::ShowWindow(window, SW_SHOWNA);
  HWND first = ::GetNextDlgTabItem(window, nullptr, FALSE);
  ::SetFocus(first);
  std::vector<HWND> visited{first};
  for (int step = 0; step < 64; ++step) {
    PressKey(window, VK_TAB);
    HWND focus = ::GetFocus();
    if (focus == first || !focus) break;
    visited.push_back(focus);
  }
  return visited;
}

std::vector<int> Ids(const std::vector<HWND>& controls) {
  std::vector<int> ids;
  for (HWND c : controls) {
    int id = ::GetDlgCtrlID(c);
    // A radio group counts once, whichever of its buttons is chosen.
    for (int first : {kIdRadio1, kIdRadio2, kIdRadio3, kIdRadio4, kIdRadio5})
      if (id >= first && id < first + 5) id = first;
    ids.push_back(id);
  }
  return ids;
}

TEST(TabOrder, TabVisitsEveryControlInReadingOrderAt96To192Dpi) {
  for (UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    ShellFixture shell;
    OtherWindows others(shell.state, shell.views.main);
    const std::pair<const char*, BaseWindow*> windows[] = {{"main", &shell.window},
                                                           {"Options", others.options.get()},
                                                           {"About", &others.about},
                                                           {"scan", &others.search}};
    for (const auto& [name, window] : windows) {
      MoveToDpi(window->Handle(), dpi);
      const std::vector<HWND> walk = TabWalk(window->Handle());
      EXPECT_EQ(Ids(walk), Ids(InReadingOrder(TabStops(window->Handle())))) << name;
      ::ShowWindow(window->Handle(), SW_HIDE);
    }
  }
}

// The order itself in the window of most controls: the left column from the top (a row of
// buttons left to right), then the right one. (Options' order is in its own test.)
TEST(TabOrder, MainWindowGoesDownEachColumnThenToTheNext) {
  ShellFixture shell;
  EXPECT_EQ(Ids(TabWalk(shell.window.Handle())),
            (std::vector<int>{kIdCombo,       kIdLMDButton3,  kIdLMDButton13, kIdLMDButton4,
                              kIdListView2,   kIdLMDButton7,  kIdLMDButton8,  kIdLMDButton10,
                              kIdLMDButton11, kIdLMDButton1,  kIdLMDButton2,  kIdLMDButton5,
                              kIdLMDButton9,  kIdLMDButton6,  kIdListView1,   kIdLMDButton19,
                              kIdLMDButton12, kIdLMDButton17, kIdLMDButton14, kIdLMDButton20,
                              kIdLMDButton18, kIdLMDButton16, kIdLMDButton15}));
}

// Each key closes the window from the control that has the focus.
TEST(TabOrder, EnterSpaceAndEscCloseAboutAndOptionsAsTheirButtonDoes) {
  ShellFixture shell;
  OtherWindows others(shell.state, shell.views.main);
  struct Case {
    const char* what;
    BaseWindow* window;
    int focus;
    WPARAM key;
  } cases[] = {
      {"Enter on About's Close", &others.about, kIdAboutClose, VK_RETURN},
      {"Space on About's Close", &others.about, kIdAboutClose, VK_SPACE},
      {"Esc in About", &others.about, kIdAboutClose, VK_ESCAPE},
      {"Enter on Options' Close", others.options.get(), kIdOptionsClose, VK_RETURN},
      {"Space on Options' Close", others.options.get(), kIdOptionsClose, VK_SPACE},
      {"Enter in a check box of Options", others.options.get(), kIdCheck3, VK_RETURN},
      {"Esc in a spin edit of Options", others.options.get(), kIdSpin2, VK_ESCAPE},
  };
  for (const Case& c : cases) {
    HWND window = c.window->Handle();
    ::ShowWindow(window, SW_SHOWNA);
    ::SetFocus(::GetDlgItem(window, c.focus));
    ASSERT_EQ(::GetDlgCtrlID(::GetFocus()), c.focus) << c.what;
    PressKey(window, c.key);
    EXPECT_FALSE(::IsWindowVisible(window)) << c.what;
    ::ShowWindow(window, SW_HIDE);
  }
}

}  // namespace
}  // namespace velmora
