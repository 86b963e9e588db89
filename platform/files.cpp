#include "platform/files.h"

namespace velmora {

void WriteFileReplacing(FileSystem& files, const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  try {
    files.WriteWholeFile(temporary, bytes);
    files.MoveOver(temporary, path);
  } catch (...) {
    files.RemoveFile(temporary);
    throw;
  }
}

}  // namespace velmora
