// The number that names a collection's thumbnail cache files: 1 to 5 decimal digits from the
// name's bytes. Only the last five bytes (with their positions) decide it, so collections whose
// names have equal length and end alike share one pair of files.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::string NameHash(std::string_view name);

}  // namespace velmora
