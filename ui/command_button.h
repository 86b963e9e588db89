// The program's push buttons: owner-drawn (BS_OWNERDRAW), a small picture of their own beside
// the caption, a face colour that the hover highlight can change.
#pragma once

#include <windows.h>

namespace velmora {

enum class ButtonGlyph {
  None,
  Plus,
  Minus,
  Cross,
  Pencil,
  Folder,
  Magnifier,
  Check,
  Trash,
  Gear,
  Info,
  Power,
  Insert,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  Refresh,
};

// The face of the button under the mouse: light green.
inline constexpr COLORREF kHoverFace = RGB(0xC0, 0xFF, 0xC0);

struct ButtonLook {
  HFONT font = nullptr;
  ButtonGlyph glyph = ButtonGlyph::None;
  COLORREF face = CLR_INVALID;  // CLR_INVALID: the system's button face
};

// Paints the button of a WM_DRAWITEM: face, edge (sunken while pressed), picture, caption and
// the focus rectangle. Where the caption is short of room, the gap beside the picture shrinks.
void DrawCommandButton(const DRAWITEMSTRUCT& item, const ButtonLook& look, UINT dpi);

// The width a command button needs beside its caption's text: edges and picture, with the
// picture's usual gap or with the smallest one it shrinks to.
int CommandButtonChrome(UINT dpi, bool smallestGap);

// Enter on a focused command button clicks it, as Space does; the dialog manager would send the
// default id instead, since an owner-drawn button is no push button to it. True when taken.
bool ClickFocusedButtonOnEnter(const MSG& message);

// The picture alone, fitted into `box`.
void DrawButtonGlyph(HDC dc, ButtonGlyph glyph, const RECT& box, bool enabled);

}  // namespace velmora
