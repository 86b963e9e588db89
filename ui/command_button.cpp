/*
 * Paints owner-drawn push buttons and lets Enter click them. DrawCommandButton takes the state
 * from the draw item, measures the caption, works out where picture and caption go and hands the
 * picture to DrawButtonGlyph, which builds it from simple shapes through GlyphPainter's grid.
 * CommandButtonChrome adds up the same constants, so a change to margin, picture size or gaps
 * reaches both painting and measuring. Nothing is kept between calls.
 */
#include "ui/command_button.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/win32/scoped_handle.h"
#include "ui/dpi_scale.h"
#include "ui/scoped_gdi.h"

namespace velmora {

namespace {

// Also the number of grid units in Map and Use, so another value changes how the shapes fill their
// box, not just the picture's size.
constexpr int kGlyphSize = 10;  // at 96 DPI
constexpr int kGlyphGap = 3;
constexpr int kSmallestGap = 1;
constexpr int kTextMargin = 2;  // device pixels: the edge is one pixel at every DPI

// Draws on a 10 by 10 grid mapped onto the glyph's box.
class GlyphPainter {
 public:
  GlyphPainter(HDC dc, const RECT& box, bool enabled) : dc_(dc), box_(box), enabled_(enabled) {}
  // Runs before the members are destroyed, so pen_ and brush_ are out of the DC when their objects
  // are deleted.
  ~GlyphPainter() { Deselect(); }
  GlyphPainter(const GlyphPainter&) = delete;
  GlyphPainter& operator=(const GlyphPainter&) = delete;

  void Polygon(COLORREF color, std::initializer_list<POINT> points) {
    std::vector<POINT> mapped;
    for (POINT p : points) mapped.push_back(Map(p.x, p.y));
    Use(color, 1, true);
    ::Polygon(dc_, mapped.data(), static_cast<int>(mapped.size()));
  }
  void Rectangle(COLORREF color, int l, int t, int r, int b) {
    Polygon(color, {{l, t}, {r, t}, {r, b}, {l, b}});
  }
  void Ellipse(COLORREF color, int l, int t, int r, int b, bool filled = true, int width = 1) {
    const POINT a = Map(l, t), z = Map(r, b);
    Use(color, width, filled);
    ::Ellipse(dc_, a.x, a.y, z.x, z.y);
  }
  void Line(COLORREF color, int width, std::initializer_list<POINT> points) {
    Use(color, width, false);
    bool first = true;
    for (POINT p : points) {
      const POINT m = Map(p.x, p.y);
      if (first)
        ::MoveToEx(dc_, m.x, m.y, nullptr);
      else
        ::LineTo(dc_, m.x, m.y);
      first = false;
    }
  }
  // Part of the ellipse's outline, counter-clockwise from the ray through `from` to the one
  // through `to`.
  void Arc(COLORREF color, int width, int l, int t, int r, int b, POINT from, POINT to) {
    const POINT a = Map(l, t), z = Map(r, b), f = Map(from.x, from.y), e = Map(to.x, to.y);
    Use(color, width, false);
    ::Arc(dc_, a.x, a.y, z.x, z.y, f.x, f.y, e.x, e.y);
  }

 private:
  // MulDiv rounds to the nearest pixel: in a box 15 pixels wide, grid 4 lands 6 pixels from the
  // left edge and grid 5 lands 8.
  POINT Map(int x, int y) const {
    const int w = box_.right - box_.left, h = box_.bottom - box_.top;
    return {box_.left + ::MulDiv(x, w, kGlyphSize), box_.top + ::MulDiv(y, h, kGlyphSize)};
  }
  void Use(COLORREF color, int width, bool filled) {
    if (!enabled_) color = ::GetSysColor(COLOR_GRAYTEXT);
    // The width is in grid units, but at least one pixel: 2 becomes 3 pixels in a box 15 wide.
    const int w = std::max(1, ::MulDiv(width, box_.right - box_.left, kGlyphSize));
    Deselect();  // a GDI object cannot be deleted while selected
    pen_.Reset(::CreatePen(PS_SOLID, w, color));
    brush_.Reset(filled ? ::CreateSolidBrush(color) : nullptr);
    ::SelectObject(dc_, pen_.Get());
    ::SelectObject(dc_, filled ? static_cast<HGDIOBJ>(brush_.Get()) : ::GetStockObject(NULL_BRUSH));
  }

  void Deselect() {
    ::SelectObject(dc_, ::GetStockObject(BLACK_PEN));
    ::SelectObject(dc_, ::GetStockObject(NULL_BRUSH));
  }

