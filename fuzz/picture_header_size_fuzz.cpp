#include <cstddef>
#include <cstdint>

#include "imaging/picture_header_size.h"

// Every family the header reader knows: an answer or nothing, never a crash or an exception.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velmora::PictureFamily;
  for (PictureFamily family : {PictureFamily::Jpeg, PictureFamily::Png, PictureFamily::Gif,
                               PictureFamily::Bitmap, PictureFamily::Tiff}) {
    velmora::MemoryByteSource source({data, size});
    (void)velmora::ReadHeaderSize(source, family);
  }
  return 0;
}
