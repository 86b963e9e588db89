// Truevision Targa pictures (tga, vda, icb, vst, win): colour-mapped, true-colour and grey, raw
// and run-length encoded, 8 to 32 bits, with attribute (alpha) bits and any origin corner.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& TargaReader();

}  // namespace velmora
