// The inspect phase of the readers of the mainstream formats: what their own headers declare,
// read by us before any codec sees the file, so that both builds refuse the same pictures before
// a codec allocates for them: sizes against the limits, and data too short for the size it
// declares.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/picture_reader.h"

namespace velmora {

// The frame header's size, after checking that every component has its scan, that the
// entropy-coded data can hold the blocks it declares and that the file reaches its end marker.
PictureSize CheckJpegHeader(std::span<const std::uint8_t> data);

// The image header's size, after checking that the compressed data could fill it.
PictureSize CheckPngHeader(std::span<const std::uint8_t> data);

// Where the first frame of a GIF goes. The picture is the logical screen grown to hold the frame;
// a screen beyond the limits, or far larger than the frame's data could fill, is dropped and the
// picture is the frame alone.
struct GifLayout {
  PictureSize picture;
  std::uint32_t left = 0, top = 0;  // the frame's place in the picture
  PictureSize frame;
};
GifLayout CheckGifHeader(std::span<const std::uint8_t> data);

// The first directory's image width and length.
PictureSize CheckTiffHeader(std::span<const std::uint8_t> data);
PictureSize CheckTiffHeader(ByteSource& source);

// The formats the platform's codecs decode. AVIF has no container of its own before Windows 11:
// whichever decoder knows the ISO media file reads it.
enum class CodecFormat { Jpeg, Png, Gif, Tiff, Webp, Heif, Avif };

// What the codec readers' decode takes from their Inspect.
struct CodecPlan {
  DrawSizeFn drawSize;  // of the upright picture
  GifLayout gif;        // a GIF's first frame on its screen
};

// The codec readers' Inspect: the header check of the format (the file, or input.source for a
// TIFF that streams) and the Exif orientation of JPEG and TIFF. The size is the one the header
// declares (none for HEIF and AVIF, whose size only the codec finds); each reader then asks its
// codec for the exact size it decodes and how it claims the pixels.
PictureLayout InspectCodec(CodecFormat format, const PictureInput& input,
                           const DrawSizeFn& drawSize);

}  // namespace velmora
