// A picture's size from the first bytes of its file, without decoding it: what a choice by
// orientation needs for many files at once. Covers the formats whose header gives the size in a
// few reads (JPEG, PNG, GIF, TIFF, BMP); the others, and files that are not what their extension
// says, give nothing.
#pragma once

#include <optional>
#include <string>

#include "imaging/picture_formats.h"
#include "imaging/picture_reader.h"
#include "platform/files.h"

namespace velmora {

// Never throws for bad data: a header that does not read gives nullopt.
std::optional<PictureSize> ReadHeaderSize(ByteSource& source, PictureFamily family);

// The file's size by its extension's format; nullopt for an unknown extension, a file that
// cannot be opened or a header that does not read.
std::optional<PictureSize> PictureFileHeaderSize(FileSystem& files, const std::string& path);

}  // namespace velmora
