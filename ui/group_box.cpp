#include "ui/group_box.h"

#include <algorithm>

#include "ui/dpi_scale.h"
#include "ui/scoped_gdi.h"

namespace velmora {

void DrawGroupBox(HDC dc, const RECT& box, std::string_view caption, HFONT font, UINT dpi) {
  if (box.right <= box.left || box.bottom <= box.top) return;
  const ScopedSavedDc saved(dc);
  if (font) ::SelectObject(dc, font);
  const int length = static_cast<int>(caption.size());
  SIZE text{};
  ::GetTextExtentPoint32A(dc, caption.data(), length, &text);

  RECT frame{box.left, box.top + text.cy / 2, box.right, box.bottom};
  ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (length > 0) {
    const int pad = ScaleForDpi(3, dpi);
    const int width = std::max(0, std::min<int>(text.cx, box.right - box.left - 4 * pad));
    const int left = box.left + (box.right - box.left - width) / 2;
    RECT label{left - pad, box.top, left + width + pad, box.top + text.cy};
    ::FillRect(dc, &label, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(dc, caption.data(), length, &label,
                DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void PaintFillingPanel(HWND window, UINT edge) {
  const ScopedPaint paint(window);
  RECT r{};
  ::GetClientRect(window, &r);
  ::DrawEdge(paint.Dc(), &r, edge, BF_RECT);
}

}  // namespace velmora
