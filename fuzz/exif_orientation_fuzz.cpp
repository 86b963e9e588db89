#include <cstddef>
#include <cstdint>

#include "imaging/exif_orientation.h"

// The bytes as a JPEG and as a TIFF: any answer must be 1..8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int jpeg = velmora::JpegOrientation({data, size});
  const int tiff = velmora::TiffOrientation({data, size});
  if (jpeg < 1 || jpeg > 8 || tiff < 1 || tiff > 8) __builtin_trap();
  return 0;
}
