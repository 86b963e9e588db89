// The registered picture formats: which reader a file's extension selects, and the filter of the
// open-picture dialog built from them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "imaging/picture_reader.h"

namespace velmora {

enum class PictureFamily {
  Metafile,
  Icon,
  Bitmap,
  Gif,
  Jpeg,
  Targa,
  Tiff,
  Fax,
  Eps,
  Pcx,
  Rla,
  Sgi,
  Photoshop,
  Pnm,
  Autodesk,
  PhotoCd,
  HaloCut,
  PaintShopPro,
  Png,
};

struct PictureFormat {
  const char* extension;  // lower case, no dot
  const char* description;
  PictureFamily family;
};

// All 46, in registration order; an extension may stand twice.
std::span<const PictureFormat> PictureFormats();

// The format for a file name or path: its extension (after the name's last dot) compared without
// regard to case with the table from the last entry to the first. Throws PictureError
// "Unknown picture file extension (.ext)" when none matches, also for a name without a dot.
const PictureFormat& PictureFormatForFile(std::string_view path);

// The reader of a family. Throws PictureError for a family this build cannot read yet.
const PictureReader& ReaderForFamily(PictureFamily family);

// "All (*.png;...;*.wmf)|*.png;...;*.wmf|Portable network graphic images (*.png)|*.png|...",
// from the last entry to the first.
std::string PictureFilterText();

}  // namespace velmora
