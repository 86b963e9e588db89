/*
 * Works out, from an entry's box and the DPI, the outlines to draw around it, or nothing when the
 * box lies too far outside the list.
 */
#include "listwindow/thumbnail_frames.h"

namespace velmora {

namespace {

// Rounds to the nearest pixel, halves up: 7 at 144 DPI is 10.5 and gives 11.
int Scaled(int pixels96, int dpi) { return (pixels96 * dpi + 48) / 96; }

}  // namespace

std::optional<ThumbnailFrames> ThumbnailFramesAt(int left, int top, int originY, int listHeight,
                                                 int imageWidth, int imageHeight, int dpi) {
  const int x0 = left, y0 = top - originY;
  const int margin = Scaled(100, dpi);
  if (y0 < -margin || y0 > listHeight + margin) return std::nullopt;
  const int iw = imageWidth, ih = imageHeight;
  const int out = Scaled(8, dpi), outRight = Scaled(7, dpi), below = Scaled(21, dpi);
  ThumbnailFrames f;
  // The ring lies one pixel outside the tight frame.
  f.ring = {x0 - 2, y0 - 2, x0 + iw + 2, y0 + ih + 2};
  f.wide = {{{x0 - out, y0 + ih + below},
             {x0 - out, y0 - out},
             {x0 + iw + outRight, y0 - out},
             {x0 + iw + outRight, y0 + ih + below},
             {x0 - out, y0 + ih + below}}};
  f.tight = {{{x0 - 1, y0 + ih},
              {x0 - 1, y0 - 1},
              {x0 + iw, y0 - 1},
              {x0 + iw, y0 + ih},
              {x0 - 1, y0 + ih}}};
  return f;
}

}  // namespace velmora
