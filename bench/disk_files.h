// Real files on the local disk for the benchmarks, written as the program's Win32 file system
// writes them: complete, then flushed to the disk before the write returns.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/error.h"
#include "platform/files.h"

namespace velmora {

class DiskFiles : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  std::string ReadWholeFile(const std::string& path) override {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw PlatformError("fopen", 0);
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }
  void WriteWholeFile(const std::string& path, std::string_view bytes) override {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw PlatformError("fopen", 0);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
#ifdef _WIN32
    ok = _commit(_fileno(f)) == 0 && ok;
#else
    ok = fsync(fileno(f)) == 0 && ok;
#endif
    if (std::fclose(f) != 0 || !ok) throw PlatformError("fwrite", 0);
  }
  void MoveOver(const std::string& from, const std::string& to) override {
    std::remove(to.c_str());  // Windows' rename does not replace
    if (std::rename(from.c_str(), to.c_str()) != 0) throw PlatformError("rename", 0);
  }
  bool RemoveFile(const std::string& path) override { return std::remove(path.c_str()) == 0; }
  bool MoveTo(const std::string&, const std::string&) override { return false; }
  void CopyOver(const std::string&, const std::string&) override {
    throw PlatformError("CopyOver is not used by the benchmarks");
  }
  void CreateFolder(const std::string&) override {}
  std::optional<std::uint64_t> LastWriteTime(const std::string&) override { return std::nullopt; }
};

}  // namespace velmora
