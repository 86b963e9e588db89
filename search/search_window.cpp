#include "search/search_window.h"

#include <commctrl.h>

#include "ui/command_button.h"
#include "ui/control_table.h"
#include "ui/group_box.h"
#include "ui/ui_font.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

constexpr int kClientWidth = 354, kClientHeight = 68;

const ControlSpec kControls[] = {
    {WC_STATICA, kIdSearchLabel, " ", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 8, 10, 335, 15, 0,
     0},
    {WC_BUTTONA, kIdSearchCancel, "Cancel", BS_OWNERDRAW | WS_TABSTOP, 132, 38, 95, 19, 0, 1,
     static_cast<int>(ButtonGlyph::Cross)},
};

}  // namespace

void SearchWindow::Create(HWND owner) {
  RegisterClassOnce(kSearchClass, ::GetSysColorBrush(COLOR_BTNFACE));
  DialogWindow::Create(kSearchClass, WS_EX_CONTROLPARENT, WS_POPUP | WS_CLIPCHILDREN, "Velmora",
                       {0, 0, 0, 0}, owner);
}

void SearchWindow::DpiChanged() {
  labelFont_ = MakeMessageFont(Dpi());
  buttonFont_ = MakeFont("Tahoma", 11, true, Dpi());
  const HFONT fonts[] = {labelFont_.Get(), buttonFont_.Get()};
  SetControlFonts(Handle(), kControls, fonts);
  SetClientSize(kClientWidth, kClientHeight);
  PlaceControls(
      Handle(), kControls, [](int) { return RECT{}; }, Dpi());
}

LRESULT SearchWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls(Handle(), kControls);
      DpiChanged();
      CenterOnDesktop();
      return 0;
    case WM_PAINT:
      // The panel that fills the window, raised inside and out.
      PaintFillingPanel(Handle(), EDGE_RAISED);
      return 0;
    case WM_DRAWITEM: {
      ButtonLook look;
      look.font = buttonFont_.Get();
      look.glyph = ButtonGlyph::Cross;
      DrawCommandButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), look, Dpi());
      return TRUE;
    }
  }
  return DialogWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace velmora
