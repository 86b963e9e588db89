#include <cstring>
#include <vector>

#include "fuzz/reader_fuzz.h"
#include "imaging/photocd_reader.h"

// An image pac is never small, so besides the input as it is, the input also becomes a whole
// pac: its first byte the orientation, the rest repeated over the Base image.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPictureReader(velmora::PhotoCdReader(), data, size);
  if (size < 2) return 0;
  static std::vector<std::uint8_t> pac(0x30000 + 768 * 3 * 256);
  std::memcpy(pac.data() + 0x800, "PCD_IPI", 7);
  pac[0xE02] = data[0];
  for (std::size_t i = 0x30000, k = 0; i < pac.size(); ++i, k = k + 1 == size - 1 ? 0 : k + 1)
    pac[i] = data[1 + k];
  return FuzzPictureReader(velmora::PhotoCdReader(), pac.data(), pac.size());
}
