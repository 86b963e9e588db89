/*
 * Turns a stock BS_GROUPBOX button into a self-painted frame by subclassing it and cutting its
 * window region down to the frame band. CreateGroupBox makes the control with no size, so
 * PlaceGroupBox has to follow before anything shows. The region depends on the client size and on
 * the height of the control's font, so both a move and a new font run Shape again. Painting goes
 * from GroupBoxProc to DrawGroupBox, which gets everything it needs as arguments and keeps no
 * state.
 */
#include "ui/group_box.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "base/error.h"
#include "platform/win32/scoped_handle.h"
#include "ui/dpi_scale.h"
#include "ui/scoped_gdi.h"

namespace velmora {

void DrawGroupBox(HDC dc, const RECT& box, std::string_view caption, HFONT font, UINT dpi) {
  if (box.right <= box.left || box.bottom <= box.top) return;
  // Puts the caller's font, background mode and text colour back when the function returns.
  const ScopedSavedDc saved(dc);
  if (font) ::SelectObject(dc, font);
  const int length = static_cast<int>(caption.size());
  SIZE text{};
  ::GetTextExtentPoint32A(dc, caption.data(), length, &text);

  // The top edge runs through the middle of the caption: with box.top 10 and text 14 high, the
  // frame starts at 17 while the caption covers 10 to 24.
  RECT frame{box.left, box.top + text.cy / 2, box.right, box.bottom};
  ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (length > 0) {
    const int pad = ScaleForDpi(3, dpi);
    // Leaves two pads free at each side, and never goes below 0 in a tiny box. At 96 DPI the pad
    // is 3, so in a box from 0 to 100 a caption 120 wide is cut to 88, left becomes 6 and the
    // label spans 3 to 97; DT_END_ELLIPSIS shortens the text to that.
    const int width = std::max(0, std::min<int>(text.cx, box.right - box.left - 4 * pad));
    const int left = box.left + (box.right - box.left - width) / 2;
    // Filling this rectangle breaks the etched line behind the caption, so it must come after
    // DrawEdge and before the text.
    RECT label{left - pad, box.top, left + width + pad, box.top + text.cy};
    ::FillRect(dc, &label, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(dc, caption.data(), length, &label,
                DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

namespace {

constexpr UINT_PTR kGroupSubclass = 1;

int CaptionHeight(HWND box) {
  const ScopedWindowDc dc(box);
  if (!dc.Dc()) return 0;
  // A DC from GetDC does not carry the control's font, so it is selected before measuring.
  const ScopedSelection font(dc.Dc(),
                             reinterpret_cast<HGDIOBJ>(::SendMessageA(box, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc.Dc(), &metrics);
  return metrics.tmHeight;
}

// The frame band: the caption's strip at the top and the etched edges.
void Shape(HWND box) {
  RECT r{};
  ::GetClientRect(box, &r);
  const int edge = 2;
  ScopedRegion band(::CreateRectRgn(0, 0, r.right, r.bottom));
  if (!band.Valid()) return;
  const int top = std::min<int>(CaptionHeight(box), r.bottom);
  // A box too small to have an inside keeps its whole rectangle as region. Otherwise, with a
  // client area of 200 by 100 and a caption 13 high, the hole runs from (2, 13) to (198, 98).
  if (r.right > 2 * edge && r.bottom - edge > top) {
    const ScopedRegion inner(::CreateRectRgn(edge, top, r.right - edge, r.bottom - edge));
    if (inner.Valid()) ::CombineRgn(band.Get(), band.Get(), inner.Get(), RGN_DIFF);
  }
  if (::SetWindowRgn(box, band.Get(), TRUE)) band.Release();  // the system owns it now
}

LRESULT CALLBACK GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r{};
      ::GetClientRect(box, &r);
      ::FillRect(reinterpret_cast<HDC>(wParam), &r, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT: {
      const ScopedPaint paint(box);
      RECT r{};
      ::GetClientRect(box, &r);
      // One extra character makes room for the terminator that GetWindowTextA writes; the resize
      // to the copied length drops it again.
      std::string caption(static_cast<std::size_t>(::GetWindowTextLengthA(box)) + 1, '\0');
      caption.resize(static_cast<std::size_t>(
          ::GetWindowTextA(box, caption.data(), static_cast<int>(caption.size()))));
      DrawGroupBox(paint.Dc(), r, caption,
                   reinterpret_cast<HFONT>(::SendMessageA(box, WM_GETFONT, 0, 0)),
                   ::GetDpiForWindow(box));
      return 0;
    }
    case WM_SETFONT:
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_UPDATEUISTATE: {
      // The default handling comes first because it stores the new font, which Shape then reads
      // back through WM_GETFONT.
      const LRESULT result = ::DefSubclassProc(box, message, wParam, lParam);
      if (message == WM_SETFONT) Shape(box);
      ::InvalidateRect(box, nullptr, TRUE);
      return result;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(box, GroupBoxProc, kGroupSubclass);
      break;
  }
  return ::DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

HWND CreateGroupBox(HWND parent, int id, const char* caption, HFONT font) {
  HWND box = ::CreateWindowExA(
      0, WC_BUTTONA, caption, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, 0, 0,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (!box) throw PlatformError("CreateWindowExA (group box)", ::GetLastError());
  ::SetWindowSubclass(box, GroupBoxProc, kGroupSubclass, 0);
  // Under the controls it frames, and clipped by them: a redraw of every child (a resize) must
  // not let the frame's background cover them where the window region is not honoured.
  ::SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Sent after the subclass is installed, so that GroupBoxProc sees it.
  if (font) ::SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return box;
}

void PlaceGroupBox(HWND box, const RECT& rect) {
  ::SetWindowPos(box, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // The window region does not follow the window's size, so it is cut again once the new size is
  // set.
  Shape(box);
  ::InvalidateRect(box, nullptr, TRUE);
}

void PaintFillingPanel(HWND window, UINT edge) {
  const ScopedPaint paint(window);
  RECT r{};
  ::GetClientRect(window, &r);
  ::DrawEdge(paint.Dc(), &r, edge, BF_RECT);
}

}  // namespace velmora
