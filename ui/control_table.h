// A window's controls as a table that mirrors its layout: class, id, text, style and a
// rectangle at 96 DPI relative to an area of the window. The window computes its areas (the
// docked regions of its layout) and places the controls from the table at every size and DPI.
#pragma once

#include <windows.h>

#include <functional>
#include <span>

namespace velmora {

struct ControlSpec {
  const char* className;
  int id;
  const char* text;
  DWORD style;  // WS_CHILD and WS_VISIBLE are added
  // At 96 DPI, relative to the area's top-left corner. A width or height of 0 reaches to the
  // area's right or bottom edge.
  int x, y, width, height;
  int area = 0;  // the window's own numbering of its areas
  int font = 0;  // index into the fonts the window hands to SetControlFonts
  int tag = 0;   // free for the window (the main window keeps a button's picture here)
  DWORD exStyle = 0;
};

// Creates the controls in table order, which is also the tab order. Throws PlatformError.
void CreateControls(HWND parent, std::span<const ControlSpec> table);

// The control's rectangle in the parent's client coordinates, for an area given in them.
RECT ControlRect(const ControlSpec& spec, const RECT& area, UINT dpi);

// Moves every control of the table to its place; `areaRect` returns an area's rectangle in
// client coordinates. A control whose caption does not fit at this DPI and font grows into the
// free space of its room (`roomRect`, by default the area's rectangle or, for an empty one, the
// client area): to the right, by moving the controls right of it along, then to the left. The
// fonts must be set before.
void PlaceControls(HWND parent, std::span<const ControlSpec> table,
                   const std::function<RECT(int area)>& areaRect, UINT dpi,
                   const std::function<RECT(int area)>& roomRect = nullptr);

// How much wider the control would have to be for its caption to show whole in its font (with
// a command button's smallest picture gap when `smallestGap`); 0 when it fits, or when the
// control has no caption to fit (no text, an edit's or list's content, a label that shortens its
// text by design).
int CaptionShortfall(HWND control, UINT dpi, bool smallestGap = true);
// The same for the control at another size (client pixels).
int CaptionShortfall(HWND control, SIZE size, UINT dpi, bool smallestGap);

void SetControlFonts(HWND parent, std::span<const ControlSpec> table, std::span<const HFONT> fonts);

const ControlSpec* FindControl(std::span<const ControlSpec> table, int id);

}  // namespace velmora
