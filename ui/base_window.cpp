/*
 * Ties native windows to C++ objects and runs dialogs modally on top of that. A class is
 * registered first; creation then passes the object along, and Procedure stores it in the window's
 * user data at WM_NCCREATE. Later messages go through the guard to the virtual HandleMessage,
 * until WM_NCDESTROY cuts the link in both directions. ShowModal disables the program's other
 * windows on the thread, pumps messages until EndModal sets a flag, then restores windows and
 * focus. Dialogs are hidden rather than destroyed, so one object can be shown many times.
 */
#include "ui/base_window.h"

#include <cstring>

#include "platform/win32/win32_platform.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

// The presence of this property is what counts; its value just has to be non-null, because
// GetPropA returns null when it is absent.
constexpr char kKeepEnabledProperty[] = "VelmoraKeepEnabled";

// Compares the prefix without its terminating zero. If the class name cannot be read, the zeroed
// buffer acts as an empty name.
bool IsOurWindow(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return std::strncmp(name, kClassPrefix, sizeof kClassPrefix - 1) == 0;
}

// Opened while no other window of the program is on screen (from the tray, the main window
// hidden), a dialog gets a taskbar button and an Alt+Tab entry of its own so that it can be found
// again behind other programs; over a shown window, that window's button leads to it. The style
// is set while the dialog is hidden, when the taskbar reads it.
void ShowOnTaskbarWhenAlone(HWND dialog) {
  struct Search {
    HWND dialog;
    bool otherShown = false;
  } search{dialog};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        const LONG_PTR exStyle = ::GetWindowLongPtrA(window, GWL_EXSTYLE);
        // Tool windows do not count, since they have no taskbar button that could lead back to the
        // dialog.
        if (window != s.dialog && IsOurWindow(window) && ::IsWindowVisible(window) &&
            !(exStyle & WS_EX_TOOLWINDOW))
          s.otherShown = true;
        return !s.otherShown;
      },
      reinterpret_cast<LPARAM>(&search));
  LONG_PTR exStyle = ::GetWindowLongPtrA(dialog, GWL_EXSTYLE);
  // The bit is cleared as well as set, because the same dialog may open alone once and over a
  // shown window the next time.
  exStyle = search.otherShown ? exStyle & ~WS_EX_APPWINDOW : exStyle | WS_EX_APPWINDOW;
  ::SetWindowLongPtrA(dialog, GWL_EXSTYLE, exStyle);
}

}  // namespace

// By now the derived part is gone, so messages sent during this destruction reach
// BaseWindow::HandleMessage. A derived class that must see them calls Destroy in its own
// destructor.
BaseWindow::~BaseWindow() { Destroy(); }

void BaseWindow::Destroy() {
  if (window_) ::DestroyWindow(window_);
  window_ = nullptr;
}

void BaseWindow::RegisterClassOnce(const char* className, HBRUSH background, UINT style) {
  const HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // The first registration of a name wins: a later call with another background or style changes
  // nothing.
  if (::GetClassInfoExA(instance, className, &existing)) return;
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  info.style = style;
  info.lpfnWndProc = &BaseWindow::Procedure;
  info.hInstance = instance;
  info.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  info.hbrBackground = background;
  info.lpszClassName = className;
  if (!::RegisterClassExA(&info)) throw PlatformError("RegisterClassExA", ::GetLastError());
}

void BaseWindow::Create(const char* className, DWORD exStyle, DWORD style, const char* title,
                        const RECT& rect, HWND owner) {
  // Set before CreateWindowExA, which already runs Procedure, and that names the handler by this
  // class name.
  className_ = className;
  HWND window = ::CreateWindowExA(exStyle, className, title, style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, owner, nullptr,
                                  ::GetModuleHandleA(nullptr), this);
  if (!window) throw PlatformError("CreateWindowExA", ::GetLastError());
}

