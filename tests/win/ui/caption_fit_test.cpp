// Every caption of every window shows whole at the DPIs users run at: its text, in the font the
// window gives it, fits its control, and the control lies inside its window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "ui/control_table.h"

namespace velmora {
namespace {

// As the system does when a window moves to a monitor of another DPI.
void MoveToDpi(HWND window, UINT dpi) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const UINT from = DpiOf(window);
  RECT suggested{r.left, r.top, r.left + ::MulDiv(r.right - r.left, dpi, from),
                 r.top + ::MulDiv(r.bottom - r.top, dpi, from)};
  ::SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

std::vector<std::string> ClippedCaptions(HWND window, UINT dpi) {
  struct Context {
    HWND window;
    UINT dpi;
    RECT client;
    std::vector<std::string> clipped;
  } context{window, dpi, {}, {}};
  ::GetClientRect(window, &context.client);
  ::EnumChildWindows(
      window,
      [](HWND control, LPARAM data) -> BOOL {
        auto& c = *reinterpret_cast<Context*>(data);
        // The windows are hidden: the control's own visibility counts.
        if (!(::GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) ||
            ::GetParent(control) != c.window)
          return TRUE;
        char text[128] = {};
        ::GetWindowTextA(control, text, sizeof text);
        const int shortfall = CaptionShortfall(control, c.dpi);
        RECT r{};
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, c.window, reinterpret_cast<POINT*>(&r), 2);
        const bool captioned = text[0] && CaptionShortfall(control, {10, 10}, c.dpi, true) > 0;
        if (shortfall > 0)
          c.clipped.push_back(std::string(text) + " short by " + std::to_string(shortfall));
        else if (captioned && (r.left < 0 || r.right > c.client.right))
          c.clipped.push_back(std::string(text) + " runs past the window's edge");
        else if (captioned && (r.top < 0 || r.bottom > c.client.bottom))
          c.clipped.push_back(std::string(text) + " runs past the window's bottom");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&context));
  return context.clipped;
}

TEST(CaptionFit, EveryCaptionOfEveryWindowFitsAt96To192Dpi) {
  for (UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    ShellFixture shell;
    OtherWindows others(shell.state, shell.views.main);
    // The scan window shows a folder while it searches.
    ::SetWindowTextA(others.search.Control(kIdSearchLabel), "C:\\Pictures");

    const std::pair<const char*, BaseWindow*> windows[] = {{"main", &shell.window},
                                                           {"Options", others.options.get()},
                                                           {"About", &others.about},
                                                           {"progress", &others.progress},
                                                           {"scan", &others.search}};
    for (const auto& [name, window] : windows) {
      MoveToDpi(window->Handle(), dpi);
      ASSERT_EQ(window->Dpi(), dpi) << name;
      EXPECT_EQ(ClippedCaptions(window->Handle(), dpi), std::vector<std::string>{}) << name;
    }
  }
}

}  // namespace
}  // namespace velmora
