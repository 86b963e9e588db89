// Alias/Wavefront pictures (rla, rpf): the colour channels (grey or RGB) and the first matte
// channel as alpha, 1 to 16 bits per sample, run-length coded scan lines stored bottom-up.
// Auxiliary channels (depth and the like) are skipped.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& RlaReader();

}  // namespace velmora
