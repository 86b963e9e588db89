#include "search/search_window.h"

#include <commctrl.h>

#include "ui/command_button.h"
#include "ui/control_layout.h"
#include "ui/group_box.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

constexpr int kClientWidth = 354, kClientHeight = 68;
constexpr UINT_PTR kTimer1Id = 1;
constexpr UINT kTimer1Interval = 1;
constexpr UINT kRunActivate = WM_APP + 1;  // runs FormActivate inside the modal loop

enum Font : int { kLabelFont, kButtonFont };

const ControlSpec kControls[] = {
    {WC_STATICA, kIdSearchLabel, " ", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 8, 10, 335, 15, 0,
     kLabelFont},
    {WC_BUTTONA, kIdSearchCancel, "Cancel", BS_OWNERDRAW | WS_TABSTOP, 132, 38, 95, 19, 0,
     kButtonFont, static_cast<int>(ButtonGlyph::Cross)},
};
const FontSpec kFonts[] = {{}, {"Tahoma", 11, true}};

}  // namespace

SearchWindow::SearchWindow(MessageGuard& messages, Win32MessagePump& pump, TSearch& search)
    : DialogWindow(messages, pump), search_(search) {
  search_.SetView(this);
}

SearchWindow::~SearchWindow() {
  search_.SetView(nullptr);
  Destroy();
}

void SearchWindow::Create(HWND owner) {
  RegisterClassOnce(kSearchClass, ::GetSysColorBrush(COLOR_BTNFACE));
  DialogWindow::Create(kSearchClass, WS_EX_CONTROLPARENT, WS_POPUP | WS_CLIPCHILDREN, "Velmora",
                       {0, 0, 0, 0}, owner);
}

void SearchWindow::DpiChanged() {
  layout_.SetDpi(Dpi());
  SetClientSize(kClientWidth, kClientHeight);
  layout_.Place();
}

int SearchWindow::ShowModal() {
  if (!Handle() || ShownModally()) return 0;
  activatePending_ = true;
  ::PostMessageA(Handle(), kRunActivate, 0, 0);
  const int result = DialogWindow::ShowModal();
  // Timer1 runs only between a scan's end and the window's close.
  activatePending_ = false;
  SetTimer1Enabled(false);
  return result;
}

void SearchWindow::SetLabText(const std::string& text) {
  if (HWND label = Control(kIdSearchLabel)) ::SetWindowTextA(label, text.c_str());
}

void SearchWindow::SetTimer1Enabled(bool enabled) {
  if (!Handle()) return;
  if (enabled)
    ::SetTimer(Handle(), kTimer1Id, kTimer1Interval, nullptr);
  else
    ::KillTimer(Handle(), kTimer1Id);
}

LRESULT SearchWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kRunActivate:
      if (activatePending_ && ShownModally()) {
        activatePending_ = false;
        if (HWND cancel = Control(kIdSearchCancel)) ::SetFocus(cancel);
        search_.FormActivate();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kTimer1Id) search_.Timer1Timer();
      return 0;
    case WM_COMMAND:
      if ((LOWORD(wParam) == kIdSearchCancel && HIWORD(wParam) == BN_CLICKED) ||
          LOWORD(wParam) == IDCANCEL)
        search_.LMDButton1Click();
      return 0;
    case WM_CLOSE:
      search_.LMDButton1Click();
      return 0;
    case WM_CREATE:
      layout_.Create(Handle(), kControls, kFonts);
      DpiChanged();
      CenterOnDesktop();
      return 0;
    case WM_PAINT:
      // The panel that fills the window, raised inside and out.
      PaintFillingPanel(Handle(), EDGE_RAISED);
      return 0;
    case WM_DRAWITEM: {
      ButtonLook look;
      look.font = layout_.Font(kButtonFont);
      look.glyph = ButtonGlyph::Cross;
      DrawCommandButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), look, Dpi());
      return TRUE;
    }
  }
  return DialogWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace velmora
