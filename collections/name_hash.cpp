#include "collections/name_hash.h"

#include <cstdint>

namespace velmora {

std::string NameHash(const std::string& name) {
  std::uint32_t n = 0;
  std::uint64_t position = 0;
  for (const char c : name) {
    ++position;
    // The position is taken mod 133 first, so the product stays small for names of any length.
    const std::uint32_t r =
        static_cast<std::uint32_t>((position % 133) * static_cast<unsigned char>(c) % 133);
    n = (n * 10 + r) % 100000;
  }
  return std::to_string(n);
}

std::string ThumbCacheNamePath(const std::string& appDir, const std::string& name) {
  return appDir + NameHash(name) + ".thumb";
}

std::string ThumbCacheImagePath(const std::string& appDir, const std::string& name) {
  return appDir + NameHash(name) + ".thumbmp";
}

}  // namespace velmora
