// The program's Win32 windows are C++ objects bound to their HWND.
//
// Life: construct; Create() makes the HWND (WM_NCCREATE binds the object, so even WM_CREATE
// reaches it); from then on every message goes to HandleMessage, always through the guard that
// the window's owner handed in, so an error ends that message's handling and is recorded. A derived
// class calls Destroy() in its own destructor so that its handlers still see WM_DESTROY. The
// windows are never destroyed while the program runs: closing hides them.
#pragma once

#include <windows.h>

#include <vector>

#include "core/message_guard.h"
#include "core/modal_form.h"
#include "ui/dpi_scale.h"

namespace velmora {

class Win32MessagePump;

class BaseWindow {
 public:
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;
  virtual ~BaseWindow();

  HWND Handle() const { return window_; }
  UINT Dpi() const { return dpi_; }
  int Scale(int pixels96) const { return ScaleForDpi(pixels96, dpi_); }
  bool Visible() const { return window_ && ::IsWindowVisible(window_); }
  void Destroy();

  // The icons of Alt+Tab and the taskbar (big) and of the title bar (small); not owned.
  void SetIcons(HICON big, HICON small);
  // Moves the window to the centre of the primary monitor's work area.
  void CenterOnDesktop();
  // Puts the keyboard focus on the first control in tab order.
  void FocusFirstControl();

 protected:
  explicit BaseWindow(MessageGuard& guard) : guard_(guard) {}

  // Registers a window class of ours once per process; its procedure is BaseWindow's.
  static void RegisterClassOnce(const char* className, HBRUSH background, UINT style = 0);
  // Throws PlatformError. The rectangle is in screen pixels.
  void Create(const char* className, DWORD exStyle, DWORD style, const char* title,
              const RECT& rect, HWND owner);
  // Gives the window a client area of the given size at 96 DPI, scaled for its DPI.
  void SetClientSize(int width96, int height96);

  // Unhandled messages go to DefWindowProc through this base version. A window with controls
  // (WS_EX_CONTROLPARENT) keeps the focus as a dialog does: the control that had it when the
  // window was left gets it back when it is activated again, the first in tab order at first.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The DPI has changed and the window has taken the system's suggested rectangle; fonts and
  // layout follow here.
  virtual void DpiChanged() {}

  MessageGuard& guard_;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  bool HasControls() const;
  void RestoreFocus();

  HWND window_ = nullptr;
  const char* className_ = "a window";  // a class name constant, for the error log
  UINT dpi_ = kBaseDpi;
  HWND focus_ = nullptr;  // the control that had the focus when the window was deactivated
};

// A window that can be shown modally: ShowModal disables the program's other windows (all of
// this thread's windows of our classes but those marked KeepEnabled, such as the tray icon's),
// runs a nested message loop until EndModal or the end of the run loop, then hides itself and
// gives the others back.
class DialogWindow : public BaseWindow, public ModalForm {
 public:
  int ShowModal() override;
  // Ends the modal showing with a result; a window that is not shown modally is hidden.
  void EndModal(int result);
  bool ShownModally() const { return modal_; }

  // Marks a window that a modal window must leave enabled.
  static void KeepEnabled(HWND window);

 protected:
  DialogWindow(MessageGuard& guard, Win32MessagePump& pump) : BaseWindow(guard), pump_(pump) {}
  // The frame's close button (WM_CLOSE) ends the modal showing with kModalCancel.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  Win32MessagePump& pump_;
  bool modal_ = false;
  bool endRequested_ = false;
  int result_ = 0;
};

}  // namespace velmora
