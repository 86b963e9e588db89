#include "wallpaper/progress_window.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/group_box.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

constexpr int kClientWidth = 303, kClientHeight = 51;

const ControlSpec kControls[] = {
    {WC_STATICA, kIdProgressLabel, "Loading...", SS_LEFT | SS_NOPREFIX, 12, 8, 279, 15},
    {PROGRESS_CLASSA, kIdProgressBar, "", 0, 12, 26, 279, 15},
};
const FontSpec kFonts[] = {{}};

}  // namespace

void ProgressWindow::Create(HWND owner) {
  RegisterClassOnce(kProgressClass, ::GetSysColorBrush(COLOR_BTNFACE));
  BaseWindow::Create(kProgressClass, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP | WS_CLIPCHILDREN,
                     "Velmora", {0, 0, 0, 0}, owner);
}

void ProgressWindow::ShowProgress() {
  ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ProgressWindow::RepaintProgressNow() {
  HWND window = Handle();
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The load that follows lets no message run: paints that the show queued meanwhile (the
  // display exposing the new window) are drawn now, the bar's among them. Paints only, so no
  // other handler runs here.
  for (int pass = 0; pass < 8; ++pass) {
    MSG paint;
    if (!::PeekMessageA(&paint, window, WM_PAINT, WM_PAINT, PM_REMOVE) &&
        !::PeekMessageA(&paint, Control(kIdProgressBar), WM_PAINT, WM_PAINT, PM_REMOVE) &&
        !::PeekMessageA(&paint, Control(kIdProgressLabel), WM_PAINT, WM_PAINT, PM_REMOVE))
      break;
    ::DispatchMessageA(&paint);
  }
  ::GdiFlush();
}

void ProgressWindow::SetProgressPosition(std::uint8_t percentDone) {
  HWND bar = Control(kIdProgressBar);
  ::SendMessageA(bar, PBM_SETPOS, std::min<WPARAM>(percentDone, 100), 0);
  ::UpdateWindow(bar);
}

void ProgressWindow::HideProgress() { ::ShowWindow(Handle(), SW_HIDE); }

void ProgressWindow::DpiChanged() {
  layout_.SetDpi(Dpi());
  SetClientSize(kClientWidth, kClientHeight);
  layout_.Place();
}

LRESULT ProgressWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      layout_.Create(Handle(), kControls, kFonts);
      ::SendMessageA(Control(kIdProgressBar), PBM_SETRANGE32, 0, 100);
      DpiChanged();
      CenterOnDesktop();
      return 0;
    case WM_PAINT:
      // `Panel1`, filling the window.
      PaintFillingPanel(Handle(), BDR_RAISEDOUTER);
      return 0;
  }
  return BaseWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace velmora
