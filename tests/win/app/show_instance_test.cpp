// A second copy's show request reaches the running copy inside loops that are not the program's
// own: a message box's loop stands in for the open-picture dialog and the folder browser.
#include <gtest/gtest.h>

#include "app/show_instance_window.h"
#include "app/startup.h"
#include "core/dispatcher.h"
#include "shell_fixture.h"

namespace velmora {
namespace {

constexpr char kBoxCaption[] = "Velmora show request test";

struct BoxScript {
  HWND main = nullptr;
  int ticks = 0;
  bool shownInsideBox = false;
  bool boxInFront = false;
};
BoxScript script;

// Posts the show request once the box runs its loop, then closes the box when the main window
// shows (or gives up after two seconds).
void CALLBACK BoxTick(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = ::FindWindowA("#32770", kBoxCaption);
  if (!box) return;
  if (++script.ticks == 1) {
    ::PostMessageA(script.main, ShowInstanceMessage, 0, 0);
    return;
  }
  script.shownInsideBox = ::IsWindowVisible(script.main) != FALSE;
  script.boxInFront = ::GetForegroundWindow() == box;
  if (script.shownInsideBox || script.ticks > 100) ::PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST(ShowInstanceHook, AnswersTheRequestInsideASystemDialogsLoop) {
  ShellFixture shell;
  script = BoxScript{shell.window.Handle()};
  ASSERT_FALSE(::IsWindowVisible(script.main));
  int answered = 0;
  const ShowInstanceHook hook([&] {
    ++answered;
    Dispatch(shell.state, [&] { shell.form.AppMessage(ShowInstanceMessage); });
  });
  ASSERT_TRUE(hook.Installed());
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, BoxTick);
  ::MessageBoxA(script.main, "Waiting", kBoxCaption, MB_OK);
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(answered, 1);
  EXPECT_TRUE(script.shownInsideBox);
  // The box stays modal over the shown window and keeps the keyboard.
  EXPECT_TRUE(script.boxInFront);

  // A peek that leaves the request queued does not answer it; taking it does, once.
  ::PostMessageA(script.main, ShowInstanceMessage, 0, 0);
  MSG message;
  ASSERT_TRUE(
      ::PeekMessageA(&message, script.main, ShowInstanceMessage, ShowInstanceMessage, PM_NOREMOVE));
  EXPECT_EQ(answered, 1);
  ASSERT_TRUE(
      ::PeekMessageA(&message, script.main, ShowInstanceMessage, ShowInstanceMessage, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_NULL));
  EXPECT_EQ(answered, 2);
}

}  // namespace
}  // namespace velmora
