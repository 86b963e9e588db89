// How the change cycle turns a picture file into a bitmap: the program's reader by extension, or a
// test's stand-in.
#pragma once

#include <functional>
#include <string>

#include "imaging/bitmap32.h"
#include "imaging/picture_reader.h"
#include "platform/files.h"

namespace velmora {

// Loads the picture file at `path` by its extension into `bitmap` (which takes the picture's size
// and pixels); `progress`, when not empty, hears 0..100 while the file is read. Throws on an
// unknown extension, a file that can't be read or data the reader rejects.
using PictureLoader =
    std::function<void(const std::string& path, TBitmap32& bitmap, const ProgressFn& progress)>;

// The program's loader: a TPicture read through `files` (which outlives the loader), taken by the
// bitmap and released at once.
PictureLoader LoadPictureFile(FileSystem& files);

}  // namespace velmora
