#include "app/tray_window.h"

#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "app/app_icon.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/win32_platform.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

struct MenuItem {
  int id;  // 0: a separator
  const char* caption;
};
constexpr MenuItem kPopupMenu1[] = {
    {kTrayOpen, "Open"},
    {kTrayAbout1, "About..."},
    {kTrayOptions1, "Options..."},
    {0, nullptr},  // N2
    {kTrayChangeWallpaper1, "Change Wallpaper"},
    {0, nullptr},  // N1
    {kTrayExit1, "Exit"},
};

std::uint64_t Fnv1a(const std::string& text, std::uint64_t hash) {
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

}  // namespace

GUID TrayIdentityOf(const std::wstring& wide) {
  std::string text;
  if (std::optional<std::string> ansi = LosslessAnsi(wide)) {
    // The bytes the ANSI call gave before, so that no user's icon gets a new identity.
    text = std::move(*ansi);
    ::CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  } else {
    std::wstring lower = wide;
    ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    text.assign(reinterpret_cast<const char*>(lower.data()), lower.size() * sizeof(wchar_t));
  }
  const std::uint64_t high = Fnv1a(text, 0xCBF29CE484222325ull);
  const std::uint64_t low = Fnv1a(text, 0x84222325CBF29CE4ull ^ high);
  GUID id;
  id.Data1 = static_cast<unsigned long>(high >> 32);
  id.Data2 = static_cast<unsigned short>(high >> 16);
  id.Data3 = static_cast<unsigned short>((high & 0x0FFF) | 0x5000);
  for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<unsigned char>(low >> (56 - 8 * i));
  id.Data4[0] = static_cast<unsigned char>((id.Data4[0] & 0x3F) | 0x80);
  return id;
}

void TrayWindow::Create(HWND owner) {
  RegisterClassOnce(kTrayClass, nullptr);
  BaseWindow::Create(kTrayClass, WS_EX_TOOLWINDOW, WS_POPUP, "", {0, 0, 0, 0}, owner);
  DialogWindow::KeepEnabled(Handle());  // the icon's menu works while a modal window is shown
  taskbarCreated_ = ::RegisterWindowMessageA("TaskbarCreated");
  // An elevated copy still hears Explorer's restart.
  if (taskbarCreated_)
    ::ChangeWindowMessageFilterEx(Handle(), taskbarCreated_, MSGFLT_ALLOW, nullptr);
  identity_ = TrayIdentityOf(ProgramFileWide());

  menu_.Reset(::CreatePopupMenu());
  if (!menu_.Valid()) throw PlatformError("CreatePopupMenu", ::GetLastError());
  for (const MenuItem& item : kPopupMenu1) {
    if (item.id)
      ::AppendMenuA(menu_.Get(), MF_STRING, static_cast<UINT_PTR>(item.id), item.caption);
    else
      ::AppendMenuA(menu_.Get(), MF_SEPARATOR, 0, nullptr);
  }
  ::SetMenuDefaultItem(menu_.Get(), kTrayOpen, FALSE);
}

void TrayWindow::Activate(HICON icon, HWND applicationWindow) {
  if (active_) return;
  active_ = true;
  icon_ = icon;
  if (applicationWindow) ::ShowWindow(applicationWindow, SW_HIDE);
  RemoveIcon();  // one left over by a run that did not end cleanly
  retriesLeft_ = kTrayAddRetries;
  AddIcon();
}

NOTIFYICONDATAA TrayWindow::IconData(UINT flags) const {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = Handle();
  data.uID = kTrayIconId;
  data.uFlags = flags | (useIdentity_ ? NIF_GUID : 0);
  data.uCallbackMessage = kTrayNotification;
  data.hIcon = icon_;
  std::strcpy(data.szTip, "Velmora");
  data.guidItem = identity_;
  return data;
}

// The whole icon: its picture, its tooltip (version 4 shows it only with NIF_SHOWTIP) and the
// notifications to this window.
constexpr UINT kWholeIcon = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;

void TrayWindow::AddIcon() {
  NOTIFYICONDATAA data = IconData(kWholeIcon);
  shown_ = notify_(NIM_ADD, &data) != FALSE;
  addTimedOut_ = !shown_ && ::GetLastError() == ERROR_TIMEOUT;
  // A refused identity (the system ties one to a program path) leaves the window to name the
  // icon.
  if (!shown_ && !addTimedOut_ && useIdentity_) {
    data.uFlags &= ~NIF_GUID;
    shown_ = notify_(NIM_ADD, &data) != FALSE;
    addTimedOut_ = !shown_ && ::GetLastError() == ERROR_TIMEOUT;
    if (shown_) useIdentity_ = false;
  }
  if (shown_) {
    IconTaken(data);
  } else if (retriesLeft_ > 0) {
    ::SetTimer(Handle(), kTrayAddRetryTimer, kTrayAddRetryMs, nullptr);
  }
}

