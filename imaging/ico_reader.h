// Windows icons (ico, and cursors): of the images in the file, the largest, and of those the
// deepest. An image is a DIB with its AND mask (see IconDibReader) or a PNG file.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& IcoReader();

}  // namespace velmora
