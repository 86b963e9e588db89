/*
 * Turns a collection name into a short decimal hash and builds both cache file paths from it.
 */
#include "collections/name_hash.h"

#include <cstdint>

namespace velmora {

std::string NameHash(const std::string& name) {
  std::uint64_t n = 0;
  std::uint64_t i = 0;
  for (const char ch : name) {
    ++i;
    // Unsigned, so bytes above 127 hash the same whether or not char is signed.
    const std::uint64_t c = static_cast<unsigned char>(ch);
    // "AB" gives 65, then 650 + 132 = 782.
    n = (n * 10 + (i * c) % 133) % 100000;
  }
  return std::to_string(n);
}

std::string ThumbCacheNamePath(const std::string& appDir, const std::string& name) {
  if (appDir.empty()) return {};
  return appDir + NameHash(name) + ".thumb";
}

std::string ThumbCacheImagePath(const std::string& appDir, const std::string& name) {
  if (appDir.empty()) return {};
  return appDir + NameHash(name) + ".thumbmp";
}

}  // namespace velmora
