/*
 * Lists folders held in memory, drawn from two sources: folders registered with AddFolder or
 * AddFolderLink, and folders implied by the paths in `files_`. Paths are folded before they are
 * compared. List and IdentityOf first pass theirs through Resolve, so a link and its target give
 * the same contents and the same identity, and `unreadable` is looked up by the resolved, folded
 * path.
 */
#include "platform/fake/fake_folders.h"

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "base/path.h"
#include "platform/fake/fake_platform.h"

namespace velmora {

namespace {

bool MatchFrom(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  // A star tries each tail of the name, the empty one included: "*.bmp" on "a.bmp" succeeds once
  // one character is skipped. It comes before the empty-name test because it may match nothing,
  // while a question mark needs a character.
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip)
      if (MatchFrom(pattern.substr(1), name.substr(skip))) return true;
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && AsciiLower(pattern[0]) != AsciiLower(name[0])) return false;
  return MatchFrom(pattern.substr(1), name.substr(1));
}

// The folder part without its trailing backslash, for comparing folders.
std::string FolderOf(std::string_view path) {
  std::string_view folder = SplitPath(path).folder;
  if (folder.size() > 1 && folder.back() == '\\') folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  // Also takes names without a dot, which the matcher below would refuse for this pattern.
  if (pattern == "*.*") return true;
  return MatchFrom(pattern, name);
}

// Registers missing parents too, up to the drive, with the default attributes; a parent already
// registered keeps its own. Adding a folder again replaces its entry.
void FakeFolderListing::AddFolder(const std::string& path, std::uint32_t attributes,
                                  std::uint32_t reparseTag) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  folders_[FakeFileSystem::Fold(folder)] = {folder, attributes | kAttrDirectory, reparseTag};
  const std::string parent = FolderOf(folder);
  if (!parent.empty() && parent.back() != ':' && parent.back() != '\\' &&
      !folders_.count(FakeFileSystem::Fold(parent)))
    AddFolder(parent);
}

void FakeFolderListing::AddFolderLink(const std::string& link, const std::string& target,
                                      std::uint32_t attributes, std::uint32_t reparseTag) {
  AddFolder(link, attributes, reparseTag);
  links_[FakeFileSystem::Fold(link)] = target;
}

std::string FakeFolderListing::Resolve(const std::string& path) const {
  std::string folded = FakeFileSystem::Fold(path);
  while (folded.size() > 1 && folded.back() == '\\') folded.pop_back();
  // Bounded: a link to itself resolves to nothing that exists.
  for (int hop = 0; hop < 64; ++hop) {
    // Each replacement starts the search over, since a target may itself lie under a link. With
    // C:\Pics linked to D:\Art, C:\Pics\Old becomes D:\Art\Old in folded form.
    bool replaced = false;
    for (const auto& [link, target] : links_) {
      if (folded.compare(0, link.size(), link) != 0) continue;
      // The match must end at a whole path component, or a link at C:\Pics would also catch
      // C:\Pics2.
      if (folded.size() != link.size() && folded[link.size()] != '\\') continue;
      folded = FakeFileSystem::Fold(target) + folded.substr(link.size());
      replaced = true;
      break;
    }
    if (!replaced) return folded;
  }
  return {};
}

bool FakeFolderListing::Exists(const std::string& folded) const {
  if (folded.empty()) return false;
  if (folded.back() == ':' || folders_.count(folded)) return true;
  // A folder nobody registered still exists while some file lies beneath it.
  for (const std::string& path : files_.Paths()) {
    const std::string file = FakeFileSystem::Fold(path);
    if (file.size() > folded.size() && file.compare(0, folded.size(), folded) == 0 &&
        file[folded.size()] == '\\')
      return true;
  }
  return false;
}

std::optional<FolderIdentity> FakeFolderListing::IdentityOf(const std::string& folder) {
  Inside("FolderListing::IdentityOf");
  const std::string folded = Resolve(folder);
  if (!Exists(folded) || unreadable.count(folded)) return std::nullopt;
  return FolderIdentity{1, std::hash<std::string>{}(folded)};
}

void FakeFolderListing::SetAttributes(const std::string& path, std::uint32_t attributes) {
  fileAttributes_[FakeFileSystem::Fold(path)] = attributes;
}

std::vector<FoundFile> FakeFolderListing::List(const std::string& pattern,
                                               std::uint32_t attributes) {
  Inside("FolderListing::List");
  log.push_back(pattern);
  // Runs before the folders and files are read, so changes it makes to them show in this listing.
  if (insideCall) insideCall();
  const std::string namePattern(SplitPath(pattern).name);
  const std::string key = Resolve(FolderOf(pattern));
  const std::string folder = key;
  const bool root = !folder.empty() && folder.back() == ':';

  std::vector<FoundFile> found;
  bool exists = root || folders_.count(key) != 0;
  std::set<std::string> subfolders;  // folded
  for (const auto& [folded, entry] : folders_) {
    if (FakeFileSystem::Fold(FolderOf(entry.path)) != key) continue;
    found.push_back(
        {std::string(SplitPath(entry.path).name), entry.attributes, 0, entry.reparseTag});
    subfolders.insert(folded);
  }
  for (const std::string& path : files_.Paths()) {
    // Every folder above a file exists.
    for (std::string inner = FolderOf(path); !inner.empty() && inner.back() != ':';
         inner = FolderOf(inner)) {
      const std::string folded = FakeFileSystem::Fold(inner);
      if (folded == key) exists = true;
      // Registered folders are already in `subfolders`, so they keep their own attributes, and a
      // folder holding several files is found once.
      if (FakeFileSystem::Fold(FolderOf(inner)) == key && subfolders.insert(folded).second)
        found.push_back({std::string(SplitPath(inner).name), kAttrDirectory, 0});
    }
    if (FakeFileSystem::Fold(FolderOf(path)) != key) continue;
    const auto attrs = fileAttributes_.find(FakeFileSystem::Fold(path));
    found.push_back({std::string(SplitPath(path).name),
                     attrs == fileAttributes_.end() ? kAttrArchive : attrs->second,
                     files_.Get(path).size()});
  }
  // A missing folder and an unreadable one both give an empty list, without even the dot entries.
  if (!exists || unreadable.count(key)) return {};
  if (!root) {
    found.push_back({".", kAttrDirectory, 0});
    found.push_back({"..", kAttrDirectory, 0});
  }
  // The dot entries pass through the same filter, so "*.bmp" drops them.
  std::erase_if(found, [&](const FoundFile& f) {
    return !WildcardMatch(namePattern, f.name) || !AttributesRequested(f.attributes, attributes);
  });
  // Compares bytes, so capitals come before small letters: "B.bmp" precedes "a.bmp".
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return found;
}

}  // namespace velmora
