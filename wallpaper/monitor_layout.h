// Where each monitor's picture goes in a wallpaper that covers every monitor. Such a wallpaper is
// one bitmap the size of the virtual screen, applied tiled: the desktop lays its tiles from the
// primary monitor's top-left corner, so a monitor left of or above the primary finds its part at
// the far end of the bitmap (it wraps around).
#pragma once

#include <vector>

#include "imaging/bitmap32.h"
#include "platform/desktop.h"

namespace velmora {

struct MonitorLayout {
  std::vector<MonitorRect> monitors;  // the primary first, then left to right (top to bottom)
  MonitorRect bounds;                 // the virtual screen: every monitor's bounding rectangle
  int originX = 0, originY = 0;       // the primary's top-left corner
};

inline int AreaWidth(const MonitorRect& r) { return r.right - r.left; }
inline int AreaHeight(const MonitorRect& r) { return r.bottom - r.top; }
// Square counts as landscape.
inline bool IsPortrait(int width, int height) { return height > width; }

// The monitors as the system lists them, put in order; empty rectangles are dropped, and without
// a flagged primary the first is taken as it.
MonitorLayout ArrangeMonitors(std::vector<MonitorRect> monitors);

// Copies `picture`, which covers `area` of the virtual screen, into `wallpaper` (the virtual
// screen's size) where the tiles show it, wrapping at the wallpaper's edges.
void PlaceWrapped(const TBitmap32& picture, const MonitorRect& area, const MonitorLayout& layout,
                  TBitmap32& wallpaper);

// Copies `from` into `to` with its top-left corner at (x, y), clipped to `to`.
void CopyClipped(const TBitmap32& from, TBitmap32& to, int x, int y);

}  // namespace velmora
