// A close sent by another thread while a change waits inside a system call that takes sent
// messages (as SetSysColors and SystemParametersInfoA do): the real window procedure holds it
// until the change has returned, then the program ends once.
#include <gtest/gtest.h>

#include "app/tray_window.h"
#include "shell_fixture.h"
#include "support/engine_fixture.h"

namespace velmora {
namespace {

struct Sender {
  HWND target;
  static DWORD WINAPI Run(void* self) {
    ::SendMessageA(static_cast<Sender*>(self)->target, WM_CLOSE, 0, 0);
    return 0;
  }
};

// Waits, taking only the messages sent to this thread, until `thread` has ended.
void WaitTakingSentMessages(HANDLE thread) {
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_SENDMESSAGE);
    if (woke != WAIT_OBJECT_0 + 1) return;  // ended (or a timeout, which the test reports)
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

class CloseRaceTest : public ::testing::Test, public ShellFixture {
 protected:
  CloseRaceTest()
      : cycle(
            ChangeCycleParts(state), settings,
            [](const std::string&, TBitmap32& bitmap, const ProgressFn&, const DrawSizeFn&) {
              bitmap.SetSize(4, 3);
              return PictureSize{};
            },
            renderer) {
    state.SettingsKey = fake.registry.OpenCurrentUserKey(kSettingsKeyPath);
    state.WindowsDir = "C:\\windows\\";
    settings.showProgress = false;
    state.ListView1.Add({"a.jpg", "C:\\a.jpg"});
    rig.wallpaper = &cycle;
  }
  ~CloseRaceTest() override { rig.wallpaper = nullptr; }

  FixedWallpaperSettings settings;
  DesktopWallpaper desktop{*state.platform.registry, *state.platform.desktop,
                           *state.platform.windowing, settings};
  WallpaperRenderer renderer{WallpaperRendererParts(state), settings, desktop};
  ChangeCycle cycle;
};

TEST_F(CloseRaceTest, ACloseSentDuringTheBackgroundColourCallWaitsForTheChange) {
  window.ShowMainWindow();
  bool sent = false, closedInside = true, timedOut = false;
  fake.calls.inside = [&](const std::string& call) {
    if (call != "Desktop::SetBackgroundColor") return;
    Sender sender{window.Handle()};
    HANDLE thread = ::CreateThread(nullptr, 0, &Sender::Run, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitTakingSentMessages(thread);
    timedOut = ::WaitForSingleObject(thread, 0) != WAIT_OBJECT_0;
    ::CloseHandle(thread);
    sent = true;
    closedInside = form.Closed();
  };
  ::SendMessageA(window.Tray()->Handle(), WM_COMMAND, kTrayChangeWallpaper1, 0);
  fake.calls.inside = nullptr;

  EXPECT_TRUE(sent);
  EXPECT_FALSE(timedOut) << "the sent close was never taken";
  EXPECT_FALSE(closedInside) << "the shutdown ran inside the change";
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(::IsWindowVisible(window.Handle()));
  EXPECT_NE(fake.registry.Find(kSettingsKeyPath, kLastTimeName), nullptr);
  EXPECT_EQ(fake.files.Get(kDatabase),
            "*My Wallpaper Collection\r\n:enddir\r\nC:\\a.jpg\r\n:endcol\r\n");
  EXPECT_EQ(state.SettingsKey, nullptr);
  MSG quit{};
  EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
}  // namespace velmora
