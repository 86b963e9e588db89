// The names of a collection's two thumbnail cache files. They are named after a hash of the
// collection's name, so they follow the collection through a rename (which moves them) and a
// deletion (which removes them). Names of equal length that end in the same five characters give
// the same hash and so share one pair of files.
#pragma once

#include <string>

namespace velmora {

// A decimal number of 1 to 5 digits, without leading zeros: "0" for the empty name.
std::string NameHash(const std::string& name);

// `appDir` ends with a backslash; an empty one (no folder to keep files in) gives empty paths. The
// name file lists the pictures, the image file holds their thumbnails.
std::string ThumbCacheNamePath(const std::string& appDir, const std::string& name);
std::string ThumbCacheImagePath(const std::string& appDir, const std::string& name);

}  // namespace velmora