void BaseWindow::SetClientSize(int width96, int height96) {
  // Adding the frame moves the left and top edges below zero, so the size is taken as a
  // difference: with 8-pixel sides, 0..300 becomes -8..308, a width of 316.
  RECT r{0, 0, Scale(width96), Scale(height96)};
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(window_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrA(window_, GWL_EXSTYLE));
  ::AdjustWindowRectExForDpi(&r, style, FALSE, exStyle, dpi_);
  ::SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BaseWindow::SetIcons(HICON big, HICON small) {
  if (!window_) return;
  ::SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  ::SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void BaseWindow::CenterOnDesktop() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetMonitorInfoA(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  RECT r{};
  ::GetWindowRect(window_, &r);
  const RECT& work = monitor.rcWork;
  // In a work area of 1920 x 1040 at the origin, a 400 x 300 window lands at 760, 370. Adding the
  // area's own origin allows for a taskbar on the left or top.
  const int x = work.left + (work.right - work.left - (r.right - r.left)) / 2;
  const int y = work.top + (work.bottom - work.top - (r.bottom - r.top)) / 2;
  ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BaseWindow::FocusFirstControl() {
  if (!window_) return;
  focus_ = nullptr;
  if (HWND first = ::GetNextDlgTabItem(window_, nullptr, FALSE)) ::SetFocus(first);
}

bool BaseWindow::HasControls() const {
  return (::GetWindowLongPtrA(window_, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
}

void BaseWindow::RestoreFocus() {
  // The remembered control may have been destroyed, hidden or disabled while the window was
  // inactive.
  if (focus_ && ::IsChild(window_, focus_) && ::IsWindowVisible(focus_) &&
      ::IsWindowEnabled(focus_))
    ::SetFocus(focus_);
  else
    FocusFirstControl();
}

LRESULT BaseWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HasControls()) {
    switch (message) {
      case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = ::GetFocus();
          if (focus && ::IsChild(window_, focus)) focus_ = focus;
        } else if (!HIWORD(wParam)) {  // not while minimized
          RestoreFocus();
        }
        // Not passed on: DefWindowProcA would put the focus on the window itself and undo the
        // restored one.
        return 0;
      case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    }
  }
  return ::DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT CALLBACK BaseWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  BaseWindow* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    self->dpi_ = DpiOf(window);
  } else {
    self = reinterpret_cast<BaseWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no object is attached
  // yet.
  if (!self) return ::DefWindowProcA(window, message, wParam, lParam);

  LRESULT result = 0;
  const HandlerName name(self->className_, message, wParam);
  const auto handle = [&] {
    if (message == WM_DPICHANGED) {
      // Updated before the window is resized, because SetWindowPos sends size messages at once and
      // their handlers must see the new DPI.
      self->dpi_ = HIWORD(wParam);
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      self->DpiChanged();
      return;
    }
    result = self->HandleMessage(message, wParam, lParam);
  };
  // One reference, which the function holds without allocating: this runs for every message.
  const bool done = self->guard_.Run(name, [&handle] { handle(); });
  // A failed creation step must not abort the window's creation.
  if (!done) result = message == WM_NCCREATE ? TRUE : 0;
  // Stands outside the guarded call, so the link is cut even if the handler failed. The object
  // must still exist at this point.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

void DialogWindow::KeepEnabled(HWND window) {
  ::SetPropA(window, kKeepEnabledProperty, reinterpret_cast<HANDLE>(1));
}

int DialogWindow::ShowModal() {
  HWND self = Handle();
  if (self && Visible()) ::SetForegroundWindow(self);  // asked again: the open one comes forward
  // A dialog that is already open gets no second loop; the caller receives 0 at once.
  if (!self || modal_ || Visible()) return 0;
  ShowOnTaskbarWhenAlone(self);

  struct Others {
    HWND self;
    std::vector<HWND> disabled;
  } others{self, {}};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        auto& o = *reinterpret_cast<Others*>(context);
        // Windows already disabled are left out, so a nested dialog does not re-enable what an
        // outer one has disabled.
        if (window != o.self && ::IsWindowEnabled(window) && IsOurWindow(window) &&
            !::GetPropA(window, kKeepEnabledProperty))
          o.disabled.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&others));
  HWND previous = ::GetActiveWindow();
  HWND opener = ::GetFocus();  // taken before the disabling below drops it

  modal_ = true;
  endRequested_ = false;
  // Stays the answer if the loop ends without EndModal, because the window was destroyed or the
  // guard wants modal loops ended.
  result_ = kModalCancel;
  for (HWND window : others.disabled) ::EnableWindow(window, FALSE);
  ::ShowWindow(self, SW_SHOW);
  ::SetForegroundWindow(self);
  FocusFirstControl();

  pump_.RunModal([this] { return endRequested_ || !Handle() || guard_.ModalLoopsShouldEnd(); });

  // Enabled again before this one hides, so that activation returns to them.
  for (HWND window : others.disabled)
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  // The handle is read again, since the window may have been destroyed inside the loop.
  if (Handle()) ::ShowWindow(Handle(), SW_HIDE);
  if (previous && previous != self && ::IsWindow(previous) && ::IsWindowVisible(previous))
    ::SetForegroundWindow(previous);
  if (opener && opener != self && !::IsChild(self, opener) && ::IsWindow(opener) &&
      ::IsWindowVisible(opener) && ::IsWindowEnabled(opener))
    ::SetFocus(opener);
  modal_ = false;
  return result_;
}

void DialogWindow::EndModal(int result) {
  if (!modal_) {
    if (Handle()) ::ShowWindow(Handle(), SW_HIDE);
    return;
  }
  result_ = result;
  // Just a request: ShowModal hides the dialog itself, after the other windows are enabled again.
  endRequested_ = true;
  ::PostMessageA(Handle(), WM_NULL, 0, 0);  // wakes the modal loop
}

LRESULT DialogWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Kept from DefWindowProcA, which would destroy the window and leave nothing to show next time.
  if (message == WM_CLOSE) {
    EndModal(kModalCancel);
    return 0;
  }
  return BaseWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace velmora
