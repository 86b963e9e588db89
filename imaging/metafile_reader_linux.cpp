/*
 * Fails each attempt to draw a metafile; measuring one still works.
 */
#include "imaging/metafile_reader.h"

namespace velmora {

void PlayMetafile(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t, std::uint8_t*) {
  throw PictureError("metafiles can only be shown on Windows");
}

}  // namespace velmora
