// ZSoft Paintbrush pictures (pcx, pcc, and Word screen captures scr): 1 to 8 bits per pixel in
// one to four planes with the header's or the trailing palette, and 24/32-bit colour in planes.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& PcxReader();

}  // namespace velmora