  HDC dc_;
  RECT box_;
  bool enabled_;
  ScopedHandle<HPEN, NullInvalid<HPEN, DeleteGdiHandle<HPEN>>> pen_;
  ScopedBrush brush_;
};

constexpr COLORREF kGreen = RGB(40, 150, 60);
constexpr COLORREF kRed = RGB(200, 50, 40);
constexpr COLORREF kBlue = RGB(40, 100, 200);
constexpr COLORREF kAmber = RGB(230, 160, 30);
constexpr COLORREF kSlate = RGB(90, 100, 120);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

void DrawButtonGlyph(HDC dc, ButtonGlyph glyph, const RECT& box, bool enabled) {
  // The inner block ends the painter first, so its pen and brush are out of the DC and deleted
  // before `saved` restores the caller's state.
  const ScopedSavedDc saved(dc);
  {
    GlyphPainter p(dc, box, enabled);
    switch (glyph) {
      case ButtonGlyph::None:
        break;
      case ButtonGlyph::Plus:
        p.Rectangle(kGreen, 4, 1, 6, 9);
        p.Rectangle(kGreen, 1, 4, 9, 6);
        break;
      case ButtonGlyph::Minus:
        p.Rectangle(kRed, 1, 4, 9, 6);
        break;
      case ButtonGlyph::Cross:
        p.Polygon(kRed, {{1, 2},
                         {2, 1},
                         {5, 4},
                         {8, 1},
                         {9, 2},
                         {6, 5},
                         {9, 8},
                         {8, 9},
                         {5, 6},
                         {2, 9},
                         {1, 8},
                         {4, 5}});
        break;
      case ButtonGlyph::Pencil:
        p.Polygon(kAmber, {{1, 9}, {1, 7}, {7, 1}, {9, 3}, {3, 9}});
        p.Polygon(kSlate, {{1, 9}, {1, 7}, {3, 9}});
        break;
      case ButtonGlyph::Folder:
        p.Polygon(kAmber, {{0, 2}, {4, 2}, {5, 3}, {10, 3}, {10, 9}, {0, 9}});
        p.Line(RGB(170, 110, 10), 1, {{0, 4}, {10, 4}});
        break;
      case ButtonGlyph::Magnifier:
        p.Ellipse(kBlue, 0, 0, 7, 7, false, 2);
        p.Line(kSlate, 2, {{6, 6}, {9, 9}});
        break;
      case ButtonGlyph::Check:
        p.Polygon(kGreen, {{0, 5}, {2, 3}, {4, 5}, {8, 1}, {10, 3}, {4, 9}});
        break;
      case ButtonGlyph::Trash:
        p.Rectangle(kSlate, 1, 1, 9, 2);
        p.Rectangle(kSlate, 4, 0, 6, 1);
        p.Polygon(kSlate, {{2, 3}, {8, 3}, {7, 10}, {3, 10}});
        break;
      case ButtonGlyph::Gear:
        // Two bars and two diagonals cross to make eight teeth; the disc then covers their middle
        // and the white one marks the hub, so the order matters.
        p.Rectangle(kSlate, 4, 0, 6, 10);
        p.Rectangle(kSlate, 0, 4, 10, 6);
        p.Polygon(kSlate, {{1, 2}, {2, 1}, {9, 8}, {8, 9}});
        p.Polygon(kSlate, {{8, 1}, {9, 2}, {2, 9}, {1, 8}});
        p.Ellipse(kSlate, 1, 1, 9, 9);
        p.Ellipse(kWhite, 3, 3, 7, 7);
        break;
      case ButtonGlyph::Info:
        p.Ellipse(kBlue, 0, 0, 10, 10);
        p.Rectangle(kWhite, 4, 4, 6, 8);
        p.Rectangle(kWhite, 4, 2, 6, 3);
        break;
      case ButtonGlyph::Power:
        // Counter-clockwise from upper left to upper right goes round the bottom, which leaves the
        // gap at the top for the line.
        p.Arc(kRed, 2, 1, 1, 9, 9, {3, 1}, {7, 1});
        p.Line(kRed, 2, {{5, 0}, {5, 5}});
        break;
      case ButtonGlyph::Insert:
        p.Polygon(kGreen, {{0, 3}, {4, 3}, {4, 1}, {8, 5}, {4, 9}, {4, 7}, {0, 7}});
        p.Rectangle(kSlate, 8, 0, 10, 10);
        break;
      case ButtonGlyph::ArrowUp:
        p.Polygon(kBlue, {{5, 0}, {10, 5}, {7, 5}, {7, 10}, {3, 10}, {3, 5}, {0, 5}});
        break;
      case ButtonGlyph::ArrowDown:
        p.Polygon(kBlue, {{5, 10}, {10, 5}, {7, 5}, {7, 0}, {3, 0}, {3, 5}, {0, 5}});
        break;
      case ButtonGlyph::ArrowLeft:
        p.Polygon(kBlue, {{1, 5}, {8, 0}, {8, 10}});
        break;
      case ButtonGlyph::ArrowRight:
        p.Polygon(kBlue, {{9, 5}, {2, 0}, {2, 10}});
        break;
      case ButtonGlyph::Refresh:
        p.Arc(kGreen, 2, 1, 1, 9, 9, {5, 0}, {10, 4});
        p.Polygon(kGreen, {{6, 4}, {10, 4}, {8, 1}});
        break;
    }
  }
}

void DrawCommandButton(const DRAWITEMSTRUCT& item, const ButtonLook& look, UINT dpi) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;

