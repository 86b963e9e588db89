#include "imaging/picture_reader.h"

namespace velmora {

std::uint64_t CheckPictureSize(std::uint64_t width, std::uint64_t height) {
  if (width < 1 || height < 1)
    throw PictureError("picture has no pixels (" + std::to_string(width) + " x " +
                       std::to_string(height) + ")");
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    throw PictureError("picture side over " + std::to_string(kMaxPictureSide) + " pixels (" +
                       std::to_string(width) + " x " + std::to_string(height) + ")");
  const std::uint64_t pixels = width * height;  // both <= 65535: no overflow
  if (pixels > kMaxPicturePixels)
    throw PictureError("picture over " + std::to_string(kMaxPicturePixels) + " pixels (" +
                       std::to_string(width) + " x " + std::to_string(height) + ")");
  return pixels;
}

}  // namespace velmora
