#include "fuzz/reader_fuzz.h"
#include "imaging/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPictureReader(velmora::BmpReader(), data, size);
  // The band decode the thumbnail cache load uses, every whole band of 54 rows.
  velmora::MemoryByteSource source({data, size});
  try {
    velmora::ReadBmpBands(
        source, 54,
        [](std::uint32_t, std::uint32_t height) { return std::vector<bool>(height / 54, true); },
        [](std::uint32_t, const std::uint8_t*) {});
  } catch (const velmora::PictureError&) {
  }
  return 0;
}
