// Autodesk Animator pictures (cel, pic): the original Animator's 8-bit picture with its 6-bit
// palette, and the Animator Pro picture of chunks with an 8-bit palette.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& AutodeskReader();

}  // namespace velmora
