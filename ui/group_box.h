// Group boxes are real BS_GROUPBOX controls whose window text is the caption, so that screen
// readers and UI automation read it; they paint an etched frame with the caption centred in the
// top edge. Their window region is the frame band only, so the parent paints and receives the
// mouse inside them, and the controls inside stay the window's own children.
#pragma once

#include <windows.h>

#include <string_view>

namespace velmora {

// An etched frame with the caption centred in its top edge.
void DrawGroupBox(HDC dc, const RECT& box, std::string_view caption, HFONT font, UINT dpi);

// A group box control at the bottom of the parent's z-order. Throws PlatformError.
HWND CreateGroupBox(HWND parent, int id, const char* caption, HFONT font);
// Moves the group box to `rect` (parent client coordinates) and reshapes its region.
void PlaceGroupBox(HWND box, const RECT& rect);

// Answers WM_PAINT for a window that a panel fills: its client area's edge (DrawEdge flags).
void PaintFillingPanel(HWND window, UINT edge);

}  // namespace velmora
