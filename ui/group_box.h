// Group boxes and panels are drawn by their window (no child control, so the controls inside
// stay the window's own children).
#pragma once

#include <windows.h>

#include <string_view>

namespace velmora {

// An etched frame with the caption centred in its top edge.
void DrawGroupBox(HDC dc, const RECT& box, std::string_view caption, HFONT font, UINT dpi);

// Answers WM_PAINT for a window that a panel fills: its client area's edge (DrawEdge flags).
void PaintFillingPanel(HWND window, UINT edge);

}  // namespace velmora
