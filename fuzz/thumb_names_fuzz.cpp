// A collection's thumbnail name file beside an image file of four cells, two to a row.
#include <cstdint>

#include "fuzz/thumb_cache_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora::fuzz;
  static const std::string images = SmallImageFile(4, 2);
  return FuzzThumbCache({std::string(reinterpret_cast<const char*>(data), size), images});
}
