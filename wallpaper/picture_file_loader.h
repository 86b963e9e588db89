// How the change cycle turns a picture file into a bitmap: the program's reader by extension, or a
// test's stand-in.
#pragma once

#include <functional>
#include <string>

#include "imaging/bitmap32.h"
#include "imaging/picture_reader.h"
#include "platform/files.h"

namespace velmora {

// Loads the picture file at `path` by its extension into `bitmap` (which takes the picture's
// pixels); `progress`, when not empty, hears 0..100 while the file is read. With `drawSize` the
// pixels may be decoded smaller (see TPicture::DrawSize). Returns the picture's full size, or
// 0 x 0 when that is the bitmap's. Throws on an unknown extension, a file that can't be read or
// data the reader rejects.
using PictureLoader =
    std::function<PictureSize(const std::string& path, TBitmap32& bitmap,
                              const ProgressFn& progress, const DrawSizeFn& drawSize)>;

// The program's loader: a TPicture read through `files` (which outlives the loader), taken by the
// bitmap and released at once.
PictureLoader LoadPictureFile(FileSystem& files);

}  // namespace velmora
