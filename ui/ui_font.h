// Fonts of the windows, made for one DPI; a window makes them again when its DPI changes.
#pragma once

#include <windows.h>

#include "platform/win32/scoped_handle.h"

namespace velmora {

// A font of the given face whose characters are `pixelHeight` pixels high at 96 DPI. A face the
// system does not have is replaced by the system's message font face, at the same height.
ScopedFont MakeFont(const char* face, int pixelHeight, bool bold, UINT dpi);

// The system's message font, for controls the layout gives no font.
ScopedFont MakeMessageFont(UINT dpi);

// Whether the system has a font family of that name.
bool FontFaceInstalled(const char* face);

}  // namespace velmora
