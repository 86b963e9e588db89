// The Exif orientation of photographs: which way up the stored pixels are meant to be shown,
// read from the file's own bytes before a codec decodes it (the codecs leave the pixels as
// stored), and the turn or mirror that puts them upright afterwards.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/picture_reader.h"
#include "platform/files.h"

namespace velmora {

// The Exif and TIFF orientation values 1..8; anything else counts as 1, upright.
inline constexpr int kUpright = 1;

// The orientation in the IFD0 of a TIFF structure that starts at `base` and ends at `end` (the
// whole file for a TIFF, the Exif block of a JPEG). Never throws for a malformed structure: it
// is upright then.
int TiffOrientation(ByteSource& source, std::uint64_t base, std::uint64_t end);
int TiffOrientation(std::span<const std::uint8_t> data);
// The orientation in a JPEG's Exif APP1 segment, looked for among the segments before the first
// scan; upright without one.
int JpegOrientation(std::span<const std::uint8_t> data);

// Orientations 5 to 8 turn the picture a quarter: its sides swap.
constexpr bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
constexpr PictureSize UprightSize(PictureSize stored, int orientation) {
  return SwapsSides(orientation) ? PictureSize{stored.height, stored.width} : stored;
}

// The draw size of the stored pixels, given the draw size of the upright picture.
DrawSizeFn StoredDrawSize(const DrawSizeFn& upright, int orientation);

// Turns and mirrors the decoded pixels (and fullSize) upright.
void MakeUpright(DecodedPicture& picture, int orientation);

}  // namespace velmora
