// Dr. Halo pictures (cut): run-length encoded 8-bit indices whose colours live in a palette file
// of the same name (.pal) beside the picture; without one the picture shows in grey.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/picture_reader.h"

namespace velmora {

// The palette file is the reader's side file (PictureInput::side), empty when there is none. A
// palette file that is not a Dr. Halo palette counts as none: the picture itself is still good.
const PictureReader& HaloCutReader();

// The reader given the picture's bytes and the palette file's.
DecodedPicture DecodeHaloCut(std::span<const std::uint8_t> cut,
                             std::span<const std::uint8_t> palette, const ProgressFn& progress);

}  // namespace velmora
