// The loading progress window as the change cycle drives it.
#include "wallpaper/progress_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

class ProgressWindowTest : public ::testing::Test {
 protected:
  ProgressWindowTest() : state(fake.View()), window(state.Messages) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    window.Create(nullptr);
  }
  FakePlatform fake;
  AppState state;
  ProgressWindow window;
};

TEST_F(ProgressWindowTest, ShowsInFrontKeepsItsBarAndHides) {
  ASSERT_FALSE(::IsWindowVisible(window.Handle()));
  HWND bar = window.Control(kIdProgressBar);

  ProgressView& view = window;
  view.ShowProgress();
  view.RepaintProgressNow();
  EXPECT_TRUE(::IsWindowVisible(window.Handle()));
  EXPECT_TRUE(::GetWindowLongA(window.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_NE(::GetForegroundWindow(), window.Handle()) << "it must not take the focus";
  RECT client{};
  ::GetClientRect(window.Handle(), &client);
  EXPECT_EQ(client.right, 303);
  EXPECT_EQ(client.bottom, 51);

  view.SetProgressPosition(40);
  EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 40);
  view.HideProgress();
  EXPECT_FALSE(::IsWindowVisible(window.Handle()));
  view.ShowProgress();  // a new load starts where the last one left the bar
  EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 40);
  view.SetProgressPosition(250);
  EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
  view.HideProgress();
}

// The change cycle does not let messages run during the load: what is not drawn at the show
// stays undrawn (black under a compositor) until the load ends.
TEST_F(ProgressWindowTest, IsFullyDrawnBeforeTheLoadStarts) {
  ProgressView& view = window;
  view.SetProgressPosition(60);  // where an earlier load left the bar
  view.ShowProgress();
  view.RepaintProgressNow();
  for (HWND part :
       {window.Handle(), window.Control(kIdProgressLabel), window.Control(kIdProgressBar)}) {
    RECT dirty{};
    EXPECT_FALSE(::GetUpdateRect(part, &dirty, FALSE))
        << "window " << ::GetDlgCtrlID(part) << " still waits for its paint";
  }
  // The display may expose the new window a moment later; what was drawn must stay drawn.
  ::Sleep(300);
  MSG paint{};
  EXPECT_FALSE(::PeekMessageA(&paint, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE))
      << "window " << ::GetDlgCtrlID(paint.hwnd) << " lost what it drew";
  view.HideProgress();
}

}  // namespace
}  // namespace velmora
