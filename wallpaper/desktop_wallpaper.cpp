#include "wallpaper/desktop_wallpaper.h"

namespace velmora {

namespace {
constexpr std::uint32_t kKeyDown = 0x0100;  // WM_KEYDOWN
constexpr std::uint32_t kKeyUp = 0x0101;    // WM_KEYUP
constexpr std::uintptr_t kF5 = 0x74;        // VK_F5
constexpr char kShellDesktopClass[] = "Progman";
}  // namespace

void DesktopWallpaper::ApplyDesktopWallpaper(const std::string& path, bool tile) {
  {
    auto key = registry_.OpenCurrentUserKey(kDesktopKeyPath);
    key->WriteValue("TileWallpaper", RegistryValue::String(tile ? "1" : "0"));
    key->WriteValue("WallpaperStyle", RegistryValue::String("0"));
    key->WriteValue("Wallpaper", RegistryValue::String(path));
  }
  desktop_.SetBackgroundColor(settings_.BackgroundColor());
  desktop_.SetDeskWallpaper(path);
  // F5 makes the shell's desktop window reload; each key looks the window up afresh. Without a
  // window a post would land in our own queue, so none is made.
  for (std::uint32_t message : {kKeyDown, kKeyUp}) {
    const WindowHandle shell = desktop_.FindTopLevelWindow(kShellDesktopClass);
    if (shell) windowing_.Post(shell, message, kF5, 0);
  }
}

}  // namespace velmora
