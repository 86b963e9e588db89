// Readers of the formats that Windows decodes only with an optional part of its imaging
// component (WebP is built into current versions, HEIF and AVIF come as media extensions).
// On Windows each goes through that decoder and fails where it is missing; on Linux WebP is
// read with libwebp and HEIF and AVIF are refused.
#pragma once

#include <span>

#include "imaging/picture_reader.h"

namespace velmora {

// What the file's own headers declare, checked before any codec sees it, in both builds.
// The canvas of a lossy, lossless or extended WebP; an animation is refused.
PictureSize CheckWebpHeader(std::span<const std::uint8_t> data);
// That the file is an ISO media file of a HEIF or AVIF brand (the size comes from the codec).
void CheckHeifHeader(std::span<const std::uint8_t> data);

const PictureReader& WebpReader();
const PictureReader& HeifReader();
const PictureReader& AvifReader();

}  // namespace velmora
