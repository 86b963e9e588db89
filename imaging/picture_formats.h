// The registered picture formats: which reader a file's extension selects, and the filter of the
// open-picture dialog built from them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // Read on Windows only where the imaging component has a decoder for them.
  Webp,
  Heif,
  Avif,
};

// What a format's reader is handed besides the file, and how its pictures are kept.
struct ReaderNeeds {
  // The picture keeps the file's bytes and is drawn again from them at each size.
  bool keepsFile = false;
  // The extension of a file of the same name beside the picture that the reader takes too.
  const char* sideFile = nullptr;
  // A 32-bit picture keeps its fourth bytes instead of being laid over black.
  bool keepsFourthBytes = false;
};

struct PictureFormat {
  const char* extension;  // lower case, no dot
  const char* description;
  PictureFamily family;
  bool needsSystemDecoder = false;  // offered only where the system's decoders read it
  ReaderNeeds needs{};
};

// All 46, in registration order; an extension may stand twice.
std::span<const PictureFormat> PictureFormats();

// WebP, HEIF and AVIF: registered after the 46, each offered only where the system's picture
// decoders read its extension.
std::span<const PictureFormat> SystemDecodedFormats();

// True when `path` names a format of SystemDecodedFormats whose extension is not among
// `decoders` (PictureDecoderExtensions): the system cannot read it, though the file may be fine.
bool DecoderMissing(std::string_view path, const std::vector<std::string>& decoders);

// The format for a file name or path: its extension (after the name's last dot) compared without
// regard to case with the table from the last entry to the first, then with SystemDecodedFormats.
// Throws PictureError "Unknown picture file extension (.ext)" when none matches, also for a name
// without a dot.
const PictureFormat& PictureFormatForFile(std::string_view path);

// The reader of a family. Throws PictureError for a family this build cannot read yet.
const PictureReader& ReaderForFamily(PictureFamily family);

// "All (*.png;...;*.wmf)|*.png;...;*.wmf|Portable network graphic images (*.png)|*.png|...",
// from the last entry to the first.
std::string PictureFilterText();
// The same, with the formats of SystemDecodedFormats that `decoders` reads after the 46, in
// both the joined patterns and the entries.
std::string PictureFilterText(const std::vector<std::string>& decoders);

}  // namespace velmora
