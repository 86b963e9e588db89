#include "ui/control_table.h"

#include <algorithm>

#include "base/error.h"
#include "ui/dpi_scale.h"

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

void PlaceControls(HWND parent, std::span<const ControlSpec> table,
                   const std::function<RECT(int area)>& areaRect, UINT dpi) {
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(table.size()));
  for (const ControlSpec& spec : table) {
    HWND control = ::GetDlgItem(parent, spec.id);
    if (!control) continue;
    const RECT r = ControlRect(spec, areaRect(spec.area), dpi);
    // No copied bits: a moved control draws itself anew instead of showing its old pixels.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    if (batch)
      batch = ::DeferWindowPos(batch, control, nullptr, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, flags);
    else
      ::SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  }
  if (batch) ::EndDeferWindowPos(batch);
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
