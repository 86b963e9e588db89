// The loading progress window as the change cycle drives it.
#include "wallpaper/progress_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace velmora {
namespace {

TEST(ProgressWindow, ShowsInFrontKeepsItsBarAndHides) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  FakePlatform fake;
  AppState state(fake.View());
  ProgressWindow window(state);
  window.Create(nullptr);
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

}  // namespace
}  // namespace velmora
