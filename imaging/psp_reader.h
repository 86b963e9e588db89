// Paint Shop Pro pictures (psp), file format versions 3 (application 5) onwards: the composite
// image that versions 4 and later keep in their composite bank, else the visible raster layers
// composed in order (normal blending, layer opacity and transparency masks). 1, 4 and 8 bits
// with palette or grey, 24 and 48 bits; uncompressed, run-length and LZ77 (zlib) channels.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& PspReader();

}  // namespace velmora
