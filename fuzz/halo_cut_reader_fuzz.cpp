#include <algorithm>
#include <vector>

#include "fuzz/reader_fuzz.h"
#include "imaging/halo_cut_reader.h"

// The whole input as a picture without palette, then split by its first two bytes (the length
// of the picture part, little-endian) into a picture and its palette file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPictureReader(velmora::HaloCutReader(), data, size);
  if (size < 2) return 0;
  const std::size_t cutSize = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  try {
    velmora::DecodeHaloCut({data + 2, cutSize}, {data + 2 + cutSize, size - 2 - cutSize}, {});
  } catch (const velmora::PictureError&) {
  }
  return 0;
}
