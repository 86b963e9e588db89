// `Tray`: the notification-area icon with its menu `PopupMenu1`, and the hidden window that
// receives the icon's mouse notifications. Made and activated by the main window's creation; it
// stays active for the whole run and takes the icon away when it is destroyed.
//
// While it is active the main window's close and minimize only hide it (MainWindow asks
// Active()). The shell's context-menu request (right button, menu key) opens the menu where the
// shell says; a double click, or Enter on the icon, is "Open". A shell that is still starting can
// refuse the icon: it is tried again on a timer for two minutes, and at each re-creation of the
// taskbar (Explorer restarted). On a DPI or settings change the icon is loaded anew at the size
// the notification area now wants.
#pragma once

#include <windows.h>
// The headers below need windows.h first.
#include <shellapi.h>

#include <functional>

#include "app/main_form.h"
#include "platform/win32/scoped_handle.h"
#include "ui/base_window.h"

namespace velmora {

// The icon's notifications to the tray window, in the layout of the shell's version 4: the low
// word of lParam is the event, its high word the icon's id, wParam the anchor point (x low, y
// high).
inline constexpr UINT kTrayNotification = WM_APP + 1;
inline constexpr UINT kTrayIconId = 1;
// The timer that adds the icon again while the shell refuses it.
inline constexpr UINT_PTR kTrayAddRetryTimer = 1;
inline constexpr UINT kTrayAddRetryMs = 2000;
inline constexpr int kTrayAddRetries = 60;

// The call that talks to the notification area (Shell_NotifyIconA; tests put a script in).
using NotifyIconCall = std::function<BOOL(DWORD, NOTIFYICONDATAA*)>;

// The menu's items, as WM_COMMAND ids of the tray window.
enum TrayCommand : int {
  kTrayOpen = 100,
  kTrayAbout1 = 101,
  kTrayOptions1 = 102,
  kTrayChangeWallpaper1 = 103,
  kTrayExit1 = 104,
};

// The icon's identity follows the program file: a copy elsewhere has an icon of its own, and the
// icon a crashed run left behind can be taken away by the next run from the same file.
GUID TrayIdentityOf(const std::wstring& programFile);

class TrayWindow : public BaseWindow {
 public:
  // `pump` lets the messages run that the menu's choice left behind.
  TrayWindow(TMainForm& form, MessageGuard& messages, MessagePump& pump)
      : BaseWindow(messages), pump_(pump), form_(form) {}
  ~TrayWindow() override { Destroy(); }

  // Makes the hidden window and the menu. Throws PlatformError.
  void Create(HWND owner);
  // Puts the icon in the notification area (removing one left by an earlier run first); hides
  // `applicationWindow`. A second call does nothing.
  void Activate(HICON icon, HWND applicationWindow);
  bool Active() const { return active_; }
  // Whether the notification area has taken the icon (it may not exist yet).
  bool Shown() const { return shown_; }

  // Before Activate.
  void SetNotifyIconCall(NotifyIconCall call) { notify_ = std::move(call); }

  HMENU Menu() const { return menu_.Get(); }
  HICON Icon() const { return icon_; }
  // Opens the menu at a point of the screen and carries out the chosen item.
  void PopupMenu1(POINT at);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DpiChanged() override { ReloadIcon(Dpi()); }

 private:
  void ReloadIcon(UINT dpi);
  NOTIFYICONDATAA IconData(UINT flags) const;
  void AddIcon();
  void RetryAdd();
  void IconTaken(NOTIFYICONDATAA& data);
  void RemoveIcon();
  void Command(int id);

  MessagePump& pump_;
  TMainForm& form_;
  ScopedMenu menu_;
  HICON icon_ = nullptr;  // the given one (not owned) or ownIcon_
  ScopedIcon ownIcon_;
  UINT taskbarCreated_ = 0;
  GUID identity_{};
  bool useIdentity_ = true;
  bool active_ = false;
  bool shown_ = false;
  bool addTimedOut_ = false;  // the shell may have taken the icon all the same
  int retriesLeft_ = 0;
  NotifyIconCall notify_ = [](DWORD message, NOTIFYICONDATAA* data) {
    return ::Shell_NotifyIconA(message, data);
  };
};

}  // namespace velmora
