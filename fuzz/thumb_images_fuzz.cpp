// A collection's thumbnail image file beside a fixed name file: paths of the collection in
// another order and case, a path it does not hold, a duplicate line.
#include <cstdint>

#include "fuzz/thumb_cache_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora;
  using namespace velmora::fuzz;
  static const std::string names =
      JoinLines({"C:\\p\\d.jpg", "C:\\p\\A.JPG", "C:\\p\\b.jpg", "C:\\p\\gone.jpg",
                 "C:\\p\\\xC9T\xC9.JPG", "C:\\p\\d.jpg", "C:\\p\\c.jpg"});
  return FuzzThumbCache({names, std::string(reinterpret_cast<const char*>(data), size)});
}
