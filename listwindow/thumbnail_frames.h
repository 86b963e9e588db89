// The sunken double frame that the wallpaper list draws around every thumbnail before the list
// view draws the entry itself: a dark 1-pixel ring and a tight sunken frame right around the
// thumbnail box, and a wide sunken frame around the box and its caption.
#pragma once

#include <array>
#include <optional>

#include "imaging/resample.h"

namespace velmora {

struct FramePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const FramePoint&, const FramePoint&) = default;
};

// Each polyline: a move to the first point, lines to the next two in the shadow colour, then on
// in the highlight colour to the last two. Lines leave out their end points; the ring's
// rectangle leaves out its right and bottom edges.
struct ThumbnailFrames {
  TRect ring;                       // 1-pixel frame inside, button shadow
  std::array<FramePoint, 5> wide;   // around the box and the caption
  std::array<FramePoint, 5> tight;  // right around the box
};

inline constexpr int kThumbnailWidth = 72, kThumbnailHeight = 54;

// The frames of an entry whose thumbnail box (imageWidth by imageHeight) has its top-left corner
// at (left, top), less originY (0 for client coordinates), in a list listHeight pixels high; none
// for an entry far above or below the visible area. The frame's distances from the box (not the
// 1-pixel rings that hug it) grow with the DPI, as the layout.
std::optional<ThumbnailFrames> ThumbnailFramesAt(int left, int top, int originY, int listHeight,
                                                 int imageWidth, int imageHeight, int dpi = 96);

}  // namespace velmora
