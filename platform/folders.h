// Listing a folder as find-first/find-next does: the entries whose names match a wildcard
// pattern, each with its attributes. Paths are ANSI bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The FILE_ATTRIBUTE_ values.
inline constexpr std::uint32_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                               kAttrVolumeLabel = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20,
                               kAttrReparsePoint = 0x400;

// Reparse tags whose target is another name (junctions, mount points, symbolic links) have this
// bit; cloud placeholders and the like do not.
inline constexpr std::uint32_t kReparseNameSurrogate = 0x20000000;

struct FoundFile {
  std::string name;  // without the folder
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::uint32_t reparseTag = 0;  // with kAttrReparsePoint: the IO_REPARSE_TAG_ value
  bool operator==(const FoundFile&) const = default;
};

// The folder a path reaches, through whatever links: the volume's serial and the file index.
struct FolderIdentity {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FolderIdentity&) const = default;
};

class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // The entries of `pattern` ("C:\\Pictures\\*.*"): "*" and "?" in the last part only; the
  // entries "." and ".." come as the system gives them (in every folder but a drive's root).
  // Normal files always come; hidden, system, volume label and directory entries only when
  // `attributes` includes the attribute (read-only and archive never keep an entry out). A folder
  // that does not exist or cannot be read lists nothing.
  virtual std::vector<FoundFile> List(const std::string& pattern, std::uint32_t attributes) = 0;
  // The identity of `folder` ("C:\\Pictures", "C:\\"); nothing when it cannot be read.
  virtual std::optional<FolderIdentity> IdentityOf(const std::string& folder) = 0;
};

// True when an entry with `entry` attributes passes a request for `requested`.
inline bool AttributesRequested(std::uint32_t entry, std::uint32_t requested) {
  const std::uint32_t special = kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory;
  return (entry & special & ~requested) == 0;
}

}  // namespace velmora
