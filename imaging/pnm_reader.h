// Portable bitmap, grey map and pixel map pictures (pbm, pgm, ppm): P1 to P6, plain and raw,
// with comments in the header and maximum values up to 65535.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& PnmReader();

}  // namespace velmora
