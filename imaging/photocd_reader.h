// Kodak Photo CD image pacs (pcd): the Base image of 768 x 512, PhotoYCC turned into RGB, turned
// upright by the orientation the file stores.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& PhotoCdReader();

}  // namespace velmora
