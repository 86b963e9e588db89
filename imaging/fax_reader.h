// Fax pictures (fax): TIFF files of bilevel pages, CCITT group 3 or 4 coded, read through the
// platform's TIFF codec (the first page). Fax files that are not TIFF raise PictureError.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& FaxReader();

}  // namespace velmora
