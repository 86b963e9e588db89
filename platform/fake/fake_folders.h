// Folder listing over the fake file system's tree: its files (with the attributes and sizes set
// here, archive by default) and folders, which exist once added here or once a file lies in them.
// Names match the pattern without regard to case; entries come sorted by name.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/fake/fake_calls.h"
#include "platform/folders.h"

namespace velmora {

class FakeFileSystem;

class FakeFolderListing : public FolderListing, public FakeCallSite {
 public:
  explicit FakeFolderListing(FakeFileSystem& files) : files_(files) {}
  std::vector<FoundFile> List(const std::string& pattern, std::uint32_t attributes) override;
  // One identity per folder reached; a path through a link reaches the link's target.
  std::optional<FolderIdentity> IdentityOf(const std::string& folder) override;

  // A folder (with its parents) and its attributes beyond kAttrDirectory; a reparse point
  // (kAttrReparsePoint) carries `reparseTag`.
  void AddFolder(const std::string& path, std::uint32_t attributes = 0,
                 std::uint32_t reparseTag = 0);
  // A folder entry `link` whose contents are `target`'s, as a symbolic link or a bind mount:
  // listing a path below it lists the same path below the target.
  void AddFolderLink(const std::string& link, const std::string& target,
                     std::uint32_t attributes = 0, std::uint32_t reparseTag = 0);
  // Sets the attributes of a file put into the file system.
  void SetAttributes(const std::string& path, std::uint32_t attributes);

  std::set<std::string> unreadable;  // folders (folded) that list nothing, as without the right
  std::vector<std::string> log;      // every pattern listed
  std::function<void()> insideCall;  // runs inside every listing, before it reads the tree

 private:
  // The path with every link in it replaced by its target; folded.
  std::string Resolve(const std::string& path) const;
  bool Exists(const std::string& folded) const;

  FakeFileSystem& files_;
  std::map<std::string, std::string> links_;  // folded link -> target
  struct Folder {
    std::string path;
    std::uint32_t attributes = 0, reparseTag = 0;
  };
  std::map<std::string, Folder> folders_;                // by folded path
  std::map<std::string, std::uint32_t> fileAttributes_;  // folded path -> attrs
};

// Whole-name wildcard match, "*" and "?", without regard to ASCII case; "*.*" matches every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace velmora