// A shell still starting at sign-in refuses the icon or answers too late.
void TrayWindow::RetryAdd() {
  if (shown_ || !active_ || retriesLeft_ <= 0) {
    ::KillTimer(Handle(), kTrayAddRetryTimer);
    return;
  }
  --retriesLeft_;
  if (addTimedOut_) {
    // A shell that timed out may have taken the icon: adding it again would fail.
    NOTIFYICONDATAA data = IconData(kWholeIcon);
    if (notify_(NIM_MODIFY, &data)) {
      shown_ = true;
      IconTaken(data);
      return;
    }
  }
  AddIcon();
  if (!shown_ && retriesLeft_ <= 0) ::KillTimer(Handle(), kTrayAddRetryTimer);
}

void TrayWindow::IconTaken(NOTIFYICONDATAA& data) {
  ::KillTimer(Handle(), kTrayAddRetryTimer);
  addTimedOut_ = false;
  // The shell forgets the version with the icon, so every add asks for it again.
  data.uVersion = NOTIFYICON_VERSION_4;
  notify_(NIM_SETVERSION, &data);
}

void TrayWindow::ReloadIcon(UINT dpi) {
  if (!active_) return;
  const int size = ::GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  ScopedIcon icon(LoadAppIcon(size));
  if (!icon.Valid()) return;  // keep the one shown
  NOTIFYICONDATAA data = IconData(NIF_ICON);
  data.hIcon = icon.Get();
  if (shown_) notify_(NIM_MODIFY, &data);
  // The old icon goes only once the notification area holds the new one.
  icon_ = icon.Get();
  ownIcon_ = std::move(icon);
}

void TrayWindow::RemoveIcon() {
  NOTIFYICONDATAA data = IconData(0);
  notify_(NIM_DELETE, &data);
  shown_ = false;
}

void TrayWindow::PopupMenu1(POINT at) {
  const UINT align = ::GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  const int chosen = static_cast<int>(::TrackPopupMenuEx(
      menu_.Get(), align | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
      at.y, Handle(), nullptr));
  // Lets the menu close properly when the user clicks elsewhere next time.
  ::PostMessageA(Handle(), WM_NULL, 0, 0);
  if (chosen) Command(chosen);
}

void TrayWindow::Command(int id) {
  switch (id) {
    case kTrayOpen:
      form_.OpenClick();
      break;
    case kTrayAbout1:
      form_.LMDButton9Click();
      break;
    case kTrayOptions1:
      form_.LMDButton5Click();
      break;
    case kTrayChangeWallpaper1:
      form_.ChangeWallpaper1Click();
      break;
    case kTrayExit1:
      form_.LMDButton6Click();
      break;
  }
}

LRESULT TrayWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayNotification) {
    switch (LOWORD(lParam)) {
      case WM_CONTEXTMENU: {
        // The shell's anchor: the pointer for the mouse, the icon for the keyboard.
        const POINT at{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))};
        ::SetForegroundWindow(Handle());
        pump_.ProcessPendingMessages();
        PopupMenu1(at);
        break;
      }
      case WM_LBUTTONDBLCLK:
      case NIN_KEYSELECT:  // Enter or Space on the icon: its menu's default item
        form_.OpenClick();
        break;
    }
    return 0;
  }
  if (message == taskbarCreated_ && taskbarCreated_ && active_) {
    // The taskbar is also made anew when its DPI changes.
    ReloadIcon(DpiOf(Handle()));
    RemoveIcon();
    retriesLeft_ = kTrayAddRetries;
    AddIcon();
    return 0;
  }
  switch (message) {
    case WM_TIMER:
      if (wParam == kTrayAddRetryTimer) RetryAdd();
      return 0;
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
      ReloadIcon(DpiOf(Handle()));
      return 0;
    case WM_COMMAND:
      Command(LOWORD(wParam));
      return 0;
    case WM_DESTROY:
      ::KillTimer(Handle(), kTrayAddRetryTimer);
      if (active_) RemoveIcon();
      active_ = false;
      return 0;
  }
  return BaseWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace velmora
