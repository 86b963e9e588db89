// Windows metafiles (wmf, with or without the placeable header) and enhanced metafiles (emf).
// Their size is read here on every system; drawing them takes GDI, so on other systems every
// render raises PictureError.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/picture_reader.h"

namespace velmora {

// Renders the metafile at its own size (see MeasureMetafile). Reads wmf and emf alike.
const PictureReader& MetafileReader();

struct MetafileSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size in pixels at 96 dpi: the placeable header's bounds over its units per inch; the
// frame of an enhanced metafile at its reference device's resolution; else the window extent a
// plain metafile sets, the longer side brought down to 2048. Throws PictureError when the data
// is no metafile or tells no size.
MetafileSize MeasureMetafile(std::span<const std::uint8_t> data);

// Plays the metafile stretched straight into width x height, on white (the thumbnails' scaled
// draw). Sizes are checked against the picture limits.
DecodedPicture RenderMetafile(std::span<const std::uint8_t> data, std::uint32_t width,
                              std::uint32_t height);

bool IsEnhancedMetafile(std::span<const std::uint8_t> data);

// Where a 16-bit metafile draws, in its logical units: the placeable header's bounds, else the
// window origin and extent its records set; and the offset of its own header. Throws
// PictureError when the data is no such metafile or tells no size.
struct MetafileWindow {
  std::int32_t left = 0, top = 0, width = 0, height = 0;  // width, height may be negative
  std::uint32_t unitsPerInch = 0;                         // 0 without a placeable header
  std::size_t headerAt = 0;
};
MetafileWindow WmfWindow(std::span<const std::uint8_t> data);

// The system's part of RenderMetafile: GDI on Windows, an error elsewhere. Writes width x height
// opaque pixels into `bgra`. The data has been checked to be a metafile and the size to be
// within the limits.
void PlayMetafile(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* bgra);

}  // namespace velmora