  // The system colour is looked up at each painting, so the face follows a change of colours.
  ScopedBrush face(
      ::CreateSolidBrush(look.face == CLR_INVALID ? ::GetSysColor(COLOR_BTNFACE) : look.face));
  ::FillRect(dc, &r, face.Get());
  ::DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);

  char caption[128] = {};
  const int length = ::GetWindowTextA(item.hwndItem, caption, sizeof caption);
  {
    const ScopedSavedDc saved(dc);
    // Selected before measuring, since the extent must be that of the font the caption is drawn
    // in.
    if (look.font) ::SelectObject(dc, look.font);
    SIZE text{};
    ::GetTextExtentPoint32A(dc, caption, length, &text);

    const int glyph = look.glyph == ButtonGlyph::None ? 0 : ScaleForDpi(kGlyphSize, dpi);
    const int shift = pressed ? 1 : 0;
    const int width = r.right - r.left, height = r.bottom - r.top;
    int gap = 0;
    if (glyph && length) {
      // The gap takes what is left, within its bounds. At 96 DPI in a button 80 wide, a caption of
      // 60 leaves 6 and gets the usual 3, one of 64 leaves 2 and gets 2, one of 70 leaves -4 and
      // still gets 1.
      const int spare = width - 2 * kTextMargin - glyph - static_cast<int>(text.cx);
      gap = std::clamp(spare, ScaleForDpi(kSmallestGap, dpi), ScaleForDpi(kGlyphGap, dpi));
    }
    // Centres picture, gap and caption as one block: at 96 DPI, 80 wide with a caption of 40
    // starts at (80 - 10 - 3 - 40) / 2 = 13. A block that is too wide starts at the margin, so the
    // cut falls on the caption's end.
    int x = r.left + std::max<int>(kTextMargin, (width - glyph - gap - text.cx) / 2) + shift;
    if (glyph) {
      const int top = r.top + (height - glyph) / 2 + shift;
      DrawButtonGlyph(dc, look.glyph, {x, top, x + glyph, top + glyph}, enabled);
      x += glyph + gap;
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // Both sides move with the press, so the caption keeps its room and is not cut differently
    // while the button is down.
    RECT textRect{x, r.top + shift, r.right - kTextMargin + shift, r.bottom + shift};
    ::DrawTextA(dc, caption, length, &textRect,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  }

  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = item.rcItem;
    ::InflateRect(&focus, -2, -2);
    ::DrawFocusRect(dc, &focus);
  }
}

// At 96 DPI this is 4 + 10 + 3 = 17, or 15 with the smallest gap. The picture is always counted,
// since the function knows nothing of the button.
int CommandButtonChrome(UINT dpi, bool smallestGap) {
  return 2 * kTextMargin + ScaleForDpi(kGlyphSize, dpi) +
         ScaleForDpi(smallestGap ? kSmallestGap : kGlyphGap, dpi);
}

bool ClickFocusedButtonOnEnter(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN || !message.hwnd) return false;
  // A longer class name is cut to 15 characters and so cannot match.
  char className[16] = {};
  if (!::GetClassNameA(message.hwnd, className, sizeof className) ||
      ::lstrcmpiA(className, "Button") != 0)
    return false;
  // The button type is a number inside the mask, not a flag, so the whole field is compared.
  if ((::GetWindowLongPtrA(message.hwnd, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW ||
      !::IsWindowEnabled(message.hwnd))
    return false;
  ::SendMessageA(message.hwnd, BM_CLICK, 0, 0);
  // BM_CLICK was sent, not posted, so the click's handling has finished by now and the key needs
  // no further dispatch.
  return true;
}

}  // namespace velmora
