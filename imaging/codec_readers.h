// Readers of the mainstream formats through the platform's codecs: libjpeg-turbo, libpng, giflib
// and libtiff on Linux (codec_readers_linux.cpp), the Windows Imaging Component on Windows
// (codec_readers_win32.cpp). Bytes in, pixels out; nothing is read from files.
#pragma once

#include "imaging/picture_reader.h"

namespace velmora {

// JPEG and JFIF, baseline and progressive, grey, YCbCr and CMYK.
const PictureReader& JpegReader();
// PNG of every colour type and depth; transparency as alpha.
const PictureReader& PngReader();
// The first frame of a GIF on its logical screen; transparent pixels get alpha 0.
const PictureReader& GifReader();
// The first image of a TIFF file.
const PictureReader& TiffReader();

}  // namespace velmora
