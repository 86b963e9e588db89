// Windows paths as ANSI bytes: the one place that knows the separators ("\\", "/" and the
// drive's ":"). Scans skip the trail bytes of double-byte characters (base/lead_bytes.h).
#pragma once

#include <string_view>

#include "base/lead_bytes.h"

namespace velmora {

struct PathParts {
  std::string_view folder;  // up to and with the last separator; empty when there is none
  std::string_view name;    // what follows it
};

inline PathParts SplitPath(std::string_view path,
                           const LeadByteTable& leadBytes = AnsiLeadBytes()) {
  std::size_t cut = std::string_view::npos;
  if (!leadBytes.any) {
    for (std::size_t i = path.size(); i-- > 0;) {
      const char c = path[i];
      if (c == '\\' || c == '/' || c == ':') {
        cut = i;
        break;
      }
    }
  } else {
    for (std::size_t i = 0; i < path.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(path[i]);
      if (leadBytes.IsLead(c))
        ++i;  // and its trail byte
      else if (c == '\\' || c == '/' || c == ':')
        cut = i;
    }
  }
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// Whether the path's last character is a backslash (not the trail byte of one that ends in 0x5C).
inline bool EndsWithBackslash(std::string_view path,
                              const LeadByteTable& leadBytes = AnsiLeadBytes()) {
  const PathParts parts = SplitPath(path, leadBytes);
  return parts.name.empty() && !parts.folder.empty() && parts.folder.back() == '\\';
}

}  // namespace velmora
