// The desktop calls of the Win32 platform under Wine.
#include <gtest/gtest.h>
#include <windows.h>
//
#include <shellapi.h>

#include <string>

#include "platform/win32/win32_platform.h"
#include "support/temp_tree.h"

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

// The shell's own answer, passed on: on a desktop with no full-screen program it takes
// notifications (as Wine always reports), never a state that would hold changes back.
TEST(Win32Desktop, TheNotificationStateIsTheShells) {
  Win32Desktop desktop;
  QUERY_USER_NOTIFICATION_STATE shell{};
  ASSERT_EQ(::SHQueryUserNotificationState(&shell), S_OK);
  EXPECT_EQ(static_cast<int>(desktop.NotificationState()), static_cast<int>(shell));
  EXPECT_EQ(desktop.NotificationState(), UserNotificationState::AcceptsNotifications);
}

TEST(Win32Desktop, SetsTheBackgroundColour) {
  Win32Desktop desktop;
  const std::uint32_t before = desktop.SystemColor(kColorBackground);
  desktop.SetBackgroundColor(0x00123456);
  EXPECT_EQ(::GetSysColor(COLOR_BACKGROUND), 0x00123456u);
  EXPECT_EQ(desktop.SystemColor(kColorBackground), 0x00123456u);
  desktop.SetBackgroundColor(before);
}

// The desktop key's "Wallpaper" as the system left it.
std::string DesktopWallpaperValue() {
  char value[MAX_PATH] = {};
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS)
    return {};
  return value;
}

void SetDesktopWallpaperValue(const std::string& text) {
  ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", REG_SZ, text.c_str(),
                    static_cast<DWORD>(text.size() + 1));
}

// Only a wallpaper the system records in the user's profile outlasts the sign-out; the system
// writes the desktop key's "Wallpaper" then, and leaves it alone when asked only to broadcast.
TEST(Win32Desktop, TheWallpaperIsRecordedInTheUsersProfile) {
  const std::string before = DesktopWallpaperValue();
  TempTree tree;
  // One blue pixel, 32 bits: the file header, the info header (planes 1 and 32 bits in one
  // word), the pixel.
  std::string bmp = "BM";
  for (std::uint32_t v :
       {58u, 0u, 54u, 40u, 1u, 1u, 0x00200001u, 0u, 4u, 0u, 0u, 0u, 0u, 0x00FF0000u})
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  tree.File("wallpaper.bmp", bmp);
  const std::string path = tree.Root() + "\\wallpaper.bmp";

  SetDesktopWallpaperValue("C:\\elsewhere.bmp");
  Win32Desktop().SetDeskWallpaper(path);
  EXPECT_EQ(DesktopWallpaperValue(), path);

  Win32Desktop().SetDeskWallpaper(before);
  SetDesktopWallpaperValue(before);
}

}  // namespace
}  // namespace velmora
