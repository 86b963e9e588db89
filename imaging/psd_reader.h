// Photoshop pictures (psd, pdd; also the large-document variant): the merged composite image
// that every file carries after its layers. Bitmap, greyscale, duotone (as grey), indexed, RGB,
// CMYK, multichannel (first channel as grey) and Lab; 1, 8 and 16 bits; raw and PackBits.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& PsdReader();

}  // namespace velmora
