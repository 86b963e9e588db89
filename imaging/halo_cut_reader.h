// Dr. Halo pictures (cut): run-length encoded 8-bit indices whose colours live in a palette file
// of the same name (.pal) beside the picture; without one the picture shows in grey.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/picture_reader.h"

namespace velmora {

// `palette` holds the bytes of the .pal file, empty when there is none. A palette file that is
// not a Dr. Halo palette counts as none: the picture itself is still good.
DecodedPicture DecodeHaloCut(std::span<const std::uint8_t> cut,
                             std::span<const std::uint8_t> palette, const ProgressFn& progress);

// Reads the picture without a palette.
const PictureReader& HaloCutReader();

}  // namespace velmora
