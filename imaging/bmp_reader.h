// Windows bitmaps (bmp, dib, rle): OS/2 1.x and 2.x headers, the 40-byte header and its V2 to V5
// successors; 1, 2, 4, 8, 16, 24 and 32 bits per pixel; RLE4, RLE8 and bit fields; rows
// bottom-up or top-down. A file starts with the 14-byte file header or directly with the info
// header (a packed DIB). A 32-bit bitmap keeps its fourth bytes as alpha (alphaFromSource).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/picture_reader.h"

namespace velmora {

const PictureReader& BmpReader();

// An icon's image stored as a packed DIB whose header height counts the colour rows and the
// 1-bit AND mask rows that follow them. The mask is applied as alpha to images of fewer than 32
// bits, and to 32-bit ones whose fourth bytes are all 0; a missing mask leaves them opaque.
const PictureReader& IconDibReader();

// A Windows bitmap decoded a band of rows at a time, for a caller that needs some rows of a large
// file and must not hold the whole picture. Band b holds rows b * bandRows onwards, top-down.
// `plan` is given the picture's width and height once the headers are read and returns which
// bands to decode (wanted[b]); a band that would run past the bottom is never decoded. `take`
// gets each of them once, as its bandRows rows of width * 4 bytes, top-down, the pixels Read
// gives them; the bands come in the order of the file's rows. The file's faults throw PictureError
// as Read's do, and the source's PlatformError passes through.
using BmpBandPlan = std::function<std::vector<bool>(std::uint32_t width, std::uint32_t height)>;
using BmpBandFn = std::function<void(std::uint32_t band, const std::uint8_t* bgra)>;
void ReadBmpBands(ByteSource& source, std::uint32_t bandRows, const BmpBandPlan& plan,
                  const BmpBandFn& take);

}  // namespace velmora
