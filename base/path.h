// Windows paths as ANSI bytes: the one place that knows the separators ("\\", "/" and the
// drive's ":").
#pragma once

#include <string_view>

namespace velmora {

struct PathParts {
  std::string_view folder;  // up to and with the last separator; empty when there is none
  std::string_view name;    // what follows it
};

constexpr PathParts SplitPath(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

}  // namespace velmora
