// A small helper that the packaging and picture scripts run under Wine: it waits for the
// program's windows, presses its buttons, opens its tray menu and saves windows as BMP files.
//   win_probe wait CLASS [ms]        a visible top-level window of CLASS appears (exit 0) or not
//   win_probe click CLASS TEXT       presses the button TEXT inside the window of CLASS
//   win_probe select CLASS ID        selects the first item of the list with control ID
//   win_probe tray X Y               opens the tray menu with the pointer at X,Y
//   win_probe shot CLASS FILE.bmp    saves the window of CLASS ("#32768": the open menu)
//   win_probe close CLASS            sends the window of CLASS a close
//   win_probe texts CLASS            prints the window's title, then each visible child's text
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kTrayNotification = WM_APP + 1;  // the tray window's callback message

HWND FindVisible(const char* className) {
  struct Search {
    const char* name;
    HWND found;
  } search{className, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        char name[64] = {};
        ::GetClassNameA(window, name, sizeof name);
        if (std::strcmp(name, s.name) == 0 && ::IsWindowVisible(window)) {
          s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitVisible(const char* className, int timeoutMs) {
  for (int waited = 0;; waited += 50) {
    if (HWND window = FindVisible(className)) return window;
    if (waited >= timeoutMs) return nullptr;
    ::Sleep(50);
  }
}

HWND FindChild(HWND parent, const std::string& text, int id) {
  struct Search {
    const std::string& text;
    int id;
    HWND found;
  } search{text, id, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        char caption[128] = {};
        ::GetWindowTextA(window, caption, sizeof caption);
        std::string text(caption);  // without the mnemonic's "&"
        std::erase(text, '&');
        if ((s.id && ::GetDlgCtrlID(window) == s.id) || (!s.id && s.text == text)) {
          s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The window's rectangle as the screen shows it, into a 24-bit bottom-up BMP.
bool SaveShot(HWND window, const char* path) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  ::GdiFlush();
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  const DWORD size = stride * static_cast<DWORD>(h);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + size;
  bool ok = false;
  if (FILE* out = std::fopen(path, "wb")) {
    ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
         std::fwrite(bits, 1, size, out) == size;
    ok = std::fclose(out) == 0 && ok;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return 2;
  if (a[0] == "wait" && a.size() >= 2)
    return WaitVisible(a[1].c_str(), a.size() > 2 ? std::atoi(a[2].c_str()) : 15000) ? 0 : 1;
  if ((a[0] == "click" || a[0] == "select") && a.size() == 3) {
    HWND top = WaitVisible(a[1].c_str(), 15000);
    HWND child =
        top ? FindChild(top, a[2], a[0] == "select" ? std::atoi(a[2].c_str()) : 0) : nullptr;
    if (!child) return 1;
    if (a[0] == "click") return ::PostMessageA(child, BM_CLICK, 0, 0) ? 0 : 1;
    // A list view message's pointer would not cross to the other process; the Home key does.
    ::PostMessageA(child, WM_KEYDOWN, VK_HOME, 0x00470001);
    return ::PostMessageA(child, WM_KEYUP, VK_HOME, 0xC0470001) ? 0 : 1;
  }
  if (a[0] == "tray" && a.size() == 3) {
    HWND tray = ::FindWindowA("VelmoraTray", nullptr);
    if (!tray) return 1;
    const int x = std::atoi(a[1].c_str()), y = std::atoi(a[2].c_str());
    ::SetCursorPos(x, y);
    // As the shell sends it: the event and the icon's id in lParam, the anchor in wParam.
    return ::PostMessageA(tray, kTrayNotification, MAKEWPARAM(x, y), MAKELPARAM(WM_CONTEXTMENU, 1))
               ? 0
               : 1;
  }
  if (a[0] == "shot" && a.size() == 3) {
    HWND window = WaitVisible(a[1].c_str(), 15000);
    if (!window) return 1;
    ::Sleep(300);  // the last paint
    return SaveShot(window, a[2].c_str()) ? 0 : 1;
  }
  if (a[0] == "texts" && a.size() == 2) {
    HWND window = WaitVisible(a[1].c_str(), 15000);
    if (!window) return 1;
    ::Sleep(300);  // the page's show function
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    std::printf("title: [%ls]\n", text);
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM) -> BOOL {
          wchar_t text[512] = {};
          if (::IsWindowVisible(child) && ::GetWindowTextW(child, text, 512) > 0)
            std::printf("%ls\n", text);
          return TRUE;
        },
        0);
    return 0;
  }
  if (a[0] == "close" && a.size() == 2) {
    HWND window = ::FindWindowA(a[1].c_str(), nullptr);
    DWORD_PTR ignored = 0;
    return window &&
                   ::SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 15000, &ignored)
               ? 0
               : 1;
  }
  return 2;
}
