#include <algorithm>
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
  // The rest of the input once, then doubled by copies: the same bytes as filling them one by one.
  std::uint8_t* base = pac.data() + 0x30000;
  const std::size_t baseBytes = pac.size() - 0x30000;
  std::size_t filled = std::min(size - 1, baseBytes);
  std::memcpy(base, data + 1, filled);
  while (filled < baseBytes) {
    const std::size_t n = std::min(filled, baseBytes - filled);
    std::memcpy(base + filled, base, n);
    filled += n;
  }
  return FuzzPictureReader(velmora::PhotoCdReader(), pac.data(), pac.size());
}
