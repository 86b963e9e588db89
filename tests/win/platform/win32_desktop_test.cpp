// The desktop calls of the Win32 platform under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace velmora {
namespace {

TEST(Win32Desktop, FindsTopLevelWindowsByClassAndReportsTheScreen) {
  Win32Desktop desktop;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "VelmoraDesktopTestClass";
  ASSERT_NE(::RegisterClassA(&wc), 0);
  HWND window = ::CreateWindowExA(0, wc.lpszClassName, "any title", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(desktop.FindTopLevelWindow("velmoradesktoptestclass"),
            reinterpret_cast<WindowHandle>(window));
  ::DestroyWindow(window);
  EXPECT_EQ(desktop.FindTopLevelWindow("VelmoraDesktopTestClass"), 0u);

  const ScreenSize screen = desktop.PrimaryScreenSize();
  EXPECT_EQ(screen.width, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(screen.height, ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(screen.width, 0);
}

TEST(Win32Desktop, SetsTheBackgroundColour) {
  Win32Desktop desktop;
  const std::uint32_t before = desktop.SystemColor(kColorBackground);
  desktop.SetBackgroundColor(0x00123456);
  EXPECT_EQ(::GetSysColor(COLOR_BACKGROUND), 0x00123456u);
  EXPECT_EQ(desktop.SystemColor(kColorBackground), 0x00123456u);
  desktop.SetBackgroundColor(before);
}

}  // namespace
}  // namespace velmora
