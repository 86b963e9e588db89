// Windows bitmaps (bmp, dib, rle): OS/2 1.x and 2.x headers, the 40-byte header and its V2 to V5
// successors; 1, 2, 4, 8, 16, 24 and 32 bits per pixel; RLE4, RLE8 and bit fields; rows
// bottom-up or top-down. A file starts with the 14-byte file header or directly with the info
// header (a packed DIB). A 32-bit bitmap keeps its fourth bytes as alpha (alphaFromSource).
#pragma once

#include <cstddef>

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& BmpReader();

// An icon's image stored as a packed DIB whose header height counts the colour rows and the
// 1-bit AND mask rows that follow them. The mask is applied as alpha to images of fewer than 32
// bits, and to 32-bit ones whose fourth bytes are all 0; a missing mask leaves them opaque.
DecodedPicture ReadIconDib(std::span<const std::uint8_t> dib, const ProgressFn& progress);

}  // namespace velmora
