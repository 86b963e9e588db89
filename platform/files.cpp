#include "platform/files.h"

#include <functional>

namespace velmora {

namespace {

// `make` fills path + ".tmp"; that is moved over `path` only once it is complete.
void ReplaceWhenComplete(FileSystem& files, const std::string& path,
                         const std::function<void(const std::string&)>& make) {
  const std::string temporary = path + ".tmp";
  try {
    make(temporary);
    files.MoveOver(temporary, path);
  } catch (...) {
    files.RemoveFile(temporary);
    throw;
  }
}

}  // namespace

void WriteFileReplacing(FileSystem& files, const std::string& path, std::string_view bytes) {
  ReplaceWhenComplete(
      files, path, [&](const std::string& temporary) { files.WriteWholeFile(temporary, bytes); });
}

void CopyFileReplacing(FileSystem& files, const std::string& from, const std::string& to) {
  ReplaceWhenComplete(files, to,
                      [&](const std::string& temporary) { files.CopyOver(from, temporary); });
}

}  // namespace velmora
