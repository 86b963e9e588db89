#include "app/about_window.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/command_button.h"
#include "ui/control_layout.h"
#include "ui/scoped_gdi.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

constexpr int kClientWidth = 377, kClientHeight = 220;
constexpr COLORREF kCream = RGB(255, 251, 240);
constexpr RECT kNamePicture{10, 10, 10 + 358, 10 + 112};  // `Image1`
constexpr RECT kVersion{326, 60, 326 + 31, 60 + 15};      // `LMDLabel3`
constexpr int kNameRight = 318;                           // the name stays left of the version

enum Font : int { kButtonFont, kVersionFont };

const ControlSpec kControls[] = {
    {WC_BUTTONA, kIdAboutClose, "Close", BS_OWNERDRAW | WS_TABSTOP, 40, 178, 125, 23, 0,
     kButtonFont},
};
const FontSpec kFonts[] = {{"Verdana", 11, true}, {"Verdana", 11, false}};

RECT Scaled(const RECT& r, UINT dpi) {
  return ScaleRect(r.left, r.top, r.right - r.left, r.bottom - r.top, dpi);
}

ScopedFont MakeNameFont(int height, UINT dpi) {
  LOGFONTA font{};
  font.lfHeight = -ScaleForDpi(height, dpi);
  font.lfWeight = FW_BOLD;
  font.lfItalic = TRUE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
  lstrcpynA(font.lfFaceName, "Georgia", LF_FACESIZE);
  return ScopedFont(::CreateFontIndirectA(&font));
}

void FillShape(HDC dc, COLORREF color, const POINT* points, int count) {
  ScopedBrush brush(::CreateSolidBrush(color));
  const ScopedSelection selectedBrush(dc, brush.Get());
  const ScopedSelection selectedPen(dc, ::GetStockObject(NULL_PEN));
  ::Polygon(dc, points, count);
}

void FillCircle(HDC dc, COLORREF color, int x, int y, int radius) {
  ScopedBrush brush(::CreateSolidBrush(color));
  const ScopedSelection selectedBrush(dc, brush.Get());
  const ScopedSelection selectedPen(dc, ::GetStockObject(NULL_PEN));
  ::Ellipse(dc, x - radius, y - radius, x + radius + 1, y + radius + 1);
}

// The product's name as a picture: a small sunlit landscape and the name beside it.
void DrawNamePicture(HDC dc, HFONT font, UINT dpi) {
  const RECT box = Scaled(kNamePicture, dpi);
  const auto at = [&](int x, int y) {
    return POINT{box.left + ScaleForDpi(x, dpi), box.top + ScaleForDpi(y, dpi)};
  };
  FillCircle(dc, RGB(250, 190, 70), at(50, 44).x, at(50, 44).y, ScaleForDpi(22, dpi));
  FillCircle(dc, RGB(255, 218, 125), at(50, 44).x, at(50, 44).y, ScaleForDpi(14, dpi));
  const POINT back[] = {at(6, 98), at(40, 58), at(62, 76), at(82, 60), at(108, 98)};
  FillShape(dc, RGB(120, 172, 160), back, 5);
  const POINT front[] = {at(16, 98), at(54, 72), at(96, 98)};
  FillShape(dc, RGB(54, 118, 118), front, 3);
  const POINT ground[] = {at(6, 98), at(352, 98), at(352, 100), at(6, 100)};
  FillShape(dc, RGB(214, 196, 150), ground, 4);

  const ScopedSavedDc saved(dc);
  ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  RECT text{at(116, 18).x, at(116, 18).y, box.left + ScaleForDpi(kNameRight, dpi), at(0, 86).y};
  RECT shadow = text;
  ::OffsetRect(&shadow, ScaleForDpi(2, dpi), ScaleForDpi(2, dpi));
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_NOCLIP;
  ::SetTextColor(dc, RGB(226, 214, 186));
  ::DrawTextA(dc, "Velmora", -1, &shadow, format);
  ::SetTextColor(dc, RGB(38, 88, 108));
  ::DrawTextA(dc, "Velmora", -1, &text, format);
}

}  // namespace

void AboutWindow::Create(HWND owner) {
  RegisterClassOnce(kAboutClass, nullptr);
  DialogWindow::Create(kAboutClass, WS_EX_CONTROLPARENT, WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                       "About Velmora", {0, 0, 0, 0}, owner);
}

void AboutWindow::LMDButton1Click() { EndModal(kModalCancel); }

void AboutWindow::MakeFonts() {
  layout_.SetDpi(Dpi());
  // The largest size up to 52 pixels at which the name fits beside the landscape.
  int height = 52;
  nameFont_ = MakeNameFont(height, Dpi());
  const ScopedWindowDc windowDc(Handle());
  if (HDC dc = windowDc.Dc()) {
    SIZE size{};
    {
      const ScopedSelection selected(dc, nameFont_.Get());
      ::GetTextExtentPoint32A(dc, "Velmora", 7, &size);
    }
    const int room = Scale(kNameRight - 116);
    if (size.cx > room) {
      height = std::max(12, height * room / static_cast<int>(size.cx));
      nameFont_ = MakeNameFont(height, Dpi());
    }
  }
}

void AboutWindow::DpiChanged() {
  MakeFonts();
  SetClientSize(kClientWidth, kClientHeight);
  layout_.Place();
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void AboutWindow::Paint() {
  const ScopedPaint paint(Handle());
  const HDC dc = paint.Dc();
  DrawNamePicture(dc, nameFont_.Get(), Dpi());
  const ScopedSavedDc saved(dc);
  ::SelectObject(dc, layout_.Font(kVersionFont));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(90, 90, 90));
  RECT version = Scaled(kVersion, Dpi());
  ::DrawTextA(dc, "v1.0", -1, &version, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
}

LRESULT AboutWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      background_.Reset(::CreateSolidBrush(kCream));
      layout_.Create(Handle(), kControls, kFonts);
      DpiChanged();
      CenterOnDesktop();
      return 0;
    case WM_ERASEBKGND: {
      RECT r{};
      ::GetClientRect(Handle(), &r);
      ::FillRect(reinterpret_cast<HDC>(wParam), &r, background_.Get());
      return 1;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DRAWITEM: {
      ButtonLook look;
      look.font = layout_.Font(kButtonFont);
      look.face = RGB(255, 255, 255);
      DrawCommandButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), look, Dpi());
      return TRUE;
    }
    case WM_COMMAND:
      // Enter and Esc close the box as the button does.
      if (LOWORD(wParam) == kIdAboutClose || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        LMDButton1Click();
      return 0;
  }
  return DialogWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace velmora
