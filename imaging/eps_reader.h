// Encapsulated PostScript (eps): the preview picture a binary EPS header points to, a TIFF
// preview through the TIFF codec, a Windows metafile preview through the metafile reader; else
// the hex preview of the interchange form ("%%BeginPreview:") in the PostScript text. The
// PostScript itself is not rendered, so a file without any preview raises PictureError.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& EpsReader();

}  // namespace velmora
