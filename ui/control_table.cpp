#include "ui/control_table.h"

#include <commctrl.h>

#include <algorithm>

#include "base/error.h"
#include "ui/command_button.h"
#include "ui/dpi_scale.h"
#include "ui/scoped_gdi.h"

namespace velmora {

void CreateControls(HWND parent, std::span<const ControlSpec> table) {
  const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  for (const ControlSpec& spec : table) {
    HWND control = ::CreateWindowExA(
        spec.exStyle, spec.className, spec.text, WS_CHILD | WS_VISIBLE | spec.style, 0, 0, 0, 0,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
    if (!control) throw PlatformError("CreateWindowExA", ::GetLastError());
  }
}

RECT ControlRect(const ControlSpec& spec, const RECT& area, UINT dpi) {
  RECT r;
  r.left = area.left + ScaleForDpi(spec.x, dpi);
  r.top = area.top + ScaleForDpi(spec.y, dpi);
  r.right = spec.width > 0 ? area.left + ScaleForDpi(spec.x + spec.width, dpi) : area.right;
  r.bottom = spec.height > 0 ? area.top + ScaleForDpi(spec.y + spec.height, dpi) : area.bottom;
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

namespace {

// The caption's kind decides what besides the text the control needs.
enum class CaptionKind { None, SingleLine, MultiLine };

CaptionKind KindOf(HWND control, int& chrome, UINT dpi, bool smallestGap, UINT& format) {
  char name[32] = {};
  ::GetClassNameA(control, name, sizeof name);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_STYLE));
  format = DT_CALCRECT | DT_LEFT;
  chrome = 0;
  if (lstrcmpiA(name, WC_BUTTONA) == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        // The box or circle, then half a digit's width before the text, as the button draws it.
        chrome = ::GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + ScaleForDpi(4, dpi);
        break;
      case BS_OWNERDRAW:
        chrome = CommandButtonChrome(dpi, smallestGap);
        break;
      case BS_GROUPBOX:
        chrome = ScaleForDpi(12, dpi);
        break;
      default:
        chrome = ScaleForDpi(12, dpi);  // push buttons: edges and margins
        break;
    }
    return style & BS_MULTILINE ? CaptionKind::MultiLine : CaptionKind::SingleLine;
  }
  if (lstrcmpiA(name, WC_STATICA) == 0) {
    const DWORD type = style & SS_TYPEMASK;
    if (style & SS_ELLIPSISMASK) return CaptionKind::None;
    if (type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE ||
        (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || type == SS_ETCHEDHORZ ||
        type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME)
      return CaptionKind::None;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    return CaptionKind::SingleLine;
  }
  return CaptionKind::None;
}

}  // namespace

int CaptionShortfall(HWND control, UINT dpi, bool smallestGap) {
  RECT client{};
  ::GetClientRect(control, &client);
  return CaptionShortfall(control, {client.right, client.bottom}, dpi, smallestGap);
}

int CaptionShortfall(HWND control, SIZE size, UINT dpi, bool smallestGap) {
  char text[256] = {};
  const int length = ::GetWindowTextA(control, text, sizeof text);
  if (length <= 0 || (length == 1 && text[0] == ' ')) return 0;
  int chrome = 0;
  UINT format = 0;
  const CaptionKind kind = KindOf(control, chrome, dpi, smallestGap, format);
  if (kind == CaptionKind::None) return 0;
  const RECT client{0, 0, size.cx, size.cy};
  const ScopedWindowDc windowDc(control);
  const HDC dc = windowDc.Dc();
  if (!dc) return 0;
  const auto font = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
  const ScopedSelection selected(
      dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  const int room = client.right - chrome;
  if (kind == CaptionKind::SingleLine) {
    RECT r{0, 0, 0, 0};
    ::DrawTextA(dc, text, length, &r, format | DT_SINGLELINE);
    return std::max(0, static_cast<int>(r.right) - room);
  }
  // Wrapped: the narrowest width, from the present one on, at which the lines fit the height.
  for (int extra = 0; extra < ScaleForDpi(400, dpi); ++extra) {
    RECT r{0, 0, room + extra, 0};
    ::DrawTextA(dc, text, length, &r, format | DT_WORDBREAK);
    if (r.bottom <= client.bottom && r.right <= room + extra) return extra;
  }
  return ScaleForDpi(400, dpi);
}

namespace {

bool RowsOverlap(const RECT& a, const RECT& b) { return a.top < b.bottom && b.top < a.bottom; }

// Widens rects[i] by up to `extra` pixels inside `room`, moving its neighbours of the same area
// where they leave space beyond them.
void GrowIntoFreeSpace(std::vector<RECT>& rects, const std::vector<int>& areas, std::size_t i,
                       int extra, const RECT& room) {
  RECT& r = rects[i];
  r.left = std::max(r.left, room.left);
  if (r.right > room.right) {
    extra += static_cast<int>(r.right - room.right);
    r.right = room.right;
  }
  const auto sameArea = [&](std::size_t k) { return k != i && areas[k] == areas[i]; };
  // Free space up to the next control of the row.
  LONG limit = room.right;
  for (std::size_t k = 0; k < rects.size(); ++k)
    if (sameArea(k) && RowsOverlap(rects[k], r) && rects[k].left >= r.right)
      limit = std::min(limit, rects[k].left);
  LONG grow = std::min<LONG>(extra, std::max<LONG>(0, limit - r.right));
  r.right += grow;
  extra -= static_cast<int>(grow);
  if (extra <= 0) return;

  // Move the controls right of it along, and widen those that end where it ends, as far as the
  // rightmost of them has room.
  const LONG edge = r.right;
  LONG rightmost = edge;
  bool any = false;
  for (std::size_t k = 0; k < rects.size(); ++k)
    if (sameArea(k) && rects[k].left >= edge - 1) {
      rightmost = std::max(rightmost, rects[k].right);
      any = true;
    }
  if (any) {
    const LONG push = std::min<LONG>(extra, std::max<LONG>(0, room.right - rightmost));
    for (std::size_t k = 0; k < rects.size(); ++k) {
      if (!sameArea(k)) continue;
      if (rects[k].left >= edge - 1) {
        ::OffsetRect(&rects[k], push, 0);
      } else if (rects[k].right == edge - grow && rects[k].left < edge) {
        rects[k].right += grow + push;  // keeps the column lined up with the grown control
      }
    }
    r.right += push;
    extra -= static_cast<int>(push);
  }
  if (extra <= 0) return;

  // Free space to the left, back to the previous control of the row. The controls whose left
  // edge lines up with this one's (a column of check boxes) widen to the left with it, as far as
  // each has room, so that the column stays in line.
  const LONG column = r.left;
  LONG shift = extra;
  for (std::size_t k = 0; k < rects.size(); ++k) {
    if (k != i && !sameArea(k)) continue;
    if (k != i && rects[k].left != column) continue;
    LONG start = room.left;
    for (std::size_t m = 0; m < rects.size(); ++m)
      if (m != k && areas[m] == areas[i] && RowsOverlap(rects[m], rects[k]) &&
          rects[m].right <= rects[k].left)
        start = std::max(start, rects[m].right);
    shift = std::min<LONG>(shift, std::max<LONG>(0, rects[k].left - start));
  }
  for (std::size_t k = 0; k < rects.size(); ++k)
    if ((k == i || sameArea(k)) && rects[k].left == column) rects[k].left -= shift;
}

}  // namespace

void PlaceControls(HWND parent, std::span<const ControlSpec> table,
                   const std::function<RECT(int area)>& areaRect, UINT dpi,
                   const std::function<RECT(int area)>& roomRect) {
  std::vector<RECT> rects;
  std::vector<int> areas;
  std::vector<HWND> controls;
  for (const ControlSpec& spec : table) {
    rects.push_back(ControlRect(spec, areaRect(spec.area), dpi));
    areas.push_back(spec.area);
    controls.push_back(::GetDlgItem(parent, spec.id));
  }
  RECT client{};
  ::GetClientRect(parent, &client);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!controls[i]) continue;
    RECT room = roomRect ? roomRect(table[i].area) : areaRect(table[i].area);
    if (::IsRectEmpty(&room)) room = client;
    // A room given by the window bounds its controls: what lies past it would be cut off.
    if (roomRect) rects[i].right = std::max(rects[i].left, std::min(rects[i].right, room.right));
    const SIZE size{rects[i].right - rects[i].left, rects[i].bottom - rects[i].top};
    const int extra = CaptionShortfall(controls[i], size, dpi, false);
    if (extra > 0) GrowIntoFreeSpace(rects, areas, i, extra, room);
  }

  // No copied bits: a moved control draws itself anew instead of showing its old pixels.
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(table.size()));
  for (std::size_t i = 0; i < table.size() && batch; ++i) {
    if (!controls[i]) continue;
    const RECT& r = rects[i];
    batch = ::DeferWindowPos(batch, controls[i], nullptr, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, flags);
  }
  if (batch && ::EndDeferWindowPos(batch)) return;
  // A batch that fails is dropped whole, the moves made before the failure included: place
  // every control on its own instead.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!controls[i]) continue;
    const RECT& r = rects[i];
    ::SetWindowPos(controls[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  }
}

void SetControlFonts(HWND parent, std::span<const ControlSpec> table,
                     std::span<const HFONT> fonts) {
  for (const ControlSpec& spec : table) {
    if (spec.font < 0 || static_cast<std::size_t>(spec.font) >= fonts.size()) continue;
    if (HWND control = ::GetDlgItem(parent, spec.id))
      ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[spec.font]), TRUE);
  }
}

const ControlSpec* FindControl(std::span<const ControlSpec> table, int id) {
  for (const ControlSpec& spec : table)
    if (spec.id == id) return &spec;
  return nullptr;
}

}  // namespace velmora
