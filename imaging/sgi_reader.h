// SGI image files (sgi, rgb, rgba, bw): verbatim or run-length encoded, 1 or 2 bytes per
// channel, grey, grey with alpha, RGB or RGBA.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& SgiReader();

}  // namespace velmora
