// Fonts of the windows, made for one DPI; a window makes them again when its DPI changes.
#pragma once

#include <windows.h>

#include "platform/win32/scoped_handle.h"

namespace velmora {

// A font of the given face whose characters are `pixelHeight` pixels high at 96 DPI.
ScopedFont MakeFont(const char* face, int pixelHeight, bool bold, UINT dpi);

// The system's message font, for controls the layout gives no font.
ScopedFont MakeMessageFont(UINT dpi);

}  // namespace velmora
